// The launcher's options, the choice of the CD and the CD location section.
#include "orvcd/CdLocation.h"

#include <cctype>

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/WinPath.h"

namespace orvcd {

Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    bool driveGiven = false, rootGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "/?") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--no-setup") {
            options.setup = false;
        } else if ((arg == "--drive" || arg == "--root" || arg == "--windows") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (arg == "--drive")
                options.drive = value, driveGiven = true;
            else if (arg == "--root")
                options.root = value, rootGiven = true;
            else
                options.windows = value;
        } else if (!arg.empty() && arg[0] == '-') {
            options.error = "unknown option " + arg;
        } else if (options.cdFolder.empty() && !arg.empty()) {
            options.cdFolder = arg;
        } else {
            options.error = "one CD folder only";
        }
        if (!options.error.empty())
            return options;
    }
    if (driveGiven && (options.drive.size() != 1 || !std::isalpha(static_cast<unsigned char>(options.drive[0]))))
        options.error = "the drive is one letter";
    else if (options.windows != "32" && options.windows != "16")
        options.error = "--windows takes 32 or 16";
    else if (!options.cdFolder.empty() && (driveGiven || rootGiven))
        options.error = "a CD folder gives the drive and the root itself";
    else if (options.root.find('/') != std::string::npos || options.root.find(':') != std::string::npos ||
             options.root.find_first_of("\r\n") != std::string::npos)
        options.error = "the root is a folder path with \\, such as \\ or \\tavo";
    if (driveGiven && options.error.empty())
        options.drive[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(options.drive[0])));
    return options;
}

std::optional<CdLocation> locationOf(std::string_view folder) {
    if (folder.size() < 3 || !platform::winpath::driveOf(folder) || folder[2] != '\\')
        return std::nullopt;
    CdLocation location;
    location.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0])));
    location.root = platform::winpath::normaliseRoot(folder.substr(2));
    return location;
}

bool holdsCd(const std::string& folder) {
    const std::string inside = platform::winpath::includeTrailingBackslash(folder);
    // The file system finds the names in any letter case: Windows does so by itself, the
    // Linux layer by its path rules.
    return platform::fileExists(inside + "index.htm") && platform::directoryExists(inside + "data");
}

Choice chooseCd(const std::vector<std::string>& candidates,
                const std::function<bool(const std::string&)>& holds,
                const std::function<bool(const std::string&)>& accept) {
    std::vector<std::string> found;
    for (const std::string& folder : candidates)
        if (holds(folder))
            found.push_back(folder);
    Choice choice;
    choice.found = found.size();
    if (found.size() == 1) {
        choice.chosen = found.front();
        return choice;
    }
    for (const std::string& folder : found) {
        if (accept(folder)) {
            choice.chosen = folder;
            break;
        }
    }
    return choice;
}

std::error_code writeCdLocation(const CdLocation& location, const std::string& windows,
                                std::string& failedKey) {
    for (auto [key, value] : {std::pair<const char*, const std::string&>{"Drive", location.drive},
                              {"Root", location.root}, {"Windows", windows}}) {
        if (std::error_code error = platform::writeProfileString(cdlocation::Section, key, value)) {
            failedKey = key;
            return error;
        }
    }
    return {};
}

} // namespace orvcd
