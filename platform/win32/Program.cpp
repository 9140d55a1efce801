// A program's start on Windows: the interactive desktop, and the command line in the ANSI
// code page split by the Windows rules.
#include "platform/Program.h"

#include <windows.h>

#include "platform/WinPath.h"

namespace platform {

bool hasDisplay() {
    // A service without access to the desktop runs in a window station that cannot be seen.
    USEROBJECTFLAGS flags{};
    HWINSTA station = ::GetProcessWindowStation();
    if (station && ::GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr))
        return (flags.dwFlags & WSF_VISIBLE) != 0;
    return true;
}

std::vector<std::string> programArguments(int /*argc*/, char** /*argv*/) {
    // The C runtime's argv follows other rules for quotes; the programs split the line as
    // Windows programs of their kind do.
    std::vector<std::string> arguments = winpath::splitCommandLine(::GetCommandLineA());
    if (!arguments.empty())
        arguments.erase(arguments.begin());  // the program's own name
    return arguments;
}

} // namespace platform
