// Windows paths: the pure path rules, the command-line split, and the mapping of a Windows
// path to a Linux one, which never leads outside the machine's drives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzMachine.h"
#include "platform/Machine.h"
#include "platform/posix/MachineFolder.h"
#include "platform/WinPath.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto& machine = fuzzsupport::FuzzMachine::get();
    std::filesystem::create_directories(machine.drive('e') / "Items" / "Demo");
    std::filesystem::create_directories(machine.machine() / "drive_c" / "windows" / "system");
    // A relative path is taken in the current folder, which must be a drive's too.
    std::filesystem::current_path(machine.machine() / "drive_c" / "windows");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view path(reinterpret_cast<const char*>(data), size);
    using namespace platform::winpath;
    std::string ext = extractFileExt(path), name = extractFileName(path), folder = extractFilePath(path);
    if (folder.size() + name.size() != path.size() || ext.size() > name.size() || hasFileExtension(path) == ext.empty())
        std::abort();
    std::string withSlash = includeTrailingBackslash(path);
    if (withSlash.empty() || withSlash.back() != '\\')
        std::abort();
    (void)excludeTrailingBackslash(path);
    (void)driveOf(path);
    std::string root = normaliseRoot(path);
    if (root.empty() || root.front() != '\\' || root.back() != '\\')
        std::abort();
    (void)splitCommandLine(path);

    const std::string base = fuzzsupport::FuzzMachine::get().root().string() + "/";
    if (auto mapped = platform::toLinuxPath(path)) {
        if (mapped->compare(0, base.size(), base) != 0)
            std::abort();  // a path outside the machine's drives
        (void)platform::toWindowsPath(*mapped);
    }
    return 0;
}
