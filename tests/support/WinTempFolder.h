// A temporary folder for one test of the Windows build, in the user's temporary folder; it is
// removed with everything in it afterwards, read-only files included.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace testsupport {

class WinTempFolder {
public:
    WinTempFolder() {
        char base[MAX_PATH];
        DWORD n = ::GetTempPathA(MAX_PATH, base);
        std::string parent = n ? std::string(base, n) : std::string("C:\\");
        for (unsigned i = ::GetTickCount();; ++i) {
            path_ = parent + "orvana-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(i);
            if (::CreateDirectoryA(path_.c_str(), nullptr) || ::GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
    }
    ~WinTempFolder() {
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
            ::SetFileAttributesA(e.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(path_, ec);
    }
    WinTempFolder(const WinTempFolder&) = delete;
    WinTempFolder& operator=(const WinTempFolder&) = delete;

    // The folder's Windows path with its trailing "\".
    std::string path() const { return path_ + "\\"; }

    static void writeFile(const std::string& winPath, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(winPath).parent_path());
        std::ofstream(winPath, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::string& winPath) {
        std::ifstream in(winPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};

} // namespace testsupport
