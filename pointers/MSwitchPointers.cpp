#include "pointers/MSwitchPointers.h"

#include "common/MCommon.h"
#include "common/MErrors.h"
#include "common/MTexts.h"
#include "pointers/MPointerScheme.h"

namespace kirva {

void SetToMyPointer(CHostServices& host, const CINIFile& settings) {
    RunSchemeSwitch(host, {
        .confirmation = texts::kConfirmMyPointer,
        .keyOpenError = [](std::int32_t code) { return ErrKeyOpen(code); },
        .writeRoles =
            [&](const CCursorsKey& key) {
                for (const std::u16string& role : PointerRoles()) {
                    const std::u16string value = settings.Value(role);
                    if (value.empty()) {
                        continue;  // no setting: the role keeps what it has
                    }
                    const std::u16string full = CombinePath(host.AppDirectory(), CombinePath(u"data", value));
                    // Each file is tested right before its own role is written.
                    if (!host.FileExists(full)) {
                        throw ErrPointerFileMissing(full);
                    }
                    WriteRoleValue(host, key, role, PathForm(full));
                }
            },
    });
}

void SetToWindowsPointer(CHostServices& host) {
    RunSchemeSwitch(host, {
        .confirmation = texts::kConfirmWindowsPointer,
        .keyOpenError = [](std::int32_t) { return ErrKeyOpen(std::nullopt); },
        .writeRoles =
            [&](const CCursorsKey& key) {
                // Every role is written on every run, including roles that
                // are already empty.
                for (const std::u16string& role : PointerRoles()) {
                    WriteRoleValue(host, key, role, EmptyForm());
                }
            },
    });
}

} // namespace kirva
