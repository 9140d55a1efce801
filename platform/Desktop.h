// Declaring a file type to the desktop of the user who runs the program, so that a file of
// the type that a browser or a file manager hands over opens with the given program.
#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace platform {

struct DesktopFileType {
    std::string mimeType;             // for example "application/x-orvana"
    std::vector<std::string> formerMimeTypes;  // names earlier versions gave the type
    std::string description;          // code page 1250
    std::string icon;                 // icon name of the type, where an icon theme has it
    std::vector<std::string> globs;   // file name patterns, for example "*.kdx"
    std::string handlerId;            // name of the handler entry, unique to the program
    std::string handlerName;          // what the desktop calls the handler (code page 1250)
    std::string handlerProgram;       // Windows path of the program that opens the file
    std::string extension;            // the extension the browsers' own settings name, no dot
};

// Declares the type, names the handler program for it and makes that the user's default for
// the type; where the desktop keeps caches of types and handlers, they are refreshed. Running
// it again replaces what the first run wrote, nothing is added twice. Other settings of the
// user stay as they are. Returns the first failure; what could be done is done all the same.
// A default handler line of a former name of the type that names this handler goes.
std::error_code declareDesktopFileType(const DesktopFileType& type);

// Makes the browsers of the user that keep settings of their own open a clicked file of the
// type with the desktop's handler, without a question. Only their entries for the type
// change. One line (UTF-8) for the user per settings file that is left as it was because it
// cannot be read as one, and per browser that is running and may write its own settings
// over the change when it ends.
std::vector<std::string> declareBrowserFileType(const DesktopFileType& type);

// Whether those lines are for a message box: a Windows program started from the desktop has
// no console on which the user would read them.
bool browserNotesInMessageBox();

} // namespace platform
