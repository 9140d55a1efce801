// The folders an unpacking makes, each known by its parent and its own name, opened relative
// to a held parent; and the removal of a tree made so. Neither ever follows a link.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/posix/UniqueFd.h"

namespace orvcd {

class FolderTree {
public:
    static constexpr int kRoot = 0;

    // `root`: the held folder everything is made in; it stays the caller's.
    explicit FolderTree(int root);
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    // The folder `name` in `parent`, or -1 when none was made.
    int find(int parent, const std::string& name) const;
    // Makes the folder `name` in `parent` (kept when there) and returns it; -1 with errno.
    int make(int parent, const std::string& name);
    // A descriptor of the folder, valid until the next call: opened from the nearest held
    // ancestor, so a folder 1,000 deep costs one open when its parent is held. -1 with errno.
    int open(int folder);

    // At most this many folders are held open besides the root: a tree of any depth fits
    // under a small limit of open files.
    static constexpr size_t kHeld = 64;

private:
    struct Folder {
        int parent;
        std::string name;
        platform::posix::UniqueFd fd;
        std::list<int>::iterator used;  // place in `recent_` while fd is held
    };
    std::string key(int parent, const std::string& name) const;
    void hold(int folder, platform::posix::UniqueFd fd);

    int root_;
    std::vector<Folder> folders_;
    std::unordered_map<std::string, int> byName_;
    std::list<int> recent_;  // held folders, most recently used first
};

// Removes `name` in the folder `parent` and everything below it, links as links, with one
// folder held open at a time however deep the tree. False with errno when something stayed.
bool removeTree(int parent, const std::string& name);

} // namespace orvcd
