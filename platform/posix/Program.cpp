// A program's start on Linux: DISPLAY tells of a display, arguments come as UTF-8.
#include "platform/Program.h"

#include <cstdlib>

#include "platform/CodePage.h"
#include "platform/WinPath.h"
#include "platform/posix/MachineFolder.h"

namespace platform {

bool hasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

namespace {

bool isSpellable(const std::string& utf8) { return toUtf8(fromUtf8(utf8)) == utf8; }

// A browser or shell of this machine hands over Linux paths; the programs know Windows paths
// only. A relative path is resolved here, against this process's own folder: a viewer window
// that may receive it as a hand-off has a folder of its own.
std::string windowsArgument(const std::string& argument) {
    if (argument.empty())
        return argument;
    std::string path = fromUtf8(argument);
    // A Windows path with its drive, or a network name, is taken as it is.
    if (argument.front() != '/' && (winpath::driveOf(path) || path.rfind("\\\\", 0) == 0))
        return path;
    // A path the code page cannot spell (the current folder's part of it too) would come
    // back as another file, or none.
    if (std::string exact = exactPath(argument); !isSpellable(exact))
        return exact;
    if (argument.front() == '/')
        return toWindowsPath(argument);
    if (path.front() == '\\')
        return toWindowsPath(".").substr(0, 2) + path;  // the root of the current drive
    return toWindowsPath(argument);
}

} // namespace

std::vector<std::string> programArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(windowsArgument(argv[i]));
    }
    return arguments;
}

} // namespace platform
