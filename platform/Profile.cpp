// The portable part of the profile: WIN.INI is the private INI file of the Windows directory.
#include "Profile.h"

#include "Machine.h"

namespace platform {

namespace {
std::string winIni() { return windowsDirectory() + "win.ini"; }
} // namespace

std::string getProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t bufferSize) {
    return getPrivateProfileString(section, key, defaultValue, bufferSize, winIni());
}

std::error_code writeProfileString(std::string_view section, std::string_view key,
                                   std::string_view value) {
    return writePrivateProfileString(section, key, value, winIni());
}

} // namespace platform
