// Unpacking a CD image with libarchive. Every name is checked before anything is made, and
// everything is made relative to folders held open below a fresh folder, never through a
// path the image could bend: no entry can reach outside the folder shown to the user.
#include "CdImage.h"

#include "platform/posix/UniqueFd.h"

#include <archive.h>
#include <archive_entry.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvcd {

namespace {

using Fd = platform::posix::UniqueFd;

struct ArchiveReader {
    archive* a = archive_read_new();
    ~ArchiveReader() { archive_read_free(a); }
};

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// The parts of an entry's path, or an empty list with `error` set when a part cannot be the
// name of a file in one folder.
std::vector<std::string> nameParts(std::string path, std::string& error) {
    // Folders come as "name/"; the image's own root as "." or "./".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.starts_with("./"))
        path.erase(0, 2);
    std::vector<std::string> parts;
    if (path.empty() || path == ".")
        return parts;
    if (path.find('\0') != std::string::npos || path.front() == '/') {
        error = "the image holds a name that is no file name: " + path;
        return {};
    }
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            error = "the image holds a name that leads out of its folder: " + path;
            return {};
        }
        parts.push_back(part);
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

// Opens (making where missing) the folders of parts[0..count) below root; -1 with `error`.
Fd openFolder(int root, const std::vector<std::string>& parts, size_t count, std::string& error) {
    Fd folder(::dup(root));
    for (size_t i = 0; i < count && folder.get() >= 0; ++i) {
        if (::mkdirat(folder.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST) {
            error = systemError("cannot make the folder " + parts[i]);
            return Fd();
        }
        // A name already taken by a file is no folder: the open fails, nothing is followed.
        Fd next(::openat(folder.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            error = systemError("cannot open the folder " + parts[i]);
            return Fd();
        }
        folder = std::move(next);
    }
    return folder;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the file `parts` below root, new (a name the image holds twice is an error), and
// fills it from the archive's current entry or, for a second name of a file, from the file
// already made under `sameAs`.
std::string makeFile(int root, archive* a, const std::vector<std::string>& parts, mode_t mode,
                     const std::vector<std::string>* sameAs) {
    std::string error;
    Fd folder = openFolder(root, parts, parts.size() - 1, error);
    if (folder.get() < 0)
        return error;
    Fd out(::openat(folder.get(), parts.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (out.get() < 0)
        return errno == EEXIST ? "the image holds the name " + parts.back() + " twice in one folder"
                               : systemError("cannot make the file " + parts.back());
    char buffer[64 * 1024];
    if (sameAs) {
        Fd sourceFolder = openFolder(root, *sameAs, sameAs->size() - 1, error);
        if (sourceFolder.get() < 0)
            return error;
        Fd in(::openat(sourceFolder.get(), sameAs->back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (in.get() < 0)
            return systemError("cannot read " + sameAs->back());
        ssize_t n;
        while ((n = ::read(in.get(), buffer, sizeof buffer)) > 0)
            if (!writeAll(out.get(), buffer, static_cast<size_t>(n)))
                return systemError("cannot write " + parts.back());
        return n < 0 ? systemError("cannot read " + sameAs->back()) : std::string();
    }
    la_ssize_t n;
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
        if (!writeAll(out.get(), buffer, static_cast<size_t>(n)))
            return systemError("cannot write " + parts.back());
    if (n < 0)
        return std::string("the image cannot be read: ") + archive_error_string(a);
    return {};
}

std::string entryPath(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8;
    const char* plain = archive_entry_pathname(entry);
    return plain ? plain : "";
}

// Unpacks every entry into the folder `root`; the first error, or "".
std::string unpackInto(const std::string& image, int root, int& skipped) {
    ArchiveReader reader;
    archive* a = reader.a;
    // ISO 9660 only, with no filters: anything else is not a CD image.
    archive_read_support_format_iso9660(a);
    if (archive_read_open_filename(a, image.c_str(), 64 * 1024) != ARCHIVE_OK)
        return std::string("not an ISO 9660 CD image: ") + archive_error_string(a);
    archive_entry* entry = nullptr;
    // The folders met so far, as their paths. A folder's entries are known only once the
    // folder itself has been read, so an entry whose folder did not come first has a "/"
    // inside a name of its own.
    std::set<std::string> folders = {""};
    while (true) {
        int status = archive_read_next_header(a, &entry);
        if (status == ARCHIVE_EOF)
            return {};
        if (status < ARCHIVE_WARN) {
            const char* why = archive_error_string(a);
            return std::string(archive_format(a) == 0 ? "not an ISO 9660 CD image: " : "the image cannot be read: ") +
                   (why ? why : "unknown error");
        }
        std::string error;
        std::vector<std::string> parts = nameParts(entryPath(entry), error);
        if (!error.empty())
            return error;
        if (parts.empty())
            continue;  // the image's root folder
        std::string parent;
        for (size_t i = 0; i + 1 < parts.size(); ++i)
            parent += (i ? "/" : "") + parts[i];
        if (!folders.count(parent))
            return "the image holds a name with \"/\" in it: " + entryPath(entry);
        const mode_t type = archive_entry_filetype(entry);
        if (const char* link = archive_entry_hardlink_utf8(entry) ? archive_entry_hardlink_utf8(entry)
                                                                  : archive_entry_hardlink(entry)) {
            std::vector<std::string> target = nameParts(link, error);
            if (!error.empty() || target.empty())
                return error.empty() ? "the image holds a file without a name" : error;
            if (std::string e = makeFile(root, a, parts, 0644, &target); !e.empty())
                return e;
        } else if (type == AE_IFDIR) {
            Fd folder = openFolder(root, parts, parts.size(), error);
            if (folder.get() < 0)
                return error;
            folders.insert(parent + (parent.empty() ? "" : "/") + parts.back());
        } else if (type == AE_IFREG) {
            // Programs keep their execute bits where the image has them (Rock Ridge).
            const mode_t mode = (archive_entry_perm(entry) & 0111) ? 0755 : 0644;
            if (std::string e = makeFile(root, a, parts, mode, nullptr); !e.empty())
                return e;
        } else {
            ++skipped;  // links, devices: a CD for Windows has none that matter
        }
    }
}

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

// Makes the folder and its missing parents, new ones for the user alone.
bool makeFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error && std::filesystem::is_directory(path, error);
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

ImageFolder unpackImage(const std::string& image, const std::string& cacheFolder) {
    char real[PATH_MAX];
    struct stat st {};
    if (!::realpath(image.c_str(), real) || ::stat(real, &st) != 0 || !S_ISREG(st.st_mode))
        return {"", systemError("cannot read the image " + image)};
    if (cacheFolder.empty())
        return {"", "no cache folder to unpack the image into (set HOME or XDG_CACHE_HOME)"};
    char identity[64];
    std::snprintf(identity, sizeof identity, "%016llx",
                  static_cast<unsigned long long>(fnv1a(std::string(real) + '\0' + std::to_string(st.st_size) + '\0' +
                                                        std::to_string(st.st_mtim.tv_sec) + '.' +
                                                        std::to_string(st.st_mtim.tv_nsec))));
    const std::string folder = cacheFolder + "/" + folderStem(real) + "-" + identity;
    struct stat fst {};
    if (::lstat(folder.c_str(), &fst) == 0 && S_ISDIR(fst.st_mode))
        return {folder, "", false};
    if (!makeFolders(cacheFolder))
        return {"", systemError("cannot make the cache folder " + cacheFolder)};

    // The image goes into a fresh folder first; only a complete one gets the final name, so
    // an unpacking that failed or was stopped is never taken for the CD.
    std::string partial = cacheFolder + "/.unpacking-XXXXXX";
    if (!::mkdtemp(partial.data()))
        return {"", systemError("cannot make a folder in " + cacheFolder)};
    std::string error;
    int skipped = 0;
    {
        Fd root(::open(partial.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        error = root.get() < 0 ? systemError("cannot open " + partial) : unpackInto(real, root.get(), skipped);
    }
    if (error.empty()) {
        ::chmod(partial.c_str(), 0755);
        if (::rename(partial.c_str(), folder.c_str()) != 0) {
            // Another orvcd unpacked the same image meanwhile: its folder serves.
            if (::lstat(folder.c_str(), &fst) != 0 || !S_ISDIR(fst.st_mode))
                error = systemError("cannot name the folder " + folder);
        } else {
            partial.clear();
        }
    }
    if (!partial.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(partial, ignored);  // holds only what was made here
    }
    if (!error.empty())
        return {"", error};
    if (skipped > 0)
        std::fprintf(stderr, "orvcd: %d entries of the image that are neither files nor folders were left out\n",
                     skipped);
    return {folder, "", true};
}

} // namespace orvcd
