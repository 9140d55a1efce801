// The private runtime folder of the machine folder, and the lock used for its tables.
#include "platform/posix/RuntimeFolder.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/posix/MachineFolder.h"

namespace platform::posix {

uint64_t stableHash(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string hex64(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

namespace {

// Names tried in /tmp before the hand-off gives up.
constexpr int fallbackPlaces = 16;

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The folder must be ours and closed to everyone else: the sockets in it accept any
// process that can reach them.
bool isPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

std::optional<std::string> runtimeFolder() {
    std::string tag = hex64(stableHash(realPath(machineFolder())));
    std::vector<std::string> candidates;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        candidates.push_back(std::string(runtime) + "/orvana-" + tag);
    } else {
        // /tmp is shared by all users: the user id keeps their folders apart, and a name that
        // someone else took first (or left open to others) gives way to the next one.
        std::string base = "/tmp/orvana-" + std::to_string(::geteuid()) + "-" + tag;
        candidates.push_back(base);
        for (int i = 1; i < fallbackPlaces; ++i)
            candidates.push_back(base + "." + std::to_string(i));
    }
    // A place already made wins over an earlier name that has become free since: every
    // process of the machine folder must meet the others in the same place.
    for (const std::string& path : candidates)
        if (isPrivateFolder(path))
            return path;
    for (const std::string& path : candidates) {
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            continue;
        if (isPrivateFolder(path))
            return path;
    }
    return std::nullopt;
}

FileLock::FileLock(const std::string& path)
    : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd_.get() < 0)
        return;
    int rc;
    do
        rc = ::flock(fd_.get(), LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        fd_ = UniqueFd();  // not held: the file is let go at once
}

} // namespace platform::posix
