// A program's start on Windows: the interactive desktop, and the command line split by the
// Windows rules.
#include "platform/Program.h"

#include <windows.h>

#include "platform/WinPath.h"
#include "Wide.h"

namespace platform {

bool hasDisplay() {
    // A service without access to the desktop runs in a window station that cannot be seen.
    USEROBJECTFLAGS flags{};
    HWINSTA station = ::GetProcessWindowStation();
    if (station && ::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr))
        return (flags.dwFlags & WSF_VISIBLE) != 0;
    return true;
}

std::vector<std::string> programArguments(int /*argc*/, char** /*argv*/) {
    // The C runtime's argv follows other rules for quotes; the programs split the line as
    // Windows programs of their kind do. The line is read in UTF-16 and given in code page
    // 1250, so that a Czech name reaches the program on a machine of any ANSI code page.
    std::vector<std::string> arguments = winpath::splitCommandLine(win32::narrow(::GetCommandLineW()));
    if (!arguments.empty())
        arguments.erase(arguments.begin());  // the program's own name
    return arguments;
}

} // namespace platform
