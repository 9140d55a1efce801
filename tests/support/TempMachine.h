// A temporary machine folder for one test: ORVANA_PREFIX points at it while the object lives,
// and the folder is removed afterwards. Tests never touch the user's machine folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace testsupport {

class TempMachine {
public:
    TempMachine() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvana-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        root_ = made ? made : pattern;
        if (const char* old = std::getenv("ORVANA_PREFIX")) {
            hadOld_ = true;
            old_ = old;
        }
        ::setenv("ORVANA_PREFIX", (root_ / "machine").c_str(), 1);
    }
    ~TempMachine() {
        if (hadOld_)
            ::setenv("ORVANA_PREFIX", old_.c_str(), 1);
        else
            ::unsetenv("ORVANA_PREFIX");
        if (ownRuntime_) {
            if (hadOldRuntime_)
                ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
            else
                ::unsetenv("XDG_RUNTIME_DIR");
        }
        std::error_code ec;
        // Files a test made read-only must not stop the clean-up.
        for (auto& e : std::filesystem::recursive_directory_iterator(root_, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root_, ec);
    }
    TempMachine(const TempMachine&) = delete;
    TempMachine& operator=(const TempMachine&) = delete;

    // The folder that holds the machine folder and whatever else the test lays out.
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path machine() const { return root_ / "machine"; }

    // Points XDG_RUNTIME_DIR at a folder of the test's own while the object lives, so that
    // windows and atoms of the test never meet those of a running viewer.
    void useOwnRuntimeFolder() {
        if (!ownRuntime_) {
            const char* old = std::getenv("XDG_RUNTIME_DIR");
            hadOldRuntime_ = old != nullptr;
            oldRuntime_ = old ? old : "";
            ownRuntime_ = true;
        }
        auto run = root_ / "run";
        std::filesystem::create_directories(run);
        std::filesystem::permissions(run, std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    }

    // Makes a folder outside the machine folder and links it as a drive, e.g. addDrive('e').
    std::filesystem::path addDrive(char letter) {
        auto folder = root_ / (std::string("drive_") + letter);
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(machine() / "dosdevices");
        std::error_code ec;
        std::filesystem::create_directory_symlink(folder, machine() / "dosdevices" / (std::string(1, letter) + ":"), ec);
        return folder;
    }

    static void writeFile(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path root_;
    bool hadOld_ = false;
    std::string old_;
    bool ownRuntime_ = false;
    bool hadOldRuntime_ = false;
    std::string oldRuntime_;
};

// The bytes of a file; "" when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace testsupport
