/*
 * Asks the host for the folder and the executable's name, reads the file they point to, and turns
 * a failure of either step into one error box and a null result.
 */
#include "app/MStartup.h"

#include "common/MCommon.h"
#include "common/MErrors.h"

namespace kirva {

std::u16string SettingsFilePath(CHostServices& host) {
    const std::u16string appDirectory = host.AppDirectory();
    const std::u16string baseName = host.ExeBaseName();
    // The name follows the executable's, so a renamed copy looks for its own file.
    const std::u16string relative = CombinePath(u"data", baseName + u".ini");
    return CombinePath(appDirectory, relative);
}

std::unique_ptr<CINIFile> LoadStartupSettings(CHostServices& host) noexcept {
    try {
        const std::u16string path = SettingsFilePath(host);
        auto settings = std::make_unique<CINIFile>(host);
        if (!settings->ReadINIFile(path)) {
            // Thrown to reach the handler below, so a false return is reported like an exception.
            throw ErrAppInit();
        }
        return settings;
    } catch (...) {
        ShowCurrentErrorMessage(host);
        return nullptr;
    }
}

} // namespace kirva
