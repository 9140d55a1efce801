// The machine folder on Linux: its layout, drive links, and Windows <-> Linux path mapping.
#include "platform/posix/MachineFolder.h"

#include <dirent.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include "platform/CodePage.h"
#include "platform/WinPath.h"
#include "platform/posix/FolderNames.h"

namespace platform {
namespace {

std::string homeFolder() {
    if (const char* home = ::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool lexists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void makeFolders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);  // a failure shows at first use
}

// Creates only what is missing: a test may have laid out dosdevices/ with drives of its own.
bool ensureLayout(const std::string& folder) {
    makeFolders(folder + "/dosdevices");
    makeFolders(folder + "/drive_c/windows");
    const std::string dev = folder + "/dosdevices/";
    if (!lexists(dev + "c:"))
        (void)::symlink("../drive_c", (dev + "c:").c_str());
    if (!lexists(dev + "z:"))
        (void)::symlink("/", (dev + "z:").c_str());
    return lexists(dev + "c:") && lexists(dev + "z:") && exists(folder + "/drive_c/windows");
}

std::string joinPath(const std::string& base, const std::string& name) {
    if (!base.empty() && base.back() == '/')
        return base + name;
    return base + "/" + name;
}

std::string currentFolder() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

// Splits at "\" and "/", drops empty and "." components and lets ".." remove the one before.
void appendComponents(std::string_view path, std::vector<std::string>& comps) {
    size_t i = 0;
    while (i <= path.size()) {
        size_t end = path.find_first_of("\\/", i);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view comp = path.substr(i, end - i);
        if (comp == "..") {
            if (!comps.empty())
                comps.pop_back();
        } else if (!comp.empty() && comp != ".") {
            comps.emplace_back(comp);
        }
        i = end + 1;
    }
}

// Resolves comps[from...] below the existing folder `current`, each component under its exact
// name when that exists (for comps[from] only when `exactFirst`: the caller may know it does
// not), else the one that matches it without case. `chosen` collects the folders whose listing
// chose a name. When the whole folder part (all but the last component) is found and some of
// its names were chosen, the folder is remembered, so the next file of it resolves at once.
std::string resolveBelow(std::string current, const std::string& full, const std::vector<size_t>& ends,
                         const std::vector<std::string>& comps, size_t from, bool exactFirst,
                         std::vector<std::string> chosen) {
    for (size_t i = from; i < comps.size(); ++i) {
        if (i + 1 == comps.size() && i > from && !chosen.empty())
            posix::rememberResolved(full.substr(0, ends[i - 1]), {current, chosen});
        std::string exact = joinPath(current, comps[i]);
        if ((i > from || exactFirst) && exists(exact)) {
            current = std::move(exact);
            continue;
        }
        std::optional<std::string> match = posix::findWithoutCase(current, comps[i]);
        if (!match) {
            // Nothing of that name: it and everything below keep the names as given.
            for (size_t j = i; j < comps.size(); ++j)
                current = joinPath(current, comps[j]);
            break;
        }
        if (*match != comps[i])
            chosen.push_back(current);
        current = joinPath(current, *match);
    }
    return current;
}

// The path as it stands when it exists (one stat). Otherwise, when a folder of it was
// resolved without case before, the rest is resolved from there; else the deepest existing
// parent is found and the rest resolved from it, each missing component matched without case.
std::string resolve(const std::string& base, const std::vector<std::string>& comps) {
    std::string full = base;
    std::vector<size_t> ends;  // length of `full` after each component
    for (const std::string& c : comps) {
        full = joinPath(full, c);
        ends.push_back(full.size());
    }
    if (comps.empty() || exists(full))
        return full;
    for (size_t k = comps.size() - 1; k > 0; --k) {
        std::string given = full.substr(0, ends[k - 1]);
        std::optional<posix::ResolvedFolder> folder = posix::resolvedFolder(given);
        if (!folder)
            continue;
        std::string rest = folder->onDisk + full.substr(ends[k - 1]);
        if (exists(rest))
            return rest;
        if (!exists(folder->onDisk)) {
            // Renamed or removed since: resolved anew from the start.
            posix::forgetResolved(given);
            break;
        }
        return resolveBelow(folder->onDisk, full, ends, comps, k, true, std::move(folder->chosenIn));
    }
    size_t k = comps.size() - 1;  // components [0, k) exist under their exact names
    while (k > 0 && !exists(full.substr(0, ends[k - 1])))
        --k;
    std::string current = k == 0 ? base : full.substr(0, ends[k - 1]);
    return resolveBelow(current, full, ends, comps, k, false, {});
}

std::string realPath(const std::string& path) {
    std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), ::free);
    return real ? std::string(real.get()) : std::string();
}

