#pragma once

// The start-up steps of the main window, kept apart from the window itself so
// that they run over the host interface alone.

#include <memory>
#include <string>

#include "host/CHostServices.h"
#include "settings/CINIFile.h"

namespace kirva {

// The settings file beside the executable: <app dir>\data\<base name>.ini.
std::u16string SettingsFilePath(CHostServices& host);

// Locates and loads the settings file. On success returns the loaded settings;
// on any failure shows the error box and returns null, and the window must
// then close without ever being shown. Nothing is thrown to the caller.
std::unique_ptr<CINIFile> LoadStartupSettings(CHostServices& host) noexcept;

} // namespace kirva
