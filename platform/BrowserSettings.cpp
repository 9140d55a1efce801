// Today's browsers' own settings for a file type, the same on every system: Firefox's
// handlers.json in each profile its profiles.ini lists, Chromium's Preferences in each of its
// profiles. Only where the profiles lie and how a file is written differ per system.
#include "platform/BrowserFiles.h"
#include "platform/BrowserJson.h"
#include "platform/Desktop.h"

namespace platform {

namespace browserfiles {

const std::error_category& refusalCategory() {
    static const struct : std::error_category {
        const char* name() const noexcept override { return "browser settings"; }
        std::string message(int value) const override {
            switch (static_cast<Refusal>(value)) {
            case Refusal::NotOurs: return "it or its folder belongs to another user";
            case Refusal::NotSettings: return "not JSON of the file's shape";
            case Refusal::Unchanged: return "it holds the entries already";
            }
            return "unknown";
        }
    } category;
    return category;
}

std::error_code make_error_code(Refusal r) { return {static_cast<int>(r), refusalCategory()}; }

} // namespace browserfiles

namespace {

namespace bf = browserfiles;

// The profile folders that a Firefox profiles.ini lists: each [Profile<n>] section's Path,
// relative to the file's folder unless IsRelative=0.
std::vector<std::string> firefoxProfiles(const std::string& folder) {
    std::optional<std::string> text = bf::readSmallFile(bf::below(folder, "profiles.ini"));
    std::vector<std::string> profiles;
    if (!text)
        return profiles;
    struct Section {
        std::string path;
        bool relative = true;
    };
    std::vector<Section> sections;
    bool inProfile = false;
    size_t start = 0;
    while (start < text->size()) {
        size_t end = std::min(text->find('\n', start), text->size());
        std::string line = text->substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            // [Profile0], [Profile1]...; not [General], [Install...] or other groups.
            inProfile = line.size() > 9 && line.compare(0, 8, "[Profile") == 0 &&
                        line.find_first_not_of("0123456789", 8) == line.size() - 1;
            if (inProfile)
                sections.emplace_back();
        } else if (inProfile && line.compare(0, 5, "Path=") == 0) {
            sections.back().path = line.substr(5);
        } else if (inProfile && line.compare(0, 11, "IsRelative=") == 0) {
            sections.back().relative = line.substr(11) != "0";
        }
    }
    for (const Section& s : sections)
        if (!s.path.empty())
            profiles.push_back(bf::firefoxProfilePath(folder, s.path, s.relative));
    return profiles;
}

std::string running(const std::string& browser, const std::string& what) {
    return browser + " is running" + what +
           ": it does not see the change and writes its own settings over it when it ends; close " +
           (browser == "Firefox" ? "Firefox" : "it") + " and run orvset again";
}

} // namespace

std::vector<std::string> declareBrowserFileType(const DesktopFileType& type) {
    std::vector<std::string> notes;
    auto edit = [&](const std::string& file, const bf::SettingsEdit& how, bool createMissing) {
        std::error_code error = bf::editSettingsFile(file, how, createMissing);
        if (error == bf::Refusal::NotOurs)
            notes.push_back(file + ": left as it was, " + error.message());
        else if (error && error != bf::Refusal::Unchanged)
            notes.push_back(file + ": left as it was, it cannot be read as the browser's settings (" +
                            error.message() + ")");
    };
    const bf::SettingsEdit firefoxEdit = [&](std::string_view text) {
        return withFirefoxSystemHandler(text, type.mimeType, type.extension);
    };
    const bf::SettingsEdit chromiumEdit = [&](std::string_view text) {
        return withChromiumAutoOpen(text, type.extension);
    };

    for (const std::string& folder : bf::firefoxFolders()) {
        for (const std::string& profile : firefoxProfiles(folder)) {
            if (!bf::isFolder(profile))
                continue;  // listed, but never made: the browser makes it with its own defaults
            edit(bf::below(profile, "handlers.json"), firefoxEdit, true);
            if (bf::firefoxRunning(profile))
                notes.push_back(running("Firefox", " with the profile " + profile));
        }
    }

    // Chromium and the browsers built on it keep one folder per profile ("Default",
    // "Profile 1"...) with its Preferences. They read their files when they start and write
    // them again when they end, so a browser that runs now loses the change: the user must
    // hear of it.
    for (const bf::ChromiumFolder& browser : bf::chromiumFolders()) {
        bool any = false;
        for (const std::string& name : bf::entryNames(browser.userData)) {
            if (name != "Default" && name.compare(0, 8, "Profile ") != 0)
                continue;
            const std::string preferences = bf::below(bf::below(browser.userData, name), "Preferences");
            if (!bf::entryExists(preferences))
                continue;
            any = true;
            edit(preferences, chromiumEdit, false);
        }
        if (any && bf::chromiumRunning(browser.userData))
            notes.push_back(running(browser.name, ""));
    }
    return notes;
}

} // namespace platform
