// Declaring a file type to the desktop the freedesktop.org way: a shared-mime-info package
// and a desktop entry in $XDG_DATA_HOME, the default handler in $XDG_CONFIG_HOME/mimeapps.list,
// then the caches rebuilt by their own tools where those are installed.
#include "platform/Desktop.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AtomicFile.h"
#include "BrowserJson.h"
#include "XdgText.h"
#include "platform/CodePage.h"
#include "platform/Machine.h"
#include "platform/posix/MachineFolder.h"
#include "platform/posix/ProgramSearch.h"

extern char** environ;

namespace platform {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// A cache tool that takes longer than this is stuck; setup does not wait for it forever.
constexpr auto kToolTimeout = std::chrono::seconds(30);

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// An XDG base folder: the variable when it holds an absolute path (XDG base folders ignore
// a relative one), else its default below the home folder.
std::string xdgFolder(const char* variable, const char* belowHome) {
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + belowHome;
}

// Creates the folder and its missing parents; new ones only the user can enter, as XDG base
// folders must be.
std::error_code makeFolders(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? std::error_code{} : std::make_error_code(std::errc::not_a_directory);
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        if (std::error_code error = makeFolders(path.substr(0, slash)))
            return error;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return lastError();
    return {};
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Replaces the text of a file by edit(old text, empty when missing), atomically and under
// the writers' lock of updateFile, which follows a link to the file it names. Only a file
// that is there or missing is edited: a link that leads nowhere (dangling, or a loop) is
// not followed into a new file, and a file larger than any we write is not ours.
template <typename Edit>
std::error_code replaceText(const std::string& path, Edit edit) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) && st.st_size > static_cast<off_t>(posix::MaxTextFileSize))
            return std::make_error_code(std::errc::file_too_large);  // not even read
    } else if (errno != ENOENT || ::lstat(path.c_str(), &st) == 0) {
        return lastError();  // a loop, or a link to a file that is not there
    }
    return posix::updateFile(path, [&](std::optional<std::string>& text) {
        if (text && text->size() > posix::MaxTextFileSize)
            return std::make_error_code(std::errc::file_too_large);
        text = edit(text ? *text : std::string());
        return std::error_code{};
    });
}

std::error_code writeOwnFile(const std::string& path, const std::string& text) {
    if (std::error_code error = makeFolders(folderOf(path)))
        return error;
    return replaceText(path, [&](const std::string&) { return text; });
}

// Runs a cache tool on a folder, as an argument vector, with no input and its output
// discarded, and waits for it; a tool that is missing is no error.
std::error_code runTool(const std::string& name, const std::string& folder) {
    std::string program = posix::findProgram(name);
    if (program.empty())
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string nameArg = name;
    std::string folderArg = folder;
    char* argv[] = {nameArg.data(), folderArg.data(), nullptr};
    pid_t pid = 0;
    int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {spawned, std::generic_category()};
    const auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return lastError();
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::make_error_code(std::errc::timed_out);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::make_error_code(std::errc::io_error);
    return {};
}

// The program's Linux path as the desktop should start it: the real file where it exists,
// so that the entry does not depend on the machine folder's drive links.
std::optional<std::string> programPath(const std::string& windowsPath) {
    std::optional<std::string> path = toLinuxPath(windowsPath);
    if (!path)
        return std::nullopt;
    char real[PATH_MAX];
    if (::realpath(path->c_str(), real))
        return std::string(real);
    return path;
}

// Browsers' settings files are theirs: an edit that cannot be made (a file that is no JSON
// of the expected shape, too large, or no regular file) leaves the file as it was. A file
// that does not exist is made only where `createMissing` says so.
using JsonEdit = std::optional<std::string> (*)(std::string_view text, const DesktopFileType& type);

std::error_code editSettingsFile(const std::string& path, JsonEdit edit, const DesktopFileType& type,
                                 bool createMissing) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || ::lstat(path.c_str(), &st) == 0)
            return lastError();  // a loop, or a link to a file that is not there
        if (!createMissing)
            return {};
    } else if (!S_ISREG(st.st_mode)) {
        return std::make_error_code(std::errc::not_supported);
    } else if (st.st_size > static_cast<off_t>(posix::MaxTextFileSize)) {
        return std::make_error_code(std::errc::file_too_large);
    }
    return posix::updateFile(path, [&](std::optional<std::string>& text) {
        if (text && text->size() > posix::MaxTextFileSize)
            return std::make_error_code(std::errc::file_too_large);
        if (!text && !createMissing)
            return std::make_error_code(std::errc::no_such_file_or_directory);
        std::optional<std::string> edited = edit(text ? *text : std::string(), type);
        if (!edited)
            return std::make_error_code(std::errc::illegal_byte_sequence);
        if (text && *edited == *text)
            return std::make_error_code(std::errc::operation_canceled);  // nothing to write
        text = std::move(*edited);
        return std::error_code{};
    });
}

std::optional<std::string> firefoxEdit(std::string_view text, const DesktopFileType& type) {
    return posix::withFirefoxSystemHandler(text, type.mimeType, type.extension);
}

std::optional<std::string> chromiumEdit(std::string_view text, const DesktopFileType& type) {
    return posix::withChromiumAutoOpen(text, type.extension);
}

