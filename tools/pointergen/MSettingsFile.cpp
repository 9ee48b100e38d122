#include "MSettingsFile.h"

#include <algorithm>
#include <stdexcept>

namespace kirva::pointergen {
namespace {

// Printable ASCII reads the same in code page 932, so such text needs no
// conversion. It also keeps the file names intact in any zip tool.
bool IsPlainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

} // namespace

Bytes SettingsFileBytes(std::span<const CPointerRole> roles) {
    Bytes out;
    PutText(out, "[KIRVA]\r\n");
    for (const CPointerRole& role : roles) {
        if (!IsPlainAscii(role.role) || !IsPlainAscii(role.fileName) ||
            role.fileName.find('=') != std::string_view::npos) {
            throw std::invalid_argument("pointer file names must be plain ASCII without '='");
        }
        PutText(out, role.role);
        PutText(out, "=");
        PutText(out, role.fileName);
        PutText(out, "\r\n");
    }
    return out;
}

} // namespace kirva::pointergen
