#pragma once

// Where the process looks for the DLLs it loads. The tool is often run from a
// downloads folder, where anyone who can drop a file can name it like a
// system DLL; a DLL that is not a KnownDLL and is loaded after start-up (the
// theme and composition DLLs that the window classes pull in) would be taken
// from the exe's folder first. Loads by name are therefore confined to the
// system folder from the start of wWinMain on.

namespace kirva {

// Makes System32 the only folder that later loads of DLLs by name search.
// Runs first in wWinMain, before any window or control exists. On a Windows
// that lacks the call (Windows 7 without update KB2533623, or KB3063858 that
// replaced it) it does nothing and the program goes on as before.
void RestrictDllSearchToSystemFolder() noexcept;

} // namespace kirva
