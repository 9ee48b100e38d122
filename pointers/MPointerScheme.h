#pragma once

// The current user's pointer scheme as the system keeps it: the key
// HKEY_CURRENT_USER\Control Panel\Cursors with one REG_SZ value per pointer
// role and two bookkeeping values. Both pointer switches write it through the
// pieces here and run inside the same frame of confirmation and error handling.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/CAppError.h"
#include "host/CHostServices.h"

namespace kirva {

// The pointer roles, which are the registry value names, in the order in which
// every switch treats them.
inline constexpr std::u16string_view POINTER_ROLES =
    u"AppStarting,Arrow,Crosshair,Hand,Help,IBeam,No,NWPen,SizeAll,SizeNESW,SizeNS,SizeNWSE,SizeWE,UpArrow,Wait";

inline constexpr std::u16string_view kCursorsSubKey = u"Control Panel\\Cursors";
inline constexpr std::u16string_view kSchemeSourceValue = u"Scheme Source";

// Splits a comma-separated list at every comma.
std::vector<std::u16string> SplitRoleList(std::u16string_view list);

// POINTER_ROLES split into its fifteen names.
const std::vector<std::u16string>& PointerRoles();

// The key handle of one switch run. It is 0 whenever no key is open, and the
// destructor closes a key that is still open, so no run ends with it open.
class CCursorsKey {
public:
    explicit CCursorsKey(CHostServices& host) : mHost(host) {}
    CCursorsKey(const CCursorsKey&) = delete;
    CCursorsKey& operator=(const CCursorsKey&) = delete;
    ~CCursorsKey() { Close(); }

    HostKey Get() const noexcept { return mKey; }
    // Creates or opens the pointer key with all access rights, after closing
    // a key that this object still holds. Returns the code of the call; on 0
    // the key is open.
    std::int32_t Open();
    // Closes the key if it is open and sets the handle to 0; the result of the
    // close is not used.
    void Close() noexcept;

private:
    CHostServices& mHost;
    HostKey mKey = 0;
};

// REG_SZ data of a role: path form is the text with its NUL (the length
// counts it); empty form is no data at all.
std::span<const std::byte> PathForm(const std::u16string& strPath);
std::span<const std::byte> EmptyForm();

// Writes one role value as REG_SZ; raises the value-write error on failure.
void WriteRoleValue(CHostServices& host, const CCursorsKey& key, std::u16string_view role,
                    std::span<const std::byte> data);

// Completes a switch: "Scheme Source" = 0, the default value = empty, close
// the key, have the system reload its pointers. Results are not checked.
void FinishSchemeSwitch(CHostServices& host, CCursorsKey& key);

// What one switch brings to the shared frame.
struct SchemeSwitch {
    std::u16string_view confirmation;                               // first sentence of the prompt
    std::function<CAppError(std::int32_t returnCode)> keyOpenError; // error raised when the key won't open
    std::function<void(const CCursorsKey& key)> writeRoles;         // the loop over POINTER_ROLES
};

// Runs a switch: confirmation, key, role loop, finishing sequence, completion
// box; on any error closes the key and shows the error box. Never throws.
void RunSchemeSwitch(CHostServices& host, const SchemeSwitch& operation);

} // namespace kirva
