// An open folder for tree walks: its entries are listed, opened and created relative to it,
// so no entry name can ever become a path and a folder link is never followed by a walk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "File.h"
#include "Files.h"
#include "NativeHandle.h"
#include "Result.h"

namespace platform {

// What a listing of a folder is for. Either way only what a Windows listing could show is
// listed: regular files and folders. Dangling links, pipes, sockets and devices are left out.
enum class Listing {
    // A walk: no "." and "..", a link to a regular file counts as that file, a link to a
    // folder is left out (no loops, nothing outside the tree).
    Walk,
    // What a listing of folder + "*.*" gives: "." and ".." where the system has them, a link
    // counts as what it leads to, and each entry has its attributes.
    Path,
};

// The key under which two entries count as the same Windows name: folded letter case of
// code page 1250, the "?" of unrepresentable letters included.
std::string windowsNameKey(std::string_view diskName);

class Folder {
public:
    // Opens the folder of a Windows path; links on the way there are followed.
    static Result<Folder> open(std::string_view winPath);
    // Opens the folder that holds the entry a Windows path names, and gives the entry's disk
    // name; the entry itself need not exist.
    static Result<Folder> openHolding(std::string_view winPath, std::string& diskName);

    // The disk name for the copy of an entry that `windowsName` names and that is stored as
    // `diskName` (the same name in another letter case): the spelling asked for, as Windows
    // would create it, unless that spelling cannot give the stored name back.
    static std::string copyName(std::string_view windowsName, const std::string& diskName);

    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    // The entries of this folder as a walk lists them, in the order the system yields them.
    // `between`, when given, is called after every entry the system yields: a folder of
    // hundreds of thousands of files takes a good part of a second, and the caller's window
    // is to stay alive meanwhile. What it throws ends the listing.
    std::error_code list(std::vector<FolderEntry>& entries, bool withSizes,
                         const std::function<void()>& between = {}) const;
    // A sub-folder by its disk name; a link, or anything else but a folder, is refused.
    Result<Folder> openFolder(const std::string& diskName) const;
    // A regular file by its disk name (a link to one is followed), opened for reading only and
    // without ever waiting: a pipe, socket or device is refused.
    // The file's identity is given back for a later createFile.
    Result<File> openFile(const std::string& diskName, FileIdentity* identity = nullptr) const;

    // Target side. The entry of this folder that has the same Windows name as diskName (any
    // letter case), or diskName itself when there is none yet.
    std::string targetName(const std::string& diskName);
    // Opens or creates the sub-folder of that Windows name, never through a link.
    Result<Folder> makeFolder(const std::string& diskName);
    // Creates a new plain file of that Windows name, replacing one that is there unless it is
    // read-only, or hidden or system by its attributes (a dot name does not count), a link or
    // a folder, or the very file `source` (a copy onto itself would empty it).
    Result<File> createFile(const std::string& diskName, const FileIdentity& source);

    FileIdentity identity() const;
    // Whether this folder is `ancestor` or lies anywhere below it on its file system path.
    bool isWithin(const FileIdentity& ancestor) const;

private:
    explicit Folder(NativeHandle handle);
    void readTargetNames();

    NativeHandle handle_ = NoHandle;
    // What each system keeps beside the handle, defined (and let go) by its half: on Linux,
    // for the target side only, Windows name key -> name on disk, read once on first use; on
    // Windows the folder's path.
    struct TargetNames;
    struct DropNames {
        void operator()(TargetNames* names) const;
    };
    std::unique_ptr<TargetNames, DropNames> names_;
};

} // namespace platform
