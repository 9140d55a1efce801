// Folders made and removed relative to held descriptors (openat, mkdirat, unlinkat).
#include "FolderTree.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace orvcd {

using platform::posix::UniqueFd;

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

FolderTree::FolderTree(int root) : root_(root) {
    folders_.push_back({-1, "", UniqueFd(), recent_.end()});
}

std::string FolderTree::key(int parent, const std::string& name) const {
    return std::to_string(parent) + '/' + name;
}

int FolderTree::find(int parent, const std::string& name) const {
    auto it = byName_.find(key(parent, name));
    return it == byName_.end() ? -1 : it->second;
}

int FolderTree::make(int parent, const std::string& name) {
    if (int known = find(parent, name); known >= 0)
        return known;
    int at = open(parent);
    if (at < 0)
        return -1;
    // Readable as a CD's folders are; nobody else reaches them while the unpacking folder is 0700.
    if (::mkdirat(at, name.c_str(), 0755) != 0 && errno != EEXIST)
        return -1;
    // A name already taken by a file or a link is no folder: the open fails, nothing is followed.
    UniqueFd fd(::openat(at, name.c_str(), kFolderFlags));
    if (fd.get() < 0)
        return -1;
    const int folder = static_cast<int>(folders_.size());
    folders_.push_back({parent, name, UniqueFd(), recent_.end()});
    byName_.emplace(key(parent, name), folder);
    hold(folder, std::move(fd));
    return folder;
}

void FolderTree::hold(int folder, UniqueFd fd) {
    if (recent_.size() >= kHeld) {
        Folder& oldest = folders_[recent_.back()];
        oldest.fd = UniqueFd();
        oldest.used = recent_.end();
        recent_.pop_back();
    }
    recent_.push_front(folder);
    folders_[folder].fd = std::move(fd);
    folders_[folder].used = recent_.begin();
}

int FolderTree::open(int folder) {
    if (folder == kRoot)
        return root_;
    // The chain up to the nearest held ancestor, then opened downwards one name at a time.
    std::vector<int> chain;
    int at = folder;
    while (at != kRoot && folders_[at].fd.get() < 0) {
        chain.push_back(at);
        at = folders_[at].parent;
    }
    if (chain.empty()) {
        recent_.splice(recent_.begin(), recent_, folders_[folder].used);
        return folders_[folder].fd.get();
    }
    int parentFd = at == kRoot ? root_ : folders_[at].fd.get();
    UniqueFd keep;  // an ancestor may leave the held set while its child opens
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        UniqueFd fd(::openat(parentFd, folders_[*it].name.c_str(), kFolderFlags));
        if (fd.get() < 0)
            return -1;
        keep = UniqueFd(::dup(fd.get()));
        hold(*it, std::move(fd));
        parentFd = keep.get();
    }
    return folders_[folder].fd.get();
}

bool removeTree(int parent, const std::string& name) {
    // Each level keeps its name and the folders still to remove in it; only the folder being
    // emptied is held, and ".." leads back up (nobody else can move folders in the tree).
    struct Level {
        std::string name;
        std::vector<std::string> folders;
    };
    std::vector<Level> levels;
    UniqueFd at(::openat(parent, name.c_str(), kFolderFlags));
    if (at.get() < 0)
        return errno == ENOENT || (errno == ENOTDIR && ::unlinkat(parent, name.c_str(), 0) == 0);
    levels.push_back({name, {}});
    bool scan = true;
    while (true) {
        if (scan) {
            const int listing = ::dup(at.get());
            std::unique_ptr<DIR, int (*)(DIR*)> dir(listing >= 0 ? ::fdopendir(listing) : nullptr, ::closedir);
            if (!dir) {
                if (listing >= 0)
                    ::close(listing);
                return false;
            }
            while (const dirent* e = ::readdir(dir.get())) {
                const std::string entry = e->d_name;
                if (entry == "." || entry == "..")
                    continue;
                struct stat st {};
                if (::fstatat(at.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                    return false;
                if (S_ISDIR(st.st_mode))
                    levels.back().folders.push_back(entry);
                else if (::unlinkat(at.get(), entry.c_str(), 0) != 0)
                    return false;
            }
        }
        Level& level = levels.back();
        if (!level.folders.empty()) {
            std::string child = std::move(level.folders.back());
            level.folders.pop_back();
            UniqueFd next(::openat(at.get(), child.c_str(), kFolderFlags));
            if (next.get() < 0)
                return false;
            at = std::move(next);
            levels.push_back({std::move(child), {}});
            scan = true;
            continue;
        }
        // This folder is empty now: up one level, and remove it from there.
        const std::string done = level.name;
        levels.pop_back();
        if (levels.empty())
            return ::unlinkat(parent, done.c_str(), AT_REMOVEDIR) == 0;
        UniqueFd up(::openat(at.get(), "..", kFolderFlags));
        if (up.get() < 0 || ::unlinkat(up.get(), done.c_str(), AT_REMOVEDIR) != 0)
            return false;
        at = std::move(up);
        scan = false;
    }
}

} // namespace orvcd
