// Unpacking a CD image with libarchive. Every name is checked before anything is made, and
// everything is made relative to folders held open below a fresh folder, never through a
// path the image could bend: no entry can reach outside the folder shown to the user, and
// what the entries write is counted against what the image can hold and the disk can take.
#include "CdImage.h"

#include "CacheFolder.h"
#include "FolderTree.h"
#include "RecordNames.h"

#include <archive.h>
#include <archive_entry.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace orvcd {

namespace {

using Fd = platform::posix::UniqueFd;

// The signal that asked the unpacking to stop, or 0.
volatile sig_atomic_t stopSignal = 0;

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

// Where libarchive reads the image from: a held file or memory, with the furthest point
// read for the progress.
struct Source {
    int fd = -1;
    const unsigned char* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
    uint64_t furthest = 0;
    uint64_t shown = 0;
    std::vector<unsigned char> buffer = std::vector<unsigned char>(64 * 1024);
    const UnpackOptions* options = nullptr;

    bool readAt(uint64_t offset, void* out, size_t n) const {
        if (offset > size || n > size - offset)
            return false;
        if (n == 0)
            return true;
        if (data) {
            std::memcpy(out, data + offset, n);
            return true;
        }
        for (size_t done = 0; done < n;) {
            ssize_t got = ::pread(fd, static_cast<char*>(out) + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR && !stopSignal)
                continue;
            if (got <= 0)
                return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }

    void advanced() {
        furthest = std::max(furthest, position);
        if (options->progress && furthest >= shown + (1 << 20)) {
            shown = furthest;
            options->progress(furthest, size, Unpacking::Going);
        }
    }
};

la_ssize_t readBlock(archive* a, void* self, const void** block) {
    auto* source = static_cast<Source*>(self);
    if (stopSignal) {
        archive_set_error(a, EINTR, "stopped by signal %d", static_cast<int>(stopSignal));
        return -1;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(source->buffer.size(), source->size - source->position));
    if (source->data) {
        *block = source->data + source->position;
    } else {
        if (n > 0 && !source->readAt(source->position, source->buffer.data(), n)) {
            archive_set_error(a, errno ? errno : EIO, "the image cannot be read");
            return -1;
        }
        *block = source->buffer.data();
    }
    source->position += n;
    source->advanced();
    return static_cast<la_ssize_t>(n);
}

la_int64_t seekTo(archive*, void* self, la_int64_t offset, int whence) {
    auto* source = static_cast<Source*>(self);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(source->position)
                                                                      : static_cast<int64_t>(source->size);
    const int64_t to = base + offset;
    if (to < 0)
        return ARCHIVE_FATAL;
    source->position = std::min<uint64_t>(static_cast<uint64_t>(to), source->size);
    source->advanced();
    return static_cast<la_int64_t>(source->position);
}

la_int64_t skipOver(archive*, void* self, la_int64_t request) {
    auto* source = static_cast<Source*>(self);
    const uint64_t skip = std::min<uint64_t>(static_cast<uint64_t>(std::max<la_int64_t>(request, 0)),
                                             source->size - source->position);
    source->position += skip;
    source->advanced();
    return static_cast<la_int64_t>(skip);
}

// What the unpacking has written, against what the image can hold and the disk can take.
class Budget {
public:
    Budget(int folder, uint64_t imageSize, const UnpackOptions& options)
        : folder_(folder), imageSize_(imageSize), options_(options) {
        mostData_ = imageSize * kMostPerImageByte;
        free_ = freeSpace();
    }

    // Counts `data` bytes of file data and `disk` bytes taken on the disk; the error past a
    // bound, or when `claimed` more bytes of data would pass it.
    std::string add(uint64_t data, uint64_t disk, uint64_t claimed = 0) {
        data_ += data;
        disk_ += disk;
        if (data_ + claimed > mostData_)
            return "the image claims more data than it can hold (more than " + std::to_string(kMostPerImageByte) +
                   " times its size of " + megabytes(imageSize_) + "), so it is not unpacked";
        if (disk_ > checked_ + (16 << 20)) {
            // Others write to the disk meanwhile: the free space is asked again as it goes.
            free_ = std::min(free_, freeSpace() + disk_);
            checked_ = disk_;
        }
        if (disk_ + kFreeSpaceKept > free_)
            return "not enough free space for the image in the cache folder: " + megabytes(free_) +
                   " free, and " + megabytes(kFreeSpaceKept) + " stay free";
        return {};
    }

private:
    uint64_t freeSpace() const {
        if (options_.freeSpace)
            return options_.freeSpace(folder_);
        struct statvfs vfs {};
        if (::fstatvfs(folder_, &vfs) != 0)
            return UINT64_MAX / 2;  // unknown: writing finds out
        return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    }

