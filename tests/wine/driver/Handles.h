#pragma once

// Move-only owners of the handles that only the test driver opens: registry
// keys it reads back, GDI objects and memory DCs of its screen captures, the
// probe DLL it loads and the window hooks it sets. They are built on the
// tool's own handle template and traits; the tool's own handle types (files,
// processes and threads, the screen's DC...) come with it.

#include "host/win32/CWinHandle.h"

namespace kirva::wine {

using CRegistryKey = CUniqueHandle<NullHandleTraits<HKEY, &::RegCloseKey>>;
// Bitmaps, brushes and other GDI objects made by Create... functions.
using CGdiObject = CUniqueHandle<NullHandleTraits<HGDIOBJ, &::DeleteObject>>;
// A device context made by CreateCompatibleDC.
using CMemoryDC = CUniqueHandle<NullHandleTraits<HDC, &::DeleteDC>>;
using CModuleHandle = CUniqueHandle<NullHandleTraits<HMODULE, &::FreeLibrary>>;
using CWindowsHook = CUniqueHandle<NullHandleTraits<HHOOK, &::UnhookWindowsHookEx>>;

} // namespace kirva::wine
