#pragma once

// The pointer set as the generator renders it from the drawings, made once per
// test program in a fresh temporary folder that is removed when the program
// ends.

#include <filesystem>
#include <map>
#include <string>

namespace kirva::testing {

struct GeneratedSet {
    std::filesystem::path data;      // the data folder: pointer files and KIRVA_pointer.ini
    std::filesystem::path sheet;     // the contact sheet
    std::filesystem::path hotspots;  // "<file> <size> <x> <y> <role>" lines
    std::filesystem::path reference; // "<role>.<size>.bgra": the first frames' pixels
};

// Throws std::runtime_error when the generator fails.
const GeneratedSet& GeneratedPointerSet();

// Each pointer role with the file that the shipped settings file names for it,
// as the program's own settings reader sees the file. Roles without a value
// are missing from the map.
std::map<std::u16string, std::filesystem::path> RoleFiles();

} // namespace kirva::testing
