// The texts of the freedesktop.org files that declare a file type: the shared MIME package,
// the desktop entry of the handler and the default-handler line of mimeapps.list. Pure: no
// file access, UTF-8 in and out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

// One argument of an Exec key as desktop entry files quote it: in double quotes
// when it holds a reserved character (blank, quote, backslash, shell operator...), with '"',
// '`', '$' and '\' escaped inside them; '%' doubled in every case. The string-level escapes
// of the key value (desktopValue) still apply on top.
std::string desktopExecArgument(std::string_view argument);

// A value of a desktop entry key of type string: '\' doubled, line breaks and tabs as \n,
// \r and \t, so the value stays on one line and reads back as given.
std::string desktopValue(std::string_view text);

// The desktop entry of a program that opens files of mimeType; the program gets the file's
// path as its one argument. The icon is a name of the icon theme (none when empty).
std::string desktopEntryText(std::string_view name, std::string_view program, std::string_view mimeType,
                             std::string_view icon = {});

// A shared-mime-info package declaring mimeType with its description, icon name (none when
// empty) and file name globs.
std::string mimePackageText(std::string_view mimeType, std::string_view description,
                            const std::vector<std::string>& globs, std::string_view icon = {});

// mimeapps.list with entryFile (for example "orvana-cd.desktop") as the default handler of
// mimeType in [Default Applications]: an existing line of the type is replaced in place, a
// missing one added to the section, a missing section added at the end; every other byte of
// the text stays. A missing file is text of nothing. The line of each of formerTypes that
// names entryFile is removed; one that names another handler is the user's and stays.
std::string withDefaultApplication(std::string_view mimeappsText, std::string_view mimeType,
                                   std::string_view entryFile,
                                   const std::vector<std::string>& formerTypes = {});

} // namespace platform::posix
