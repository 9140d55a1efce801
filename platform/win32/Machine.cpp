// The machine on Windows: its logical drives, its Windows directory, the current folder and
// the folder of the running program.
#include "platform/Machine.h"

#include <windows.h>

#include "platform/WinPath.h"
#include "Wide.h"

namespace platform {

std::vector<char> driveLetters() {
    std::vector<char> letters;
    DWORD drives = ::GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
        if (drives & (1u << i))
            letters.push_back(static_cast<char>('a' + i));
    return letters;
}

std::string windowsDirectory() {
    wchar_t buffer[MAX_PATH];
    UINT n = ::GetWindowsDirectoryW(buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return "C:\\WINDOWS\\";
    return winpath::includeTrailingBackslash(win32::narrow(std::wstring_view(buffer, n)));
}

std::string currentDirectory() {
    wchar_t buffer[MAX_PATH];
    DWORD n = ::GetCurrentDirectoryW(MAX_PATH, buffer);
    if (n == 0 || n >= MAX_PATH)
        return "";
    return win32::narrow(std::wstring_view(buffer, n));
}

// One process sees one Windows machine.
std::string machineIdentity() { return ""; }

std::string userPath(const std::string& windowsPath) { return windowsPath; }

std::string shownPath(const std::string& path) { return path; }

std::string programFolder() {
    wchar_t buffer[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return "";
    return winpath::extractFilePath(win32::narrow(std::wstring_view(buffer, n)));
}

} // namespace platform
