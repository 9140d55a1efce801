// A program's start on Linux: DISPLAY tells of a display, arguments come as UTF-8.
#include "platform/Program.h"

#include <cstdlib>

#include "platform/CodePage.h"
#include "platform/posix/MachineFolder.h"

namespace platform {

bool hasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::vector<std::string> programArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // A browser or shell of this machine hands over Linux paths; the programs know Windows
        // paths only.
        if (!argument.empty() && argument.front() == '/')
            arguments.push_back(toWindowsPath(argument));
        else
            arguments.push_back(fromUtf8(argument));
    }
    return arguments;
}

} // namespace platform