    int folder_;
    uint64_t imageSize_;
    const UnpackOptions& options_;
    uint64_t mostData_ = 0, free_ = 0, data_ = 0, disk_ = 0, checked_ = 0;
};

// What a file or folder takes on the disk at the least: whole blocks.
uint64_t onDisk(uint64_t bytes) { return (bytes + 4095) / 4096 * 4096 + 4096; }

std::string entryPath(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8;
    const char* plain = archive_entry_pathname(entry);
    return plain ? plain : "";
}

// The parts of an entry's path, or an empty list with `error` set when a part cannot be the
// name of a file in one folder: empty, "." or "..".
std::vector<std::string> nameParts(const std::string& path, std::string& error) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            error = "the image holds a name that is empty, \".\" or \"..\": " + printableName(path);
            return {};
        }
        parts.push_back(std::move(part));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR && !stopSignal)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The reader's own message, which may quote a name of the image.
std::string readerError(archive* a) {
    const char* why = archive_error_string(a);
    return why ? printableName(why) : "unknown error";
}

std::string stopped() { return "stopped by signal " + std::to_string(static_cast<int>(stopSignal)); }

// Makes the file `name` in `folder`, new (a name the image holds twice is an error), and
// fills it from the archive's current entry, whose `declared` size the budget holds already.
std::string makeFile(archive* a, int folder, const std::string& name, mode_t mode, uint64_t declared, Budget& budget) {
    Fd out(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (out.get() < 0)
        return errno == EEXIST ? "the image holds the name " + printableName(name) + " twice in one folder"
                               : systemError("cannot make the file " + printableName(name));
    char buffer[64 * 1024];
    la_ssize_t n;
    uint64_t written = 0;
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) {
        written += static_cast<uint64_t>(n);
        const uint64_t beyond = written > declared ? std::min<uint64_t>(written - declared, static_cast<uint64_t>(n)) : 0;
        if (std::string e = budget.add(static_cast<uint64_t>(n), beyond); !e.empty())
            return e;
        if (!writeAll(out.get(), buffer, static_cast<size_t>(n)))
            return stopSignal ? stopped() : systemError("cannot write " + printableName(name));
    }
    if (stopSignal)
        return stopped();
    if (n < 0)
        return "the image cannot be read: " + readerError(a);
    return {};
}

// The folder of parts[0..count) as met so far, or -1: a folder's entries come after it.
int folderOf(FolderTree& tree, const std::vector<std::string>& parts, size_t count) {
    int folder = FolderTree::kRoot;
    for (size_t i = 0; i < count && folder >= 0; ++i)
        folder = tree.find(folder, parts[i]);
    return folder;
}

// The folders of the last few paths met. Entries of one folder mostly come together, so an
// entry 1,000 folders deep costs one comparison of its path, not a lookup per level.
class RecentFolders {
public:
    int find(FolderTree& tree, const std::string& path, const std::vector<std::string>& parts) {
        const std::string_view parent(path.data(), path.size() - parts.back().size() - (parts.size() > 1 ? 1 : 0));
        for (const auto& [known, folder] : recent_)
            if (known == parent)
                return folder;
        const int folder = folderOf(tree, parts, parts.size() - 1);
        add(std::string(parent), folder);
        return folder;
    }
    void add(const std::string& path, int folder) {
        if (folder < 0)
            return;
        if (recent_.size() >= 8)
            recent_.pop_back();
        recent_.emplace_front(path, folder);
    }

private:
    std::deque<std::pair<std::string, int>> recent_;
};

// Makes the second name of a file as a hard link to the first: it takes no space again.
std::string makeLink(FolderTree& tree, const std::vector<std::string>& parts, int folder, const char* link) {
    std::string error;
    std::vector<std::string> target = nameParts(link, error);
    if (!error.empty())
        return error;
    const int targetFolder = folderOf(tree, target, target.size() - 1);
    const int from = targetFolder >= 0 ? tree.open(targetFolder) : -1;
    Fd fromFd(from >= 0 ? ::dup(from) : -1);
    const int to = tree.open(folder);
    if (fromFd.get() < 0 || to < 0)
        return "the image holds a second name of a file it does not hold: " + printableName(link);
    if (::linkat(fromFd.get(), target.back().c_str(), to, parts.back().c_str(), 0) != 0)
        return errno == EEXIST ? "the image holds the name " + printableName(parts.back()) + " twice in one folder"
                               : systemError("cannot make the second name " + printableName(parts.back()));
    return {};
}

