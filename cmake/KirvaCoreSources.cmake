# The sources of the portable core, kirva_core: everything above the host
# interface, relative to the repository's root. The normal build and the fuzz
# build (fuzz/CMakeLists.txt) both compile this one list, so a file added to
# the core is fuzzed too.
set(KIRVA_CORE_SOURCES
  common/CAppError.cpp
  common/MCommon.cpp
  settings/CINIFile.cpp
  settings/CSettingsTable.cpp
  pointers/MPointerScheme.cpp
  pointers/MSwitchPointers.cpp
  app/MStartup.cpp
  app/MWindowColours.cpp
)
