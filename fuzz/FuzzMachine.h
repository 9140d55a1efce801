// A machine folder of the fuzz run's own, made once per process under TMPDIR (which
// scripts/fuzz.sh removes; libFuzzer may end the process without running exit handlers):
// every drive lies inside it, so nothing a fuzz input names can reach the real file system
// or start a program that exists.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzsupport {

class FuzzMachine {
public:
    static FuzzMachine& get() {
        static FuzzMachine machine;
        return machine;
    }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path machine() const { return root_ / "machine"; }
    // A drive folder inside the run's folder, linked as `letter`:.
    std::filesystem::path drive(char letter) {
        auto folder = root_ / (std::string("drive_") + letter);
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::filesystem::create_directories(machine() / "dosdevices", ec);
        auto link = machine() / "dosdevices" / (std::string(1, letter) + ":");
        std::filesystem::remove(link, ec);
        std::filesystem::create_directory_symlink(folder, link, ec);
        return folder;
    }

private:
    FuzzMachine() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvana-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
        std::error_code ec;
        std::filesystem::create_directories(root_ / "run", ec);
        std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all, ec);
        ::setenv("ORVANA_PREFIX", machine().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        // Nothing is started: no wine on the path, documents open with a program that does nothing.
        ::setenv("PATH", "", 1);
        ::setenv("ORVANA_OPEN", "/bin/true", 1);
        std::filesystem::create_directories(machine() / "drive_c" / "windows", ec);
        // Drive z: is the whole file system on a fresh machine; here it is an empty folder.
        drive('z');
        drive('c');
        std::filesystem::remove(machine() / "dosdevices" / "c:", ec);
        std::filesystem::create_directory_symlink("../drive_c", machine() / "dosdevices" / "c:", ec);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(get().root_, ignored);
        });
    }
    std::filesystem::path root_;
};

} // namespace fuzzsupport
