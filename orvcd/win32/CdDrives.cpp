// The CD drives and the start of a program on Windows.
#include "orvcd/CdDrives.h"

#include <windows.h>

#include "platform/win32/Wide.h"
#include "platform/win32/Win32Error.h"

namespace orvcd {

std::vector<std::string> cdDriveRoots() {
    std::vector<std::string> roots;
    const DWORD drives = ::GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(drives & (1u << i)))
            continue;
        const std::string root = std::string(1, char('A' + i)) + ":\\";
        if (::GetDriveTypeW(platform::win32::wide(root).c_str()) == DRIVE_CDROM)
            roots.push_back(root);
    }
    return roots;
}

std::string fullPath(const std::string& path) {
    const std::wstring wide = platform::win32::wide(path);
    DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return path;
    std::wstring full(n, L'\0');
    n = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size())
        return path;
    full.resize(n);
    return platform::win32::narrow(full);
}

int runProgram(const std::string& program, std::error_code& error) {
    const std::wstring application = platform::win32::wide(program);
    // The program's own name, quoted, is its whole command line: it takes no arguments.
    std::wstring commandLine = L"\"" + application + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The setup's lines and questions go where ours go (a terminal, a test's pipe).
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    bool standardHandles = true;
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        standardHandles = standardHandles && handle && handle != INVALID_HANDLE_VALUE;
    if (standardHandles)
        startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, standardHandles, 0,
                          nullptr, nullptr, &startup, &process)) {
        error = platform::win32::lastError();
        return 1;
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

} // namespace orvcd
