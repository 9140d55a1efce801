// Two temporary folders for one test of the copy, a source side and a target side, known by
// Windows paths on every build; both are removed with all they hold afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace testsupport {

class TempDrives {
public:
    TempDrives();
    ~TempDrives();
    TempDrives(const TempDrives&) = delete;
    TempDrives& operator=(const TempDrives&) = delete;

    // The Windows paths of the two sides, ending in "\": drives E: and C: of a temporary
    // machine folder on Linux, two folders in the user's temporary folder on Windows.
    const std::string& source() const { return source_; }
    const std::string& target() const { return target_; }

    // Where a Windows path below either side lies, for the test's own checks of the files.
    std::filesystem::path native(std::string_view winPath) const;

    // Writes a file, making the folders it lies in.
    void write(std::string_view winPath, const std::string& bytes) const {
        std::filesystem::path path = native(winPath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The bytes of a file; "" when it cannot be read.
    std::string read(std::string_view winPath) const {
        std::ifstream in(native(winPath), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    struct Folders;
    std::unique_ptr<Folders> folders_;
    std::string source_, target_;
};

} // namespace testsupport
