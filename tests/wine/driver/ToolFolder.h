#pragma once

// A tool folder laid out for one case: a copy of the built exe (under the name
// the case wants), a "data" folder with a settings file written in code page
// 932 with the case's own lines, and dummy pointer files. The program only
// tests that pointer files exist and writes their paths, so their content
// does not matter.

#include <windows.h>

#include <string>

namespace kirva::wine {

class CToolFolder {
public:
    // Creates dir (and its parents) and copies builtExe into it as exeName.
    // Throws std::runtime_error on failure.
    CToolFolder(std::wstring dir, const std::wstring& builtExe, const std::wstring& exeName = L"KIRVA_pointer.exe");

    [[nodiscard]] const std::wstring& Dir() const { return mDir; }
    [[nodiscard]] std::wstring ExePath() const { return mDir + L"\\" + mExeName; }
    // The full path of a file in data: what the program stores for it.
    [[nodiscard]] std::wstring DataPath(const std::wstring& relative) const { return mDir + L"\\data\\" + relative; }

    // Copies the exe once more, under another name, into the same folder.
    void AddExeCopy(const std::wstring& exeName, const std::wstring& builtExe) const;
    // Writes data\<fileName> in code page 932; lines are taken as given, so
    // the caller writes the CR LF line ends.
    void WriteSettings(const std::wstring& fileName, const std::wstring& text) const;
    // Writes data\<fileName> with exactly these bytes, for settings that no
    // text converts to (bytes that are not valid in code page 932).
    void WriteSettingsBytes(const std::wstring& fileName, const std::string& bytes) const;
    void AddPointerFile(const std::wstring& relative) const;
    void AddDataDirectory(const std::wstring& relative) const;
    void SetAttributes(const std::wstring& relative, DWORD attributes) const;

private:
    std::wstring mDir;
    std::wstring mExeName;
};

// The text in code page 932, as a settings file holds it; throws for a text
// that the code page cannot hold.
std::string ToCodePage932(const std::wstring& text);

// Creates a directory and every missing parent; throws on failure.
void CreateDirectories(const std::wstring& path);

} // namespace kirva::wine
