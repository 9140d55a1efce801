// Open folders on Linux: a directory descriptor, with every entry reached by openat/fstatat
// relative to it, never by a path built from names. Its listing loop is the layer's only one:
// listings by path go through it too.
#include "platform/Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/posix/FilesInternal.h"
#include "platform/posix/MachineFolder.h"
#include "platform/posix/SystemCalls.h"
#include "platform/posix/UniqueFd.h"

namespace platform {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }
std::error_code refused() { return std::make_error_code(std::errc::permission_denied); }

FileIdentity identityOf(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
            static_cast<uint32_t>(st.st_mode)};
}

// The permissions of a copy, as cp gives them: the source's bits, so that a program stays a
// program and a file only its owner may read stays so, plus the owner's write bit, so that a
// copy from a read-only CD can be changed; the umask applies on top. Without known source
// bits, those of a new plain file.
mode_t copyMode(const FileIdentity& source) {
    return source.permissions != 0 ? static_cast<mode_t>((source.permissions & 0777) | S_IWUSR) : 0666;
}

mode_t currentUmask() {
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

int openDirectoryAt(int fd, const char* name) {
    return posix::sys::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
}

// A folder named by a path: unlike an entry, it may be reached through links.
int openDirectory(const std::string& linuxPath) {
    return posix::sys::open(linuxPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
}

// A descriptor of an open folder for a listing of its own, so that reading the listing
// never moves the folder's position. It opens no new name: a fault aimed at the listing
// meets it when the listing starts (sys::fdopendir).
int listingDescriptor(int folderFd) { return ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// Calls each(entry, folderFd) for every entry of the folder open on listFd, "." and ".." too,
// in the order the system yields them. The listing takes the descriptor over and closes it;
// an invalid one (-1 with errno set) is the error of a folder that cannot be listed.
template <class Each>
std::error_code forEachEntry(int listFd, Each&& each) {
    if (listFd < 0)
        return lastError();
    posix::UniqueFd owned(listFd);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(posix::sys::fdopendir(owned.get()), ::closedir);
    if (!dir)
        return lastError();
    owned.release();  // closedir closes it now
    const int folderFd = ::dirfd(dir.get());
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir.get());
        if (!e)
            return errno != 0 ? lastError() : std::error_code();
        each(*e, folderFd);
    }
}

// An entry as a walk takes it; false when it is left out.
bool walkEntry(const dirent& e, int folderFd, bool withSizes, FolderEntry& entry) {
    if (isDotName(e.d_name))
        return false;
    struct stat st;
    switch (e.d_type) {
    case DT_REG:
        if (withSizes) {
            if (::fstatat(folderFd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
                return false;  // gone, or replaced since the listing
            entry.size = static_cast<uint64_t>(st.st_size);
            entry.identity = identityOf(st);
        }
        return true;
    case DT_DIR:
    case DT_LNK:
    case DT_UNKNOWN:
        if (::fstatat(folderFd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISLNK(st.st_mode)) {
            // A link counts as the regular file it leads to; a link to a folder is not
            // followed, a dangling one is no file.
            if (::fstatat(folderFd, e.d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                return false;
        }
        if (S_ISDIR(st.st_mode)) {
            entry.folder = true;
            entry.identity = identityOf(st);
        } else if (S_ISREG(st.st_mode)) {
            entry.size = static_cast<uint64_t>(st.st_size);
            entry.identity = identityOf(st);
        } else {
            return false;
        }
        return true;
    default:
        return false;  // pipes, sockets and devices: nothing a Windows listing shows
    }
}

// An entry as a listing by path takes it; false when it is left out. The status is asked for
// only where the listing's own type does not tell enough.
bool pathEntry(const dirent& e, int folderFd, bool withSizes, FolderEntry& entry) {
    if (e.d_type != DT_REG && e.d_type != DT_DIR && e.d_type != DT_LNK && e.d_type != DT_UNKNOWN)
        return false;  // pipes, sockets and devices: nothing a Windows listing shows
    bool isDir = e.d_type == DT_DIR;
    if (withSizes || e.d_type == DT_UNKNOWN || e.d_type == DT_LNK) {
        struct stat st;
        // A link counts as what it leads to; one that leads nowhere, or to no file or folder,
        // is left out.
        if (::fstatat(folderFd, e.d_name, &st, 0) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
            return false;
        isDir = S_ISDIR(st.st_mode);
        if (withSizes) {
            entry.size = isDir ? 0 : static_cast<uint64_t>(st.st_size);
            if (!(st.st_mode & S_IWUSR))
                entry.attributes |= faReadOnly;
        }
    }
    entry.folder = isDir;
    if (isDir)
        entry.attributes |= faDirectory;
    if (posix::dotHidden(e.d_name))
        entry.attributes |= faHidden;
    return true;
}

// A target entry is met without regard to letter case, as on Windows. A name code page 1250
// cannot spell is met only by itself: its "?" form would stand for any other such name.
std::string targetKey(const std::string& diskName) {
    if (!isAscii(diskName) && toUtf8(fromUtf8(diskName)) != diskName)
        return std::string(1, '\0') + diskName;  // no Windows name holds a NUL
    return windowsNameKey(diskName);
}

struct TargetEntry {
    std::string name;    // on the disk
    unsigned char type;  // as the listing gave it (DT_REG, DT_LNK, ...)
};

} // namespace

std::string windowsNameKey(std::string_view diskName) { return lowerCase(fromUtf8(diskName)); }

struct Folder::TargetNames {
    std::unordered_map<std::string, TargetEntry> byKey;  // targetKey -> entry
};

void Folder::DropNames::operator()(TargetNames* names) const { delete names; }

Folder::Folder(int fd) : handle_(fd) {}

Result<Folder> Folder::open(std::string_view winPath) {
    std::optional<std::string> path = toLinuxPath(winPath);
    if (!path)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    int fd = openDirectory(*path);
    if (fd < 0)
        return lastError();
    return Folder(fd);
}

std::string Folder::copyName(std::string_view windowsName, const std::string& diskName) {
    std::string asked = toUtf8(windowsName);
    bool spellable = isAscii(diskName) || toUtf8(fromUtf8(diskName)) == diskName;
    return spellable && windowsNameKey(asked) == windowsNameKey(diskName) ? asked : diskName;
}

Result<Folder> Folder::openHolding(std::string_view winPath, std::string& diskName) {
    std::optional<std::string> path = toLinuxPath(winPath);
    if (!path)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    size_t slash = path->find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path->size())
        return std::make_error_code(std::errc::is_a_directory);
    diskName = path->substr(slash + 1);
    std::string folder = slash == 0 ? "/" : path->substr(0, slash);
    int fd = openDirectory(folder);
    if (fd < 0)
        return lastError();
    return Folder(fd);
}

std::error_code posix::listEntries(int listFd, Listing how, bool withSizes, std::vector<FolderEntry>& entries,
                                   const std::function<void()>& between) {
    entries.clear();
    return forEachEntry(listFd, [&](const dirent& e, int folderFd) {
        if (between)
            between();
        FolderEntry entry;
        if (!(how == Listing::Walk ? walkEntry(e, folderFd, withSizes, entry)
                                   : pathEntry(e, folderFd, withSizes, entry)))
            return;
        entry.diskName = e.d_name;
        entry.name = fromUtf8(e.d_name);
        entries.push_back(std::move(entry));
    });
}

std::error_code Folder::list(std::vector<FolderEntry>& entries, bool withSizes,
                             const std::function<void()>& between) const {
    entries.clear();
    return posix::listEntries(listingDescriptor(handle_), Listing::Walk, withSizes, entries, between);
}

Result<Folder> Folder::openFolder(const std::string& diskName) const {
    int fd = openDirectoryAt(handle_, diskName.c_str());
    if (fd < 0)
        return lastError();
    return Folder(fd);
}

Result<File> Folder::openFile(const std::string& diskName, FileIdentity* identity) const {
    // The entry may have been replaced by a pipe or device since it was listed.
    struct stat st;
    int fd = posix::openRegularAt(handle_, diskName.c_str(), st);
    if (fd < 0)
        return lastError();
    if (identity)
        *identity = identityOf(st);
    return File(fd, st.st_size);
}

void Folder::readTargetNames() {
    names_.reset(new TargetNames());
    // Every entry counts here, links and pipes too: a new file must not slip in beside one of
    // the same Windows name. Of several, the first one listed is the one a create meets. A
    // folder that cannot be read (or not to its end) has the names that were read.
    (void)forEachEntry(listingDescriptor(handle_), [this](const dirent& e, int) {
        if (!isDotName(e.d_name))
            names_->byKey.emplace(targetKey(e.d_name), TargetEntry{e.d_name, e.d_type});
    });
}

std::string Folder::targetName(const std::string& diskName) {
    if (!names_)
        readTargetNames();
    auto it = names_->byKey.find(targetKey(diskName));
    return it == names_->byKey.end() ? diskName : it->second.name;
}

Result<Folder> Folder::makeFolder(const std::string& diskName) {
    if (!names_)
        readTargetNames();
    std::string key = targetKey(diskName);
    std::string name = diskName;
    if (auto it = names_->byKey.find(key); it != names_->byKey.end()) {
        name = it->second.name;
    } else if (posix::sys::mkdirat(handle_, name.c_str(), 0777) == 0) {
        names_->byKey.emplace(std::move(key), TargetEntry{name, DT_DIR});
        int fd = openDirectoryAt(handle_, name.c_str());
        if (fd < 0)
            return lastError();
        // Made just now, so it holds nothing yet: its names need no listing.
        Folder made(fd);
        made.names_.reset(new TargetNames());
        return made;
    } else if (errno != EEXIST) {
        return lastError();
    }
    // There already: a folder is opened as it is, anything else (also a link) is refused.
    int fd = openDirectoryAt(handle_, name.c_str());
    if (fd < 0)
        return lastError();
    return Folder(fd);
}

Result<File> Folder::createFile(const std::string& diskName, const FileIdentity& source) {
    if (!names_)
        readTargetNames();
    const int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    std::string name = diskName;
    unsigned char type = DT_UNKNOWN;
    std::string key = targetKey(diskName);
    if (auto it = names_->byKey.find(key); it != names_->byKey.end()) {
        name = it->second.name;
        type = it->second.type;
    } else {
        int fd = posix::sys::openat(handle_, name.c_str(), flags | O_CREAT | O_EXCL, copyMode(source));
        if (fd >= 0) {
            names_->byKey.emplace(std::move(key), TargetEntry{name, DT_REG});
            return File(fd);
        }
        if (errno != EEXIST)
            return lastError();
    }
    // An existing entry. Anything but a plain file is looked at before it is opened: a
    // device must not even be opened for writing, a link is never written through.
    if (type != DT_REG) {
        struct stat st;
        if (::fstatat(handle_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return lastError();
        if (S_ISDIR(st.st_mode))
            return std::make_error_code(std::errc::is_a_directory);
        if (!S_ISREG(st.st_mode))
            return refused();
    }
    int fd = posix::sys::openat(handle_, name.c_str(), flags);
    if (fd < 0)
        return lastError();
    File file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return lastError();
    // Checked here, not left to open(2): root passes the permission bits.
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR) || identityOf(st) == source)
        return refused();
    uint32_t bits = posix::readDosAttrib(fd) & posix::kXattrBits;
    if (bits & (faHidden | faSysFile))
        return refused();
    // The replaced file gets the bits a new copy would: what the old file let others do must
    // not outlive its contents. A file of another owner keeps its bits unless they would show
    // the new contents to more people than the source does.
    mode_t mode = copyMode(source) & ~currentUmask();
    if ((st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0 && (st.st_mode & 0777 & ~mode) != 0)
        return lastError();
    if (::ftruncate(fd, 0) != 0)
        return lastError();
    // A replaced file starts again with normal attributes; failing that changes nothing.
    if (bits != 0)
        (void)::fremovexattr(fd, posix::kDosAttrib);
    return file;
}

FileIdentity Folder::identity() const {
    struct stat st;
    if (::fstat(handle_, &st) != 0)
        return {};
    return identityOf(st);
}

bool Folder::isWithin(const FileIdentity& ancestor) const {
    posix::UniqueFd fd(::dup(handle_));
    // Up through ".." to the root, whose parent is itself; a bound keeps an odd file system
    // from leading round in a circle.
    for (int depth = 0; depth < 4096 && fd.get() >= 0; ++depth) {
        struct stat st;
        if (::fstat(fd.get(), &st) != 0)
            break;
        if (identityOf(st) == ancestor)
            return true;
        posix::UniqueFd parent(::openat(fd.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat pst;
        if (parent.get() < 0 || ::fstat(parent.get(), &pst) != 0 || identityOf(pst) == identityOf(st))
            break;
        fd = std::move(parent);
    }
    return false;
}

} // namespace platform
