// The cache folder's ownership rule, and the locks that tell live unpackings from stale ones.
#include "CacheFolder.h"

#include "FolderTree.h"
#include "RecordNames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orvcd {

using platform::posix::UniqueFd;

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
const std::string kUnpacking = ".unpacking-";

// The real path of the longest part of `path` that exists, and the names below it.
std::pair<std::string, std::vector<std::string>> splitExisting(const std::string& path) {
    std::vector<std::string> missing;
    std::string existing = path;
    while (true) {
        char real[PATH_MAX];
        if (::realpath(existing.c_str(), real))
            return {real, {missing.rbegin(), missing.rend()}};
        const size_t slash = existing.rfind('/');
        if (slash == std::string::npos || existing == "/")
            return {"/", {missing.rbegin(), missing.rend()}};
        if (slash + 1 < existing.size())
            missing.push_back(existing.substr(slash + 1));
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
}

// A folder above the cache folder: nobody but the user and root may replace what it holds.
std::string checkAncestor(const std::string& shown, const struct stat& st) {
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return shown + " belongs to another user";
    const bool othersWrite = (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && st.st_gid != ::getegid());
    if (othersWrite && !(st.st_mode & S_ISVTX))
        return shown + " may be changed by other users";
    return {};
}

std::string randomName() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
        const unsigned long fallback = static_cast<unsigned long>(::getpid()) * 2654435761u ^ ::time(nullptr);
        std::memcpy(bytes, &fallback, sizeof fallback);
    }
    std::string name = kUnpacking;
    for (unsigned char b : bytes)
        name += letters[b % (sizeof letters - 1)];
    return name;
}

} // namespace

std::string checkOwnFolder(const std::string& shown, uid_t owner, mode_t mode) {
    if (owner != ::geteuid())
        return shown + " belongs to another user";
    if (mode & (S_IWGRP | S_IWOTH))
        return shown + " may be changed by other users";
    return {};
}

UniqueFd openCacheFolder(const std::string& path, std::string& error) {
    if (path.empty() || path[0] != '/') {
        error = "no cache folder to unpack the image into (set HOME or XDG_CACHE_HOME)";
        return UniqueFd();
    }
    auto [existing, missing] = splitExisting(path);
    std::vector<std::string> names;
    for (size_t start = 1; start < existing.size();) {
        size_t slash = existing.find('/', start);
        names.push_back(existing.substr(start, slash - start));
        start = slash == std::string::npos ? existing.size() : slash + 1;
    }
    names.insert(names.end(), missing.begin(), missing.end());
    UniqueFd at(::open("/", kFolderFlags));
    std::string shown = "/";
    for (size_t i = 0; i <= names.size(); ++i) {
        struct stat st {};
        if (at.get() < 0 || ::fstat(at.get(), &st) != 0) {
            error = "cannot open the cache folder " + printableName(path) + ": " + std::strerror(errno);
            return UniqueFd();
        }
        const bool last = i == names.size();
        error = last ? checkOwnFolder("the cache folder " + printableName(shown), st.st_uid, st.st_mode)
                     : checkAncestor("the folder " + printableName(shown) + " above the cache folder", st);
        if (!error.empty())
            return UniqueFd();
        if (last) {
            if ((st.st_mode & 07777) != 0700 && ::fchmod(at.get(), 0700) != 0) {
                error = "cannot make the cache folder private: " + std::string(std::strerror(errno));
                return UniqueFd();
            }
            return at;
        }
        const char* name = names[i].c_str();
        if (::mkdirat(at.get(), name, 0700) != 0 && errno != EEXIST) {
            error = "cannot make the cache folder " + printableName(path) + ": " + std::strerror(errno);
            return UniqueFd();
        }
        at = UniqueFd(::openat(at.get(), name, kFolderFlags));
        shown += (shown.size() > 1 ? "/" : "") + names[i];
    }
    return UniqueFd();
}

void removeStaleUnpackings(int cache) {
    // Held exclusively while listing, shared while a new unpacking folder is made and locked:
    // a folder is never seen between its making and its lock.
    (void)::flock(cache, LOCK_EX);
    std::vector<std::pair<std::string, UniqueFd>> stale;
    UniqueFd listing(::dup(cache));
    std::unique_ptr<DIR, int (*)(DIR*)> dir(listing.get() >= 0 ? ::fdopendir(listing.get()) : nullptr, ::closedir);
    if (dir) {
        listing.release();  // closedir closes it now
        ::rewinddir(dir.get());
        while (const dirent* e = ::readdir(dir.get())) {
            const std::string name = e->d_name;
            if (name.compare(0, kUnpacking.size(), kUnpacking) != 0)
                continue;
            UniqueFd folder(::openat(cache, name.c_str(), kFolderFlags));
            struct stat st {};
            if (folder.get() >= 0 && ::fstat(folder.get(), &st) == 0 && st.st_uid == ::geteuid() &&
                ::flock(folder.get(), LOCK_EX | LOCK_NB) == 0)
                stale.emplace_back(name, std::move(folder));
        }
    }
    (void)::flock(cache, LOCK_UN);
    // Best effort on purpose: what stays is tried again by the next run.
    for (auto& [name, folder] : stale)
        (void)removeTree(cache, name);
}

UniqueFd makeUnpackingFolder(int cache, std::string& name, std::string& error) {
    (void)::flock(cache, LOCK_SH);
    UniqueFd folder;
    for (int attempt = 0; attempt < 100 && folder.get() < 0; ++attempt) {
        name = randomName();
        if (::mkdirat(cache, name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        folder = UniqueFd(::openat(cache, name.c_str(), kFolderFlags));
        if (folder.get() >= 0)
            (void)::flock(folder.get(), LOCK_EX);
        break;
    }
    const int saved = errno;
    (void)::flock(cache, LOCK_UN);
    if (folder.get() < 0)
        error = "cannot make a folder in the cache folder: " + std::string(std::strerror(saved));
    return folder;
}

} // namespace orvcd
