// Declaring a file type to the desktop the freedesktop.org way: a shared-mime-info package
// and a desktop entry in $XDG_DATA_HOME, the default handler in $XDG_CONFIG_HOME/mimeapps.list,
// then the caches rebuilt by their own tools where those are installed.
#include "platform/Desktop.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <optional>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "XdgText.h"
#include "platform/CodePage.h"
#include "platform/Machine.h"
#include "platform/posix/MachineFolder.h"

extern char** environ;

namespace platform {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// A file people edit by hand is small; anything larger is not one we understand.
constexpr off_t kMaxUserFileSize = 4 * 1024 * 1024;
// A cache tool that takes longer than this is stuck; setup does not wait for it forever.
constexpr auto kToolTimeout = std::chrono::seconds(30);

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// An XDG base folder: the variable when it holds an absolute path (the specification says
// to ignore a relative one), else its default below the home folder.
std::string xdgFolder(const char* variable, const char* belowHome) {
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + belowHome;
}

// Creates the folder and its missing parents; new ones only the user can enter, as the XDG
// specification asks of base folders.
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

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Replaces the text of a file by edit(old text, empty when missing). A link is followed and
// the file it names is replaced; only a regular file of a sensible size is edited, one whose
// owner write bit is clear is left alone. The new text goes to a temporary file in the same
// folder that is renamed over the old one, so a reader sees the old or the new text; writers
// of this program take turns on a lock of the folder, and nothing stays beside the file.
template <typename Edit>
std::error_code replaceText(const std::string& path, Edit edit) {
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char real[PATH_MAX];
        if (!::realpath(path.c_str(), real))
            return lastError();  // a dangling link or a loop: nothing to follow it to
        target = real;
    }
    Fd folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return lastError();
    while (::flock(folder.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return lastError();

    std::string text;
    mode_t mode = 0644;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return std::make_error_code(std::errc::invalid_argument);
        if (!(st.st_mode & S_IWUSR))
            return std::make_error_code(std::errc::permission_denied);
        if (st.st_size > kMaxUserFileSize)
            return std::make_error_code(std::errc::file_too_large);
        mode = st.st_mode & 07777;
        Fd in(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (in.get() < 0)
            return lastError();
        char buffer[8192];
        for (;;) {
            ssize_t n = ::read(in.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return lastError();
            if (n == 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
        }
    } else if (errno != ENOENT) {
        return lastError();
    }

    const std::string newText = edit(text);
    const std::string temp = target + ".new-" + std::to_string(::getpid());
    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return lastError();
    std::error_code error;
    if (!writeAll(out.get(), newText) || ::fchmod(out.get(), mode) != 0 || ::fsync(out.get()) != 0 ||
        ::rename(temp.c_str(), target.c_str()) != 0)
        error = lastError();
    if (error)
        ::unlink(temp.c_str());
    return error;
}

std::error_code writeOwnFile(const std::string& path, const std::string& text) {
    if (std::error_code error = makeFolders(folderOf(path)))
        return error;
    return replaceText(path, [&](const std::string&) { return text; });
}

// The program of a name on the PATH, or "" when there is none.
std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}

// Runs a cache tool on a folder, as an argument vector, with no input and its output
// discarded, and waits for it; a tool that is missing is no error.
std::error_code runTool(const std::string& name, const std::string& folder) {
    std::string program = findOnPath(name);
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
                      posix::mimePackageText(type.mimeType, toUtf8(type.description), type.globs)));

    const std::string entryFile = type.handlerId + ".desktop";
    if (std::optional<std::string> program = programPath(type.handlerProgram)) {
        note(writeOwnFile(applications + "/" + entryFile,
                          posix::desktopEntryText(toUtf8(type.handlerName), *program, type.mimeType)));
        note(makeFolders(configHome));
        note(replaceText(configHome + "/mimeapps.list", [&](const std::string& text) {
            return posix::withDefaultApplication(text, type.mimeType, entryFile);
        }));
    } else {
        note(std::make_error_code(std::errc::no_such_device));
    }

    note(runTool("update-mime-database", mimeFolder));
    note(runTool("update-desktop-database", applications));
    return first;
}

} // namespace platform
