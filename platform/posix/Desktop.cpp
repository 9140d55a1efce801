// Declaring a file type to the desktop the freedesktop.org way: a shared-mime-info package
// and a desktop entry in $XDG_DATA_HOME, the default handler in $XDG_CONFIG_HOME/mimeapps.list,
// then the caches rebuilt by their own tools where those are installed.
#include "platform/Desktop.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AtomicFile.h"
#include "XdgFolders.h"
#include "XdgText.h"
#include "platform/CodePage.h"
#include "platform/Machine.h"
#include "platform/posix/MachineFolder.h"
#include "platform/posix/ProgramSearch.h"

extern char** environ;

namespace platform {

namespace {

using posix::xdgFolder;

std::error_code lastError() { return {errno, std::generic_category()}; }

// A cache tool that takes longer than this is stuck; setup does not wait for it forever.
constexpr auto kToolTimeout = std::chrono::seconds(30);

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

bool browserNotesInMessageBox() { return false; }

} // namespace platform