// Unpacks every entry into `tree`; the first error, or "".
std::string unpackEntries(archive* a, FolderTree& tree, Budget& budget, int& skipped) {
    archive_entry* entry = nullptr;
    bool rootSeen = false;
    RecentFolders recent;
    while (true) {
        const int status = archive_read_next_header(a, &entry);
        if (stopSignal)
            return stopped();
        if (status == ARCHIVE_EOF)
            return {};
        if (status < ARCHIVE_WARN) {
            return std::string(archive_format(a) == 0 ? "not an ISO 9660 CD image: " : "the image cannot be read: ") +
                   readerError(a);
        }
        const std::string path = entryPath(entry);
        const mode_t type = archive_entry_filetype(entry);
        if (path == "." && type == AE_IFDIR && !rootSeen) {
            rootSeen = true;  // the image's own root folder
            continue;
        }
        std::string error;
        std::vector<std::string> parts = nameParts(path, error);
        if (!error.empty())
            return error;
        const int folder = recent.find(tree, path, parts);
        if (folder < 0)
            return "the image holds a name with \"/\" in it: " + printableName(path);
        const int at = tree.open(folder);
        if (at < 0)
            return systemError("cannot open the folder of " + printableName(path));
        if (const char* link = archive_entry_hardlink_utf8(entry) ? archive_entry_hardlink_utf8(entry)
                                                                  : archive_entry_hardlink(entry)) {
            error = makeLink(tree, parts, folder, link);
        } else if (type == AE_IFDIR) {
            error = budget.add(0, onDisk(0));
            const int made = error.empty() ? tree.make(folder, parts.back()) : -1;
            if (error.empty() && made < 0)
                error = systemError("cannot make the folder " + printableName(path));
            recent.add(path, made);
        } else if (type == AE_IFREG) {
            const uint64_t size = archive_entry_size_is_set(entry) ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
            // The size a header claims is checked before a byte of it is written.
            error = budget.add(0, onDisk(size), size);
            // Programs keep their execute bits where the image has them (Rock Ridge).
            const mode_t mode = (archive_entry_perm(entry) & 0111) ? 0755 : 0644;
            if (error.empty())
                error = makeFile(a, at, parts.back(), mode, size, budget);
        } else {
            ++skipped;  // symbolic links, devices: a CD for Windows has none that matter
        }
        if (!error.empty())
            return error;
    }
}

// Unpacks the image of `source` into the held folder `root`; the first error, or "".
std::string unpackSource(Source& source, int root, const UnpackOptions& options, int& skipped) {
    source.options = &options;
    ImageRead read = [&source](uint64_t offset, void* out, size_t n) { return source.readAt(offset, out, n); };
    std::string error = checkRecordNames(read, source.size);
    if (error.empty()) {
        archive* a = archive_read_new();
        // ISO 9660 only, with no filters: anything else is not a CD image.
        archive_read_support_format_iso9660(a);
        archive_read_set_callback_data(a, &source);
        archive_read_set_read_callback(a, readBlock);
        archive_read_set_seek_callback(a, seekTo);
        archive_read_set_skip_callback(a, skipOver);
        if (archive_read_open1(a) != ARCHIVE_OK) {
            error = stopSignal ? stopped() : "not an ISO 9660 CD image: " + readerError(a);
        } else {
            FolderTree tree(root);
            Budget budget(root, source.size, options);
            error = unpackEntries(a, tree, budget, skipped);
        }
        archive_read_free(a);
    }
    if (options.progress)
        options.progress(error.empty() ? source.size : source.furthest, source.size,
                         error.empty() ? Unpacking::Done : Unpacking::Stopped);
    return error;
}

// Catches the signals that end a program from a terminal or a session while the image is
// unpacked, so that it stops and removes what it made; then ends the program by the same one.
class StopOnSignals {
public:
    StopOnSignals() {
        stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = [](int signal) { stopSignal = signal; };
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            ::sigaction(kSignals[i], nullptr, &old_[i]);
            // A signal the program was told to ignore (nohup) stays ignored.
            if (old_[i].sa_handler != SIG_IGN)
                ::sigaction(kSignals[i], &action, nullptr);
        }
    }
    ~StopOnSignals() {
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &old_[i], nullptr);
        if (const int signal = stopSignal) {
            stopSignal = 0;
            ::raise(signal);
        }
    }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction old_[std::size(kSignals)] {};
};

