// Shell open on Linux: programs start directly (never through a shell), detached from the
// caller; Windows programs go through wine; documents open with ORVANA_OPEN or xdg-open.
#include "platform/Shell.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/CodePage.h"
#include "platform/posix/MachineFolder.h"
#include "platform/posix/ProgramSearch.h"
#include "platform/posix/UniqueFd.h"
#include "platform/WinPath.h"

extern char** environ;

namespace platform {

namespace {

constexpr int kStarted = 42, kFileNotFound = 2, kPathNotFound = 3, kNoAssociation = 31;

bool isRelative(std::string_view winPath) {
    return winpath::driveOf(winPath) == 0 && !winPath.starts_with('\\') && !winPath.starts_with('/');
}

// A Linux program: an execute bit and an ELF header or a "#!" line. Other files with an
// execute bit (every file of some CD mounts has one) open as documents.
bool isNativeProgram(const std::string& path, const struct stat& st) {
    if (!S_ISREG(st.st_mode) || !(st.st_mode & 0111))
        return false;
    posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    char head[4] = {};
    ssize_t n = ::read(fd.get(), head, sizeof head);
    return (n >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') ||
           (n >= 2 && head[0] == '#' && head[1] == '!');
}

bool isWindowsProgram(std::string_view winPath) {
    std::string ext = lowerCase(winpath::extractFileExt(winPath));
    return ext == ".exe" || ext == ".com" || ext == ".bat";
}

// In the grandchild: nothing but async-signal-safe calls between fork and exec.
[[noreturn]] void execDetached(const std::vector<char*>& argv, const char* folder, int statusFd) {
    // Descriptors of the caller (pipes, sockets) must not stay open in the program.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0 && null != 0) {
        ::dup2(null, 0);
        ::close(null);
    }
    if (folder && ::chdir(folder) != 0) {
        int error = errno;
        (void)!::write(statusFd, &error, sizeof error);
        ::_exit(127);
    }
    ::execve(argv[0], argv.data(), environ);
    int error = errno;
    (void)!::write(statusFd, &error, sizeof error);  // tells the caller the start failed
    ::_exit(127);
}

// Starts argv[0] detached (double fork, new session), so no zombie is left; true when the
// program was started.
bool spawnDetached(const std::vector<std::string>& args, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const char* dir = folder.empty() ? nullptr : folder.c_str();
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0)
        return false;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(status[0]);
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0)
            execDetached(argv, dir, status[1]);
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(status[1]);
    bool started = child > 0;
    if (started) {
        int code = 0;
        while (::waitpid(child, &code, 0) < 0 && errno == EINTR) {
        }
        started = WIFEXITED(code) && WEXITSTATUS(code) == 0;
        int error = 0;
        ssize_t n;
        while ((n = ::read(status[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        started = started && n == 0;  // the pipe closed on exec without a report
    }
    ::close(status[0]);
    return started;
}

} // namespace

int shellOpen(std::string_view file, std::string_view parameters, std::string_view directory, ShowWindow) {
    std::string winFile(file);
    if (isRelative(file) && !directory.empty())
        winFile = winpath::includeTrailingBackslash(directory) + winFile;
    auto linuxFile = toLinuxPath(winFile);
    if (!linuxFile)
        return kPathNotFound;
    struct stat st {};
    if (::stat(linuxFile->c_str(), &st) != 0) {
        std::string parent = linuxFile->substr(0, linuxFile->find_last_of('/') + 1);
        struct stat pst {};
        bool folderExists = ::stat(parent.empty() ? "." : parent.c_str(), &pst) == 0 && S_ISDIR(pst.st_mode);
        return folderExists ? kFileNotFound : kPathNotFound;
    }
    std::string workFolder;
    if (!directory.empty()) {
        auto folder = toLinuxPath(directory);
        struct stat dst {};
        if (!folder || ::stat(folder->c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode))
            return kPathNotFound;
        workFolder = *folder;
    }

    std::vector<std::string> args;
    if (isNativeProgram(*linuxFile, st)) {
        args.push_back(*linuxFile);
    } else if (isWindowsProgram(winFile)) {
        std::string wine = posix::findProgram("wine");
        if (wine.empty())
            return kNoAssociation;
        args = {wine, *linuxFile};
    } else {
        const char* opener = std::getenv("ORVANA_OPEN");
        std::string program = posix::findProgram(opener && *opener ? opener : "xdg-open");
        if (program.empty())
            return kNoAssociation;
        // A document takes no parameters: its one argument is the file.
        return spawnDetached({program, *linuxFile}, workFolder) ? kStarted : kNoAssociation;
    }
    for (const std::string& arg : winpath::splitCommandLine(parameters))
        args.push_back(toUtf8(arg));
    return spawnDetached(args, workFolder) ? kStarted : kNoAssociation;
}

bool startsNatively(std::string_view file) {
    std::optional<std::string> path = toLinuxPath(file);
    struct stat st {};
    return path && ::stat(path->c_str(), &st) == 0 && isNativeProgram(*path, st);
}

std::string findProgramOnPath(std::string_view name) {
    // A name with a separator would be a path, not a program to look for.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos)
        return {};
    std::string found = posix::findProgram(toUtf8(name));
    return found.empty() ? found : toWindowsPath(found);
}

std::string shellOpenAdvice(std::string_view file, int result) {
    std::string path = toLinuxPath(file).value_or(toUtf8(file));
    if (result == kFileNotFound || result == kPathNotFound)
        return path + " does not exist";
    if (isWindowsProgram(file))
        return "Windows programs start through wine, which is not on the PATH";
    const char* opener = std::getenv("ORVANA_OPEN");
    if (opener && *opener)
        return "tried to open " + path + " with ORVANA_OPEN=" + opener +
               "; set ORVANA_OPEN to a program that opens it, or unset it to use xdg-open";
    return "tried to open " + path + " with xdg-open; install xdg-utils and a web browser, "
           "or set ORVANA_OPEN to a program that opens it";
}

} // namespace platform
