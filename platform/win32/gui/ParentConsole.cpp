// The console of a Windows GUI program. Such a program never gets a console of its own, and
// started from a console it gets no standard handles either: its lines (the help, the version,
// the console form of a message box where no box can be shown) then go to the console of the
// program that started it, when that one has a console. Handles the starter gave (a file, a
// pipe) are kept. Linked into the programs only, before their main runs.
#include <windows.h>

#include <cstdio>

namespace {

bool hasHandle(DWORD which) {
    HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

struct ParentConsole {
    ParentConsole() {
        const bool input = hasHandle(STD_INPUT_HANDLE), output = hasHandle(STD_OUTPUT_HANDLE),
                   error = hasHandle(STD_ERROR_HANDLE);
        if ((input && output && error) || !::AttachConsole(ATTACH_PARENT_PROCESS))
            return;
        if (!output)
            (void)std::freopen("CONOUT$", "w", stdout);
        if (!error)
            (void)std::freopen("CONOUT$", "w", stderr);
        if (!input)
            (void)std::freopen("CONIN$", "r", stdin);
    }
};

const ParentConsole parentConsole;

} // namespace