// Real path of a path whose last components may not exist yet.
std::string realPathOfMaybeMissing(const std::string& absolute) {
    std::vector<std::string> comps;
    appendComponents(absolute, comps);
    for (size_t keep = comps.size() + 1; keep-- > 0;) {
        std::string prefix = "/";
        for (size_t i = 0; i < keep; ++i)
            prefix = joinPath(prefix, comps[i]);
        std::string real = realPath(prefix);
        if (real.empty())
            continue;
        for (size_t i = keep; i < comps.size(); ++i)
            real = joinPath(real, comps[i]);
        return real;
    }
    return absolute;
}

bool isUnder(const std::string& path, const std::string& folder) {
    if (folder == "/")
        return true;
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

std::string machineFolder() {
    std::string folder;
    if (const char* prefix = ::getenv("ORVANA_PREFIX"); prefix && *prefix)
        folder = prefix;
    else if (const char* xdg = ::getenv("XDG_DATA_HOME"); xdg && *xdg)
        folder = std::string(xdg) + "/orvana";
    else
        folder = homeFolder() + "/.local/share/orvana";

    // The layout is checked once per folder and process: path mapping calls this often.
    static std::mutex mutex;
    static std::set<std::string> laidOut;
    std::lock_guard<std::mutex> lock(mutex);
    if (!laidOut.count(folder) && ensureLayout(folder))
        laidOut.insert(folder);
    return folder;
}

std::vector<char> driveLetters() {
    std::vector<char> letters;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir((machineFolder() + "/dosdevices").c_str()),
                                            ::closedir);
    if (!dir)
        return letters;
    while (const dirent* e = ::readdir(dir.get())) {
        std::string_view name = e->d_name;
        char letter = winpath::driveOf(name);
        if (name.size() == 2 && letter)
            letters.push_back(letter);
    }
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    return letters;
}

std::optional<std::string> driveFolder(char letter) {
    letter = lowerChar(letter);
    if (letter < 'a' || letter > 'z')
        return std::nullopt;
    const std::string devices = machineFolder() + "/dosdevices";
    const std::string link = devices + "/" + letter + ":";
    char target[PATH_MAX];
    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n < 0) {
        // A plain folder in place of the link serves as well.
        struct stat st;
        if (::lstat(link.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return link;
        return std::nullopt;
    }
    std::string folder(target, static_cast<size_t>(n));
    if (folder.empty() || folder[0] != '/')
        folder = std::filesystem::path(devices + "/" + folder).lexically_normal().string();
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::error_code linkDrive(char letter, const std::string& target, std::string& previous) {
    const std::string devices = machineFolder() + "/dosdevices/";
    const std::string link = devices + lowerChar(letter) + ":";
    previous.clear();
    if (::symlink(target.c_str(), link.c_str()) == 0)
        return {};
    if (errno != EEXIST)
        return {errno, std::generic_category()};
    struct stat st;
    char old[PATH_MAX];
    const ssize_t n = ::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)
                          ? ::readlink(link.c_str(), old, sizeof old - 1)
                          : -1;
    if (n < 0)
        return std::make_error_code(std::errc::file_exists);
    if (std::string(old, static_cast<size_t>(n)) == target)
        return {};
    // The new link is made beside the old one under a name of this process and renamed over it.
    const std::string fresh = devices + "." + lowerChar(letter) + ":-" + std::to_string(::getpid());
    (void)::unlink(fresh.c_str());
    if (::symlink(target.c_str(), fresh.c_str()) != 0)
        return {errno, std::generic_category()};
    if (::rename(fresh.c_str(), link.c_str()) != 0) {
        const int error = errno;
        (void)::unlink(fresh.c_str());
        return {error, std::generic_category()};
    }
    previous.assign(old, static_cast<size_t>(n));
    return {};
}

std::optional<std::string> toLinuxPath(std::string_view winPath) {
    // A Windows path is a C string: it ends at its first NUL, whatever follows.
    winPath = winPath.substr(0, winPath.find('\0'));
    // An empty path names nothing: taken as relative, it would name the current folder.
    if (winPath.empty())
        return std::nullopt;
    if (std::string exact; isExactPath(winPath, &exact)) {
        // Like every other path, only one that a drive of the machine holds.
        std::string real = realPathOfMaybeMissing(exact);
        std::optional<std::string> folder = driveFolder(winpath::driveOf(toWindowsPath(real)));
        if (!folder || !isUnder(real, realPathOfMaybeMissing(*folder)))
            return std::nullopt;
        return real;
    }
    const std::string path = toUtf8(winPath);
    std::vector<std::string> comps;
    std::string base;
    if (char drive = winpath::driveOf(path)) {
        std::optional<std::string> folder = driveFolder(drive);
        if (!folder)
            return std::nullopt;
        base = *folder;
        appendComponents(std::string_view(path).substr(2), comps);
    } else if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
               (path[1] == '\\' || path[1] == '/')) {
        return std::nullopt;  // network names have no place on this machine
    } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        // The root of the current folder's drive.
        std::optional<std::string> folder =
            driveFolder(winpath::driveOf(toWindowsPath(currentFolder())));
        if (!folder)
            return std::nullopt;
        base = *folder;
        appendComponents(path, comps);
    } else {
        // Taken in the current folder as its drive sees it, so that ".." stops at that
        // drive's root, as on Windows, instead of climbing out of the drive's folder.
        // A current folder that no drive holds keeps the Linux folders above it.
        const std::string here = toWindowsPath(currentFolder());
        std::optional<std::string> hereMapped = toLinuxPath(here);  // "X:\..." maps without coming back here
        if (hereMapped && realPathOfMaybeMissing(*hereMapped) == realPathOfMaybeMissing(currentFolder()))
            return toLinuxPath(winpath::includeTrailingBackslash(here) + std::string(winPath));
        base.assign(1, '/');  // not = "/": a false -Wrestrict of GCC 12 at -O2
        appendComponents(currentFolder(), comps);
        appendComponents(path, comps);
    }
    return resolve(base, comps);
}

