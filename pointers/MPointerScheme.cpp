#include "pointers/MPointerScheme.h"

#include "common/MCommon.h"
#include "common/MErrors.h"
#include "common/MTexts.h"

namespace kirva {

std::vector<std::u16string> SplitRoleList(std::u16string_view list) {
    std::vector<std::u16string> names;
    std::size_t start = 0;
    for (std::size_t comma = list.find(u','); comma != std::u16string_view::npos; comma = list.find(u',', start)) {
        names.emplace_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    names.emplace_back(list.substr(start));
    return names;
}

const std::vector<std::u16string>& PointerRoles() {
    static const std::vector<std::u16string> roles = SplitRoleList(POINTER_ROLES);
    return roles;
}

void CCursorsKey::Close() noexcept {
    if (mKey != 0) {
        mHost.CloseRegistryKey(mKey);
        mKey = 0;
    }
}

std::int32_t CCursorsKey::Open() {
    Close();
    // Default security: no descriptor, not inherited.
    const HostSecurityAttributes security;
    std::uint32_t disposition = 0;
    return mHost.CreateRegistryKey(kHkeyCurrentUser, kCursorsSubKey, 0, u"", kRegOptionNonVolatile, kKeyAllAccess,
                                   security, mKey, disposition);
}

std::span<const std::byte> PathForm(const std::u16string& strPath) {
    // A std::u16string keeps a NUL after its last character; the data includes it.
    return std::as_bytes(std::span(strPath.c_str(), strPath.size() + 1));
}

std::span<const std::byte> EmptyForm() { return {}; }

void WriteRoleValue(CHostServices& host, const CCursorsKey& key, std::u16string_view role,
                    std::span<const std::byte> data) {
    if (host.SetRegistryValue(key.Get(), role, 0, kRegSz, data) != 0) {
        throw ErrValueWrite();
    }
}

void FinishSchemeSwitch(CHostServices& host, CCursorsKey& key) {
    const std::uint32_t schemeSource = 0;
    host.SetRegistryValue(key.Get(), kSchemeSourceValue, 0, kRegDword, std::as_bytes(std::span(&schemeSource, 1)));
    host.SetRegistryValue(key.Get(), u"", 0, kRegSz, EmptyForm());
    key.Close();
    // fWinIni 0: the registry already holds the scheme, and no settings-change
    // broadcast is wanted.
    std::uint32_t unused = 0;
    host.SetSystemParameter(kSpiSetCursors, 0, &unused, 0);
}

void RunSchemeSwitch(CHostServices& host, const SchemeSwitch& operation) {
    CCursorsKey key(host);
    try {
        const std::u16string prompt = std::u16string(operation.confirmation) + u"\r\n" +
                                      std::u16string(texts::kConfirmQuestion);
        if (ShowMessage(host, prompt, kStyleConfirm) != kIdOk) {
            return;
        }
        if (const std::int32_t code = key.Open(); code != 0) {
            throw operation.keyOpenError(code);
        }
        operation.writeRoles(key);
        FinishSchemeSwitch(host, key);
        ShowMessage(host, texts::kSwitchFinished, kStyleInformation);
    } catch (...) {
        // The key is closed before the box, not held while the user reads it.
        // Nothing written so far is undone.
        key.Close();
        ShowCurrentErrorMessage(host);
    }
}

} // namespace kirva
