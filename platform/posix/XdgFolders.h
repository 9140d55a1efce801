// The user's home and XDG base folders, as the desktop's own programs find them.
#pragma once

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace platform::posix {

inline std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// An XDG base folder: the variable when it holds an absolute path (XDG base folders ignore
// a relative one), else its default below the home folder.
inline std::string xdgFolder(const char* variable, const char* belowHome) {
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + belowHome;
}

} // namespace platform::posix