namespace {
constexpr std::string_view exactPrefix = "\\\\?\\";
} // namespace

std::string exactPath(const std::string& linuxPath) {
    return std::string(exactPrefix) + (linuxPath.rfind('/', 0) == 0 ? linuxPath : joinPath(currentFolder(), linuxPath));
}

bool isExactPath(std::string_view path, std::string* linuxPath) {
    if (path.size() <= exactPrefix.size() || path.substr(0, exactPrefix.size()) != exactPrefix ||
        path[exactPrefix.size()] != '/')
        return false;
    if (linuxPath)
        linuxPath->assign(path.substr(exactPrefix.size()));
    return true;
}

std::string shownPath(const std::string& path) {
    std::string linuxPath;
    return isExactPath(path, &linuxPath) ? toWindowsPath(linuxPath) : path;
}

std::string toWindowsPath(std::string_view linuxPath) {
    std::string absolute(linuxPath);
    if (absolute.empty() || absolute[0] != '/')
        absolute = joinPath(currentFolder(), absolute);
    const std::string real = realPathOfMaybeMissing(absolute);

    char best = 'z';
    std::string bestFolder = "/";
    for (char letter : driveLetters()) {
        std::optional<std::string> folder = driveFolder(letter);
        if (!folder)
            continue;
        std::string realFolder = realPath(*folder);
        if (realFolder.empty() || !isUnder(real, realFolder))
            continue;
        // Strictly longer: of two drives on one folder the first letter wins, z: keeps "/".
        if (realFolder.size() > bestFolder.size()) {
            best = letter;
            bestFolder = realFolder;
        }
    }
    std::string rest = bestFolder == "/" ? real.substr(1)
                                           : real.substr(std::min(real.size(), bestFolder.size() + 1));
    std::replace(rest.begin(), rest.end(), '/', '\\');
    std::string out;
    out += static_cast<char>(best - 'a' + 'A');
    out += ":\\";
    out += rest;
    return fromUtf8(out);
}

std::string windowsDirectory() {
    machineFolder();  // the folder must exist once a program asks for it
    return "C:\\WINDOWS\\";
}

std::string currentDirectory() {
    std::string folder = currentFolder();
    return folder.empty() ? folder : toWindowsPath(folder);
}

std::string machineIdentity() { return machineFolder(); }

std::string userPath(const std::string& windowsPath) {
    return toLinuxPath(windowsPath).value_or(toUtf8(windowsPath));
}

std::string programFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "";
    return winpath::includeTrailingBackslash(toWindowsPath(self.parent_path().string()));
}

} // namespace platform
