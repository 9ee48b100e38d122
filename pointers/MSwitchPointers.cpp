#include "pointers/MSwitchPointers.h"

#include "common/MCommon.h"
#include "common/MErrors.h"
#include "common/MTexts.h"
#include "pointers/MPointerScheme.h"

namespace kirva {

void SetToMyPointer(CHostServices& host, const CINIFile& settings) {
    const auto writeRoles = [&](const CCursorsKey& key) {
        for (const std::u16string& role : PointerRoles()) {
            const std::u16string value = settings.Value(role);
            if (value.empty()) {
                continue; // no setting: the role keeps what it has
            }
            const std::u16string full = CombinePath(host.AppDirectory(), CombinePath(u"data", value));
            // Each file is tested right before its own role is written.
            if (!host.FileExists(full)) {
                throw ErrPointerFileMissing(full);
            }
            WriteRoleValue(host, key, role, PathForm(full));
        }
    };
    const auto keyOpenError = [](std::int32_t code) { return ErrKeyOpen(code); };
    RunSchemeSwitch(host,
                    {.confirmation = texts::kConfirmMyPointer, .keyOpenError = keyOpenError, .writeRoles = writeRoles});
}

void SetToWindowsPointer(CHostServices& host) {
    const auto writeRoles = [&](const CCursorsKey& key) {
        // Every role is written on every run, including roles that are
        // already empty.
        for (const std::u16string& role : PointerRoles()) {
            WriteRoleValue(host, key, role, EmptyForm());
        }
    };
    const auto keyOpenError = [](std::int32_t) { return ErrKeyOpen(std::nullopt); };
    RunSchemeSwitch(
        host, {.confirmation = texts::kConfirmWindowsPointer, .keyOpenError = keyOpenError, .writeRoles = writeRoles});
}

} // namespace kirva
