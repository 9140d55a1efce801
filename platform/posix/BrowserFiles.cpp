// Browsers' settings on Linux: Firefox below the XDG configuration folder or ~/.mozilla,
// Chromium and Chrome below the XDG configuration folder; files written atomically under the
// writers' lock of updateFile.
#include "platform/BrowserFiles.h"

#include <cerrno>
#include <climits>
#include <memory>
#include <cstdlib>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "platform/Files.h"
#include "XdgFolders.h"

namespace platform::browserfiles {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A folder whose entries only the user (or root) can change: the folder the file lies in,
// reached through a link only where the link itself is the user's or root's. Another user
// who owns the folder could swap the file for a link to any file of ours between the check
// and the write.
bool ownFolder(const std::string& folder, uid_t user) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode) && st.st_uid != user && st.st_uid != 0)
        return false;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == user;
}

// The file a settings file names, when it may be written: a regular file of the user in a
// folder of the user, or a missing one there. A link is followed only to such a file.
std::error_code checkOwnership(const std::string& path) {
    const uid_t user = ::geteuid();
    if (!ownFolder(folderOf(path), user))
        return Refusal::NotOurs;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};  // missing: made in the folder of the user's
    if (!S_ISLNK(st.st_mode))
        return st.st_uid == user ? std::error_code{} : Refusal::NotOurs;
    char real[PATH_MAX];
    if (!::realpath(path.c_str(), real))
        return {};  // a link that leads nowhere: refused by the caller
    if (!ownFolder(folderOf(real), user))
        return Refusal::NotOurs;
    if (::stat(real, &st) == 0 && st.st_uid != user)
        return Refusal::NotOurs;
    return {};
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

} // namespace

std::vector<std::string> firefoxFolders() {
    // Firefox keeps its profiles in the XDG folder since it follows XDG, before that in
    // ~/.mozilla; an installation may have either or both.
    std::vector<std::string> folders;
    if (std::string config = posix::xdgFolder("XDG_CONFIG_HOME", ".config"); !config.empty())
        folders.push_back(config + "/mozilla/firefox");
    if (std::string home = posix::homeFolder(); !home.empty())
        folders.push_back(home + "/.mozilla/firefox");
    return folders;
}

std::vector<ChromiumFolder> chromiumFolders() {
    std::vector<ChromiumFolder> folders;
    if (std::string config = posix::xdgFolder("XDG_CONFIG_HOME", ".config"); !config.empty())
        for (const char* browser : {"chromium", "google-chrome"})
            folders.push_back({browser, config + "/" + browser});
    return folders;
}

std::string firefoxProfilePath(const std::string& folder, const std::string& path, bool relative) {
    return relative || path.front() != '/' ? folder + "/" + path : path;
}

std::string below(const std::string& folder, std::string_view name) { return folder + "/" + std::string(name); }

std::vector<std::string> entryNames(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!isDotName(entry->d_name))
            names.push_back(entry->d_name);
    }
    return names;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool entryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> readSmallFile(const std::string& path) {
    std::error_code error;
    return posix::readWholeFile(path, error);
}

std::error_code editSettingsFile(const std::string& path, const SettingsEdit& edit, bool createMissing) {
    if (std::error_code error = checkOwnership(path))
        return error;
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
    return posix::updateFile(path, [&](std::optional<std::string>& text) -> std::error_code {
        if (text && text->size() > posix::MaxTextFileSize)
            return std::make_error_code(std::errc::file_too_large);
        if (!text && !createMissing)
            return std::make_error_code(std::errc::no_such_file_or_directory);
        std::optional<std::string> edited = edit(text ? *text : std::string());
        if (!edited)
            return Refusal::NotSettings;
        if (text && *edited == *text)
            return Refusal::Unchanged;
        text = std::move(*edited);
        return {};
    });
}

bool firefoxRunning(const std::string& profileFolder) { return heldByLiveProcess(profileFolder + "/lock"); }

bool chromiumRunning(const std::string& userData) { return heldByLiveProcess(userData + "/SingletonLock"); }

} // namespace platform::browserfiles
