// Shell open on Windows: ShellExecuteW with the default verb.
#include "platform/Shell.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "Wide.h"

namespace platform {

int shellOpen(std::string_view file, std::string_view parameters, std::string_view directory,
              ShowWindow show) {
    const std::wstring fileText = win32::wide(file), parameterText = win32::wide(parameters),
                       directoryText = win32::wide(directory);
    HINSTANCE result = ::ShellExecuteW(nullptr, nullptr, fileText.c_str(),
                                       parameterText.empty() ? nullptr : parameterText.c_str(),
                                       directoryText.empty() ? nullptr : directoryText.c_str(),
                                       show == ShowWindow::Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    return static_cast<int>(reinterpret_cast<INT_PTR>(result));
}

bool startsNatively(std::string_view file) {
    const DWORD attributes = ::GetFileAttributesW(win32::wide(file).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string findProgramOnPath(std::string_view name) {
    wchar_t found[MAX_PATH];
    const DWORD n = ::SearchPathW(nullptr, win32::wide(name).c_str(), L".exe", MAX_PATH, found, nullptr);
    return n > 0 && n < MAX_PATH ? win32::narrow(std::wstring_view(found, n)) : std::string();
}

// The system's file associations decide what opens a file; there is no program of ours to name.
std::string shellOpenAdvice(std::string_view, int) { return ""; }

} // namespace platform
