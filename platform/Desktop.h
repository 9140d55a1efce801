// Declaring a file type to the desktop of the user who runs the program, so that a file of
// the type that a browser or a file manager hands over opens with the given program.
#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace platform {

struct DesktopFileType {
    std::string mimeType;             // for example "text/x-orvana"
    std::string description;          // code page 1250
    std::vector<std::string> globs;   // file name patterns, for example "*.kdx"
    std::string handlerId;            // name of the handler entry, unique to the program
    std::string handlerName;          // what the desktop calls the handler (code page 1250)
    std::string handlerProgram;       // Windows path of the program that opens the file
};

// Declares the type, names the handler program for it and makes that the user's default for
// the type; where the desktop keeps caches of types and handlers, they are refreshed. Running
// it again replaces what the first run wrote, nothing is added twice. Other settings of the
// user stay as they are. Returns the first failure; what could be done is done all the same.
std::error_code declareDesktopFileType(const DesktopFileType& type);

} // namespace platform