// A running browser holds a link in its folder whose target ends in "-<pid>" (Chromium's
// SingletonLock) or "+<pid>" (Firefox's lock); one left by a browser that died is no sign.
bool heldByLiveProcess(const std::string& lockLink) {
    char target[PATH_MAX];
    ssize_t n = ::readlink(lockLink.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return false;
    std::string text(target, static_cast<size_t>(n));
    size_t mark = text.find_last_of("-+");
    if (mark == std::string::npos)
        return false;
    char* end = nullptr;
    long pid = std::strtol(text.c_str() + mark + 1, &end, 10);
    if (pid <= 0 || *end != '\0')
        return true;  // a lock we cannot read: better to warn once too often
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// The profile folders that a Firefox profiles.ini lists: each [Profile...] section's Path,
// relative to the file's folder unless IsRelative=0.
std::vector<std::string> firefoxProfiles(const std::string& folder) {
    std::error_code error;
    std::optional<std::string> text = posix::readWholeFile(folder + "/profiles.ini", error);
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
    for (const Section& s : sections) {
        if (s.path.empty())
            continue;
        profiles.push_back(s.relative || s.path.front() != '/' ? folder + "/" + s.path : s.path);
    }
    return profiles;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::error_code declareDesktopFileType(const DesktopFileType& type) {
    const std::string dataHome = xdgFolder("XDG_DATA_HOME", ".local/share");
    const std::string configHome = xdgFolder("XDG_CONFIG_HOME", ".config");
    if (dataHome.empty() || configHome.empty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    std::error_code first;
    auto note = [&first](std::error_code error) {
        if (error && !first)
            first = error;
    };

    const std::string mimeFolder = dataHome + "/mime";
    const std::string applications = dataHome + "/applications";
    note(writeOwnFile(mimeFolder + "/packages/" + type.handlerId + ".xml",
                      posix::mimePackageText(type.mimeType, toUtf8(type.description), type.globs, type.icon)));

    const std::string entryFile = type.handlerId + ".desktop";
    if (std::optional<std::string> program = programPath(type.handlerProgram)) {
        note(writeOwnFile(applications + "/" + entryFile,
                          posix::desktopEntryText(toUtf8(type.handlerName), *program, type.mimeType, type.icon)));
        note(makeFolders(configHome));
        note(replaceText(configHome + "/mimeapps.list", [&](const std::string& text) {
            return posix::withDefaultApplication(text, type.mimeType, entryFile, type.formerMimeTypes);
        }));
    } else {
        note(std::make_error_code(std::errc::no_such_device));
    }

    note(runTool("update-mime-database", mimeFolder));
    note(runTool("update-desktop-database", applications));
    return first;
}

std::vector<std::string> declareBrowserFileType(const DesktopFileType& type) {
    std::vector<std::string> notes;
    const std::string home = homeFolder();
    const std::string configHome = xdgFolder("XDG_CONFIG_HOME", ".config");
    auto edit = [&](const std::string& file, JsonEdit how, bool createMissing) {
        std::error_code error = editSettingsFile(file, how, type, createMissing);
        if (error && error != std::errc::operation_canceled)
            notes.push_back(file + ": left as it was, it cannot be read as the browser's settings (" +
                            error.message() + ")");
    };

    // Firefox keeps its profiles in the XDG folder since it follows XDG, before that in
    // ~/.mozilla; an installation may have either or both.
    std::vector<std::string> firefoxFolders;
    if (!configHome.empty())
        firefoxFolders.push_back(configHome + "/mozilla/firefox");
    if (!home.empty())
        firefoxFolders.push_back(home + "/.mozilla/firefox");
    for (const std::string& folder : firefoxFolders) {
        for (const std::string& profile : firefoxProfiles(folder)) {
            if (!isFolder(profile))
                continue;  // listed, but never made: the browser makes it with its own defaults
            edit(profile + "/handlers.json", &firefoxEdit, true);
            if (heldByLiveProcess(profile + "/lock"))
                notes.push_back("Firefox is running with the profile " + profile +
                                ": it does not see the change and writes its own settings over it when "
                                "it ends; close Firefox and run orvset again");
        }
    }

    // Chromium and Chrome keep one folder per profile ("Default", "Profile 1"...) with its
    // Preferences. Both browsers read their files when they start and write them again when
    // they end, so a browser that runs now loses the change: the user must hear of it.
    if (!configHome.empty()) {
        for (const char* browser : {"chromium", "google-chrome"}) {
            const std::string folder = configHome + "/" + browser;
            bool any = false;
            for (const std::string& name : subfolders(folder)) {
                if (name != "Default" && name.compare(0, 8, "Profile ") != 0)
                    continue;
                const std::string preferences = folder + "/" + name + "/Preferences";
                struct stat st {};
                if (::lstat(preferences.c_str(), &st) != 0)
                    continue;
                any = true;
                edit(preferences, &chromiumEdit, false);
            }
            if (any && heldByLiveProcess(folder + "/SingletonLock"))
                notes.push_back(std::string(browser) + " is running: it does not see the change and writes "
                                "its own settings over it when it ends; close it and run orvset again");
        }
    }
    return notes;
}

} // namespace platform