// A short name for the image's folder: its own name without the extension, in letters that
// need no quoting.
std::string folderStem(const std::string& image) {
    std::string stem = std::filesystem::path(image).stem().string();
    std::string out;
    for (char c : stem) {
        if (out.size() >= 40)
            break;
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    }
    return out.empty() ? "cd" : out;
}

uint64_t fnv1a(const std::string& text) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

} // namespace

bool isImageFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string imageCacheFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::string(cache) + "/orvana/cd";
    const char* home = std::getenv("HOME");
    if ((!home || !*home)) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    return home && *home ? std::string(home) + "/.cache/orvana/cd" : std::string();
}

std::string unpackImageData(const unsigned char* data, size_t size, int folder, const UnpackOptions& options) {
    Source source;
    source.data = data;
    source.size = size;
    int skipped = 0;
    return unpackSource(source, folder, options, skipped);
}

namespace {

// The name of an image's folder in the cache: the image's name and a hash of its path, size
// and time of change, so that a changed or another image never takes an older unpacking.
std::string unpackingName(const std::string& realImage, const struct stat& st) {
    char identity[64];
    std::snprintf(identity, sizeof identity, "%016llx",
                  static_cast<unsigned long long>(fnv1a(realImage + '\0' + std::to_string(st.st_size) + '\0' +
                                                        std::to_string(st.st_mtim.tv_sec) + '.' +
                                                        std::to_string(st.st_mtim.tv_nsec))));
    return folderStem(realImage) + "-" + identity;
}

} // namespace

ImageFolder unpackImage(const std::string& image, const std::string& cacheFolder, const UnpackOptions& options) {
    char real[PATH_MAX];
    // Non-blocking: a pipe put in the image's place meanwhile cannot hold the open.
    Fd imageFd(::realpath(image.c_str(), real) ? ::open(real, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1);
    struct stat st {};
    if (imageFd.get() < 0 || ::fstat(imageFd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {"", systemError("cannot read the image " + printableName(image))};
    std::string error;
    Fd cache = openCacheFolder(cacheFolder, error);
    if (cache.get() < 0)
        return {"", error};
    const std::string name = unpackingName(real, st);
    const std::string folder = cacheFolder + "/" + name;
    // An earlier unpacking is taken only when nobody else could have made or changed it.
    const auto takeExisting = [&](std::string& why) {
        struct stat fst {};
        if (::fstatat(cache.get(), name.c_str(), &fst, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        const std::string shown = "the CD folder " + printableName(folder);
        why = !S_ISDIR(fst.st_mode) ? shown + " is not a folder" : checkOwnFolder(shown, fst.st_uid, fst.st_mode);
        return true;
    };
    removeStaleUnpackings(cache.get());
    if (takeExisting(error))
        return error.empty() ? ImageFolder{folder, "", false} : ImageFolder{"", error};

    // The image goes into a fresh folder first; only a complete one gets the final name, so
    // an unpacking that failed or was stopped is never taken for the CD.
    std::string partial;
    Fd root = makeUnpackingFolder(cache.get(), partial, error);
    if (root.get() < 0)
        return {"", error};
    int skipped = 0;
    {
        StopOnSignals stop;
        Source source;
        source.fd = imageFd.get();
        source.size = static_cast<uint64_t>(st.st_size);
        error = unpackSource(source, root.get(), options, skipped);
        if (error.empty() && ::fchmod(root.get(), 0755) != 0)
            error = systemError("cannot open the CD folder to its user");
        if (error.empty() && ::renameat(cache.get(), partial.c_str(), cache.get(), name.c_str()) != 0) {
            // Another orvcd unpacked the same image meanwhile: its folder serves.
            // (takeExisting replaces the error with the reason it cannot, or with none.)
            error = systemError("cannot name the folder " + printableName(folder));
            (void)takeExisting(error);
        } else if (error.empty()) {
            partial.clear();
        }
        if (!partial.empty())
            (void)removeTree(cache.get(), partial);  // holds only what was made here; a rest goes next run
    }
    if (!error.empty())
        return {"", error};
    if (skipped > 0)
        std::fprintf(stderr, "orvcd: %d entries of the image that are neither files nor folders were left out\n",
                     skipped);
    return {folder, "", true};
}

} // namespace orvcd
