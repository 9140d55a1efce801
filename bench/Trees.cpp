// Generated trees, the bare copy loop and the tree measure of the benchmark.
#include "Trees.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace bench {
namespace {

constexpr int LargeFileCount = 2000;
constexpr uint64_t LargeMaxSize = 2 * 1024 * 1024;
constexpr int SmallFolderCount = 40;
constexpr int SmallFilesPerFolder = 500;
constexpr int64_t Block = 8192;

std::vector<char> randomBytes(size_t size, std::mt19937_64& random) {
    std::vector<char> bytes(size);
    for (auto& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

void writeFile(const fs::path& path, const std::vector<char>& bytes, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(size));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

[[noreturn]] void fail(const std::string& what, const fs::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

void copyFile(int fromDir, int toDir, const char* name, const fs::path& shown) {
    Fd in(::openat(fromDir, name, O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        fail("open", shown);
    Fd out(::openat(toDir, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.fd < 0)
        fail("create", shown);
    for (;;) {
        ssize_t n = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, Block, 0);
        if (n < 0)
            fail("copy", shown);
        if (n < Block)
            break;
    }
}

void copyFolder(int fromDir, int toDir, const fs::path& shown) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(::dup(fromDir)), ::closedir);
    if (!dir)
        fail("list", shown);
    while (const dirent* e = ::readdir(dir.get())) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fromDir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                fail("stat", shown / name);
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_REG) {
            copyFile(fromDir, toDir, name.c_str(), shown / name);
        } else if (type == DT_DIR) {
            if (::mkdirat(toDir, name.c_str(), 0777) != 0)
                fail("mkdir", shown / name);
            Fd from(::openat(fromDir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            Fd to(::openat(toDir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (from.fd < 0 || to.fd < 0)
                fail("open folder", shown / name);
            copyFolder(from.fd, to.fd, shown / name);
        }
    }
}

} // namespace

TreeSize makeLargeTree(const fs::path& root) {
    std::mt19937_64 random(1998);
    std::vector<fs::path> folders{root};
    fs::create_directories(root);
    for (int i = 0; i < 160; ++i) {
        const fs::path& parent = folders[random() % folders.size()];
        if (std::distance(root.begin(), root.end()) + 4 < std::distance(parent.begin(), parent.end()))
            continue;
        folders.push_back(parent / ("folder" + std::to_string(i)));
        fs::create_directories(folders.back());
    }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<char> bytes = randomBytes(LargeMaxSize, random);
    TreeSize made;
    for (int i = 0; i < LargeFileCount; ++i) {
        // A mean near 256 KiB.
        auto size = static_cast<size_t>(LargeMaxSize * std::pow(unit(random), 7.0));
        size_t slot = random() % folders.size();
        if (slot % 10 == 9)
            slot = 0;  // every tenth folder stays empty
        writeFile(folders[slot] / ("file" + std::to_string(i) + ".dat"), bytes, size);
        ++made.files;
        made.bytes += static_cast<int64_t>(size);
    }
    return made;
}

TreeSize makeSmallTree(const fs::path& root) {
    std::mt19937_64 random(2024);
    std::vector<char> bytes = randomBytes(Block, random);
    TreeSize made;
    for (int f = 0; f < SmallFolderCount; ++f) {
        fs::path folder = root / ("part" + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < SmallFilesPerFolder; ++i) {
            size_t size = 1024 + random() % (Block - 1024 + 1);
            writeFile(folder / ("item" + std::to_string(i) + ".dat"), bytes, size);
            ++made.files;
            made.bytes += static_cast<int64_t>(size);
        }
    }
    return made;
}

TreeSize measureTree(const fs::path& root) {
    TreeSize size;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) {
            ++size.files;
            size.bytes += static_cast<int64_t>(e.file_size());
        }
    }
    return size;
}

void dropCachedPages(const fs::path& root) {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        Fd file(::open(e.path().c_str(), O_RDONLY | O_CLOEXEC));
        if (file.fd >= 0)
            (void)::posix_fadvise(file.fd, 0, 0, POSIX_FADV_DONTNEED);
    }
}

void bareCopy(const fs::path& from, const fs::path& to) {
    if (::mkdir(to.c_str(), 0777) != 0)
        fail("mkdir", to);
    Fd in(::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Fd out(::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (in.fd < 0 || out.fd < 0)
        fail("open folder", from);
    copyFolder(in.fd, out.fd, from);
}

} // namespace bench
