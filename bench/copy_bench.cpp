// Copy and scan speed of TXCopy against cp -r and du -sb on two generated sources: a tree of
// about 500 MiB, and one flat folder of 4000 small files (where creating the files dominates).
//
// Build and run (not part of ctest):
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench -j2 --target copy_bench
//   build-bench/bench/copy_bench [runs] [folder for the temporary tree]
// The tree lies in a fresh temporary folder (under $TMPDIR by default) and is removed at the
// end. The page cache is not dropped: the figures are for a warm cache.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "copyengine/XCopy.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int FileCount = 2000;
constexpr uint64_t MaxFileSize = 2 * 1024 * 1024;

// Folders nested up to four deep, some of them left empty.
std::vector<fs::path> makeFolders(const fs::path& root, std::mt19937_64& random) {
    std::vector<fs::path> folders{root};
    for (int i = 0; i < 160; ++i) {
        const fs::path& parent = folders[random() % folders.size()];
        if (std::distance(root.begin(), root.end()) + 4 < std::distance(parent.begin(), parent.end()))
            continue;
        folders.push_back(parent / ("folder" + std::to_string(i)));
        fs::create_directories(folders.back());
    }
    return folders;
}

// 4000 files of 0 to 16 KiB side by side, with mixed-case names as a CD may carry them.
constexpr int FlatFileCount = 4000;

uint64_t makeFlatFolder(const fs::path& folder) {
    std::mt19937_64 random(2024);
    fs::create_directories(folder);
    std::vector<char> bytes(16384);
    for (auto& b : bytes)
        b = static_cast<char>(random());
    uint64_t total = 0;
    for (int i = 0; i < FlatFileCount; ++i) {
        uint64_t size = random() % (bytes.size() + 1);
        std::ofstream(folder / ("Item" + std::to_string(i) + ".Dat"), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(size));
        total += size;
    }
    return total;
}

uint64_t makeTree(const fs::path& root) {
    std::mt19937_64 random(1998);
    std::vector<fs::path> folders = makeFolders(root, random);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<char> bytes(MaxFileSize);
    for (auto& b : bytes)
        b = static_cast<char>(random());
    uint64_t total = 0;
    // Sizes from 0 to 2 MiB, most of them small: a mean near 256 KiB.
    for (int i = 0; i < FileCount; ++i) {
        uint64_t size = static_cast<uint64_t>(MaxFileSize * std::pow(unit(random), 7.0));
        // Every tenth folder stays empty.
        size_t slot = random() % folders.size();
        if (slot % 10 == 9)
            slot = 0;
        std::ofstream(folders[slot] / ("file" + std::to_string(i) + ".dat"), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(size));
        total += size;
    }
    return total;
}

double seconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a tool with its argument vector, no shell, its output thrown away.
void runTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void linkDrive(const fs::path& machine, char letter, const fs::path& folder) {
    fs::create_directories(folder);
    fs::create_directories(machine / "dosdevices");
    fs::create_directory_symlink(folder, machine / "dosdevices" / (std::string(1, letter) + ":"));
}

// Scans and copies cd/<name> `runs` times against du -sb and cp -r; prints every run and the
// medians. False when the scan does not give the expected total.
bool measure(const fs::path& root, const std::string& name, uint64_t total, int runs) {
    const fs::path source = root / "cd" / name;
    const std::string winSource = "E:\\" + name + "\\";
    std::vector<double> txcopy, cp, scan, du;
    for (int run = 0; run < runs; ++run) {
        TXCopy copy(XCopyVariant::Viewer);
        int64_t blocks = 0;
        copy.OnZmenaSize = [&](TXCopy*, int64_t, int64_t) { ++blocks; };
        int64_t scanned = 0;
        scan.push_back(seconds([&] { scanned = copy.ScanSource(winSource); }));
        du.push_back(seconds([&] { runTool({"du", "-sb", source.string()}); }));
        if (scanned != static_cast<int64_t>(total)) {
            std::fprintf(stderr, "scan gave %lld, expected %llu\n", static_cast<long long>(scanned),
                         static_cast<unsigned long long>(total));
            return false;
        }
        // Dirty pages of the last copy are written out first, so neither copy pays for the
        // other's writeback; the two copies take turns in going first.
        auto ours = [&] {
            ::sync();
            txcopy.push_back(seconds([&] { copy.CopyTree(winSource, "C:\\txcopy"); }));
        };
        auto theirs = [&] {
            ::sync();
            cp.push_back(seconds([&] { runTool({"cp", "-r", source.string(), (root / "disk" / "cp").string()}); }));
        };
        if (run % 2 == 0) {
            ours();
            theirs();
        } else {
            theirs();
            ours();
        }
        fs::remove_all(root / "disk" / "txcopy");
        fs::remove_all(root / "disk" / "cp");
        ::sync();
        std::printf("%s run %d: TXCopy %.3f s (%lld blocks), cp -r %.3f s, ScanSource %.4f s, du -sb %.4f s\n",
                    name.c_str(), run + 1, txcopy.back(), static_cast<long long>(blocks), cp.back(),
                    scan.back(), du.back());
    }
    std::printf("%s median copy: TXCopy %.3f s, cp -r %.3f s, ratio %.2f (target <= 1.3)\n",
                name.c_str(), median(txcopy), median(cp), median(txcopy) / median(cp));
    std::printf("%s median scan: ScanSource %.4f s, du -sb %.4f s, ratio %.2f (target <= 1.5)\n",
                name.c_str(), median(scan), median(du), median(scan) / median(du));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    std::string pattern = (base / "copy-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::path root = pattern;
    // The benchmark's own machine folder: E: is the generated CD, C: the target disk.
    setenv("ORVANA_PREFIX", (root / "machine").c_str(), 1);
    linkDrive(root / "machine", 'e', root / "cd");
    linkDrive(root / "machine", 'c', root / "disk");

    uint64_t total = makeTree(root / "cd" / "tree");
    std::printf("tree: %d files, %.1f MiB, in %s\n", FileCount, total / 1048576.0, root.c_str());
    bool ok = measure(root, "tree", total, runs);
    uint64_t flatTotal = makeFlatFolder(root / "cd" / "flat");
    std::printf("flat folder: %d files, %.1f MiB\n", FlatFileCount, flatTotal / 1048576.0);
    ok = measure(root, "flat", flatTotal, runs) && ok;
    fs::remove_all(root);
    return ok ? 0 : 1;
}
