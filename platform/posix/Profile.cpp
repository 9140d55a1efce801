// Private INI files and WIN.INI on Linux: read by the Windows rules, written atomically under
// a lock.
#include "platform/Profile.h"

#include "platform/IniText.h"
#include "platform/posix/MachineFolder.h"
#include "AtomicFile.h"

namespace platform {

std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    std::string_view fileWinPath) {
    // The default loses its trailing blanks, as the Windows call documents.
    std::string result(defaultValue.substr(0, defaultValue.find_last_not_of(" \t") + 1));
    if (auto path = toLinuxPath(fileWinPath)) {
        std::error_code error;
        // A file that cannot be read counts as missing, as on Windows.
        if (auto bytes = posix::readWholeFile(*path, error)) {
            if (auto value = IniText(*bytes).value(section, key))
                result = std::move(*value);
        }
    }
    return clipToBuffer(std::move(result), bufferSize);
}

std::error_code writePrivateProfileString(std::string_view section, std::string_view key,
                                          std::string_view value, std::string_view fileWinPath) {
    auto path = toLinuxPath(fileWinPath);
    if (!path)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    return posix::updateFile(*path, [&](std::optional<std::string>& text) {
        IniText ini(text ? *text : std::string());
        if (std::error_code error = ini.setValue(section, key, value))
            return error;
        text = ini.text();
        return std::error_code{};
    });
}

} // namespace platform
