// Folder listings folded to lower case, kept for a few folders and checked against the
// folder's identity and modification time before every use.
#include "platform/posix/FolderNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/CodePage.h"

namespace platform::posix {
namespace {

// Enough for a copy that walks a tree (source folder and target folder) and a few others.
constexpr size_t MaxFolders = 16;

struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};

    bool operator==(const Stamp& o) const {
        return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

std::optional<Stamp> stampOf(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return Stamp{st.st_dev, st.st_ino, st.st_mtim};
}

std::string folded(const std::string& utf8Name) { return lowerCase(fromUtf8(utf8Name)); }

bool roundTrips(const std::string& utf8Name) { return toUtf8(fromUtf8(utf8Name)) == utf8Name; }

struct Listing {
    std::string folder;
    Stamp stamp;
    std::unordered_map<std::string, std::string> names;  // folded name -> name on disk
};

class FolderCache {
public:
    std::optional<std::string> find(const std::string& folder, const std::string& name) {
        std::optional<Stamp> stamp = stampOf(folder);
        if (!stamp)
            return std::nullopt;
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = locate(folder);
        if (it == listings_.end() || !(it->stamp == *stamp)) {
            if (it != listings_.end())
                listings_.erase(it);
            it = read(folder, *stamp);
            if (it == listings_.end())
                return std::nullopt;
        }
        auto match = it->names.find(folded(name));
        if (match == it->names.end())
            return std::nullopt;
        return match->second;
    }

    void change(const std::string& linuxPath, bool added) {
        size_t slash = linuxPath.find_last_of('/');
        if (slash == std::string::npos)
            return;
        std::string folder = slash == 0 ? "/" : linuxPath.substr(0, slash);
        std::string name = linuxPath.substr(slash + 1);
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = locate(folder);
        if (it == listings_.end())
            return;
        std::optional<Stamp> stamp = stampOf(folder);
        if (!stamp) {
            listings_.erase(it);
            return;
        }
        std::string key = folded(name);
        if (!roundTrips(name)) {
            it->stamp = *stamp;
            return;
        }
        if (added) {
            it->names.emplace(std::move(key), std::move(name));  // an earlier entry still wins
        } else {
            auto entry = it->names.find(key);
            // Another entry of the same folded name may remain: only the exact one goes, and
            // the folder is read again to find the other.
            if (entry != it->names.end() && entry->second == name) {
                listings_.erase(it);
                return;
            }
        }
        it->stamp = *stamp;
    }

private:
    // The listing of `folder`, moved to the front as the most recently used.
    std::list<Listing>::iterator locate(const std::string& folder) {
        for (auto it = listings_.begin(); it != listings_.end(); ++it) {
            if (it->folder == folder) {
                listings_.splice(listings_.begin(), listings_, it);
                return listings_.begin();
            }
        }
        return listings_.end();
    }

    std::list<Listing>::iterator read(const std::string& folder, const Stamp& before) {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
        if (!dir)
            return listings_.end();
        Listing listing{folder, before, {}};
        while (const dirent* e = ::readdir(dir.get())) {
            // A name with letters code page 1250 lacks reads as "?" there: found without
            // regard to case it could stand for any other such name, so only its exact
            // spelling reaches it.
            if (roundTrips(e->d_name))
                listing.names.emplace(folded(e->d_name), e->d_name);
        }
        // A change while the folder was being read leaves the stamp taken before it, so the
        // next lookup reads the folder again.
        listings_.push_front(std::move(listing));
        if (listings_.size() > MaxFolders)
            listings_.pop_back();
        return listings_.begin();
    }

    std::mutex mutex_;
    std::list<Listing> listings_;
};

FolderCache& cache() {
    static FolderCache instance;
    return instance;
}

// Enough for the folders of a large tree copied in other letter case; when full it starts
// afresh, which costs a walk per folder once more.
constexpr size_t MaxResolved = 1024;

class ResolvedCache {
public:
    std::optional<ResolvedFolder> find(const std::string& given) {
        std::unique_lock<std::mutex> lock(mutex_);
        auto it = entries_.find(given);
        if (it == entries_.end())
            return std::nullopt;
        Entry entry = it->second;
        lock.unlock();
        for (size_t i = 0; i < entry.folder.chosenIn.size(); ++i) {
            std::optional<Stamp> now = stampOf(entry.folder.chosenIn[i]);
            if (!now || !(*now == entry.stamps[i])) {
                forget(given);
                return std::nullopt;
            }
        }
        return std::move(entry.folder);
    }

    void remember(const std::string& given, ResolvedFolder folder) {
        Entry entry;
        for (const std::string& chooser : folder.chosenIn) {
            std::optional<Stamp> stamp = stampOf(chooser);
            if (!stamp)
                return;
            entry.stamps.push_back(*stamp);
        }
        entry.folder = std::move(folder);
        std::lock_guard<std::mutex> lock(mutex_);
        if (entries_.size() >= MaxResolved)
            entries_.clear();
        entries_[given] = std::move(entry);
    }

    void forget(const std::string& given) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.erase(given);
    }

private:
    struct Entry {
        ResolvedFolder folder;
        std::vector<Stamp> stamps;  // of folder.chosenIn, taken when remembered
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

ResolvedCache& resolved() {
    static ResolvedCache instance;
    return instance;
}

} // namespace

std::optional<std::string> findWithoutCase(const std::string& folder, const std::string& name) {
    return cache().find(folder, name);
}

void noteAdded(const std::string& linuxPath) { cache().change(linuxPath, true); }
void noteRemoved(const std::string& linuxPath) { cache().change(linuxPath, false); }

std::optional<ResolvedFolder> resolvedFolder(const std::string& given) { return resolved().find(given); }
void rememberResolved(const std::string& given, ResolvedFolder folder) { resolved().remember(given, std::move(folder)); }
void forgetResolved(const std::string& given) { resolved().forget(given); }

} // namespace platform::posix
