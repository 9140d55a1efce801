// Cost in depth: chains of folders 1,000 and 3,000 deep (each folder holding one small file
// and the next folder), deeper than a path may be long. Prints every run, then the ratios of
// medians with their targets:
//   ScanSource (as a process of its own, copy_child) / du -sb at 3,000 levels;
//   the growth from 1,000 to 3,000 levels of the scan's time against du's;
//   the scan's and the copy's peak memory at 3,000 levels against 1,000 (flat in depth);
//   the copy's time per level at 3,000 levels against 1,000 (cp -r cannot copy such paths).
// The page cache is warm; the order of the works is shuffled for every run. Every copy is
// checked to hold every folder and byte, then removed.
// Usage: depth_bench [runs] [folder]  (scripts/bench.sh builds it and runs it; BENCH_CHILD
// names another copy_child to measure).
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "RunTool.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* folderName = "slozka";

// The folder of the chain of one depth, below the CD.
std::string chainName(int depth) { return std::string("d").append(std::to_string(depth)); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// A chain `depth` folders deep below `base`, built relative to each parent.
void makeChain(const fs::path& base, int depth) {
    fs::create_directories(base);
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
    std::string bytes(100, 'x');
    for (int level = 1; level <= depth; ++level) {
        int file = ::openat(fd, "soubor.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || ::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("cannot write the chain");
        ::close(file);
        ::mkdirat(fd, folderName, 0755);
        int next = ::openat(fd, folderName, O_RDONLY | O_DIRECTORY);
        ::close(fd);
        if (next < 0)
            throw std::runtime_error("cannot make the chain");
        fd = next;
    }
    ::close(fd);
}

// Folders and bytes of a chain, walked relative to each parent; one descriptor at a time.
std::pair<int, int64_t> measureChain(const fs::path& base) {
    int folders = 0;
    int64_t bytes = 0;
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
    while (fd >= 0) {
        struct stat st;
        if (::fstatat(fd, "soubor.txt", &st, 0) == 0)
            bytes += st.st_size;
        int next = ::openat(fd, folderName, O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        folders += fd >= 0;
    }
    return {folders, bytes};
}

// Removes a chain from its top, one level at a time, so no path ever gets long.
void removeChain(const fs::path& base) {
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
    while (fd >= 0) {
        int sub = ::openat(fd, folderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub < 0)
            break;
        ::unlinkat(sub, "soubor.txt", 0);
        bool deeper = ::renameat(sub, folderName, fd, "dalsi") == 0;
        ::close(sub);
        ::unlinkat(fd, folderName, AT_REMOVEDIR);
        if (!deeper || ::renameat(fd, "dalsi", fd, folderName) != 0)
            break;
    }
    if (fd >= 0)
        ::close(fd);
    ::unlinkat(AT_FDCWD, (base / "soubor.txt").c_str(), 0);
    std::error_code ec;
    fs::remove(base, ec);
}

using Run = bench::ToolRun;

// Runs a program quietly; a failure ends the benchmark.
Run runTool(std::vector<std::string> args) {
    Run run = bench::runTool(args, true);
    if (!run.ok)
        throw std::runtime_error(args[0] + " " + args[1] + " failed");
    return run;
}

std::string childPath() {
    if (const char* child = std::getenv("BENCH_CHILD"))
        return child;
    std::error_code ec;
    return (fs::read_symlink("/proc/self/exe", ec).parent_path() / "copy_child").string();
}

bool report(const char* what, double value, double target) {
    bool met = value <= target;
    std::printf("  %-66s %6.2f  (target <= %.2f)%s\n", what, value, target, met ? "" : "  MISSED");
    return met;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    std::string pattern = (base / "depth-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    bool met = true;
    try {
        setenv("ORVANA_PREFIX", (root / "machine").c_str(), 1);
        for (auto [letter, folder] : {std::pair{'e', root / "cd"}, std::pair{'c', root / "disk"}}) {
            fs::create_directories(folder);
            fs::create_directories(root / "machine" / "dosdevices");
            fs::create_directory_symlink(folder, root / "machine" / "dosdevices" / (std::string(1, letter) + ":"));
        }
        const int depths[] = {1000, 3000};
        for (int depth : depths)
            makeChain(root / "cd" / chainName(depth), depth);
        const std::string child = childPath();
        std::printf("copy_child: %s\n", child.c_str());

        struct Work {
            std::string name;
            std::function<Run()> run;
            int depth = 0;  // of the chain a copy must hold; 0 for a scan
            fs::path target;
        };
        std::vector<Work> works;
        for (int depth : depths) {
            std::string d = std::to_string(depth);
            std::string src = "E:\\d" + d + "\\";
            works.push_back({"scan " + d, [=] { return runTool({child, "--scan", src}); }, 0, {}});
            works.push_back({"du " + d, [=] { return runTool({"du", "-sb", (root / "cd" / ("d" + d)).string()}); }, 0, {}});
            works.push_back({"copy " + d, [=] { return runTool({child, "--copy", src, "C:\\copy" + d}); }, depth,
                             root / "disk" / ("copy" + d)});
        }
        std::map<std::string, std::vector<double>> wall, peak;
        std::mt19937 random(2026);
        std::vector<size_t> order(works.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        for (int run = 0; run < runs; ++run) {
            std::printf("run %d:", run + 1);
            std::shuffle(order.begin(), order.end(), random);
            for (size_t i : order) {
                Work& work = works[i];
                Run r = work.run();
                wall[work.name].push_back(r.wall);
                peak[work.name].push_back(r.peakKiB);
                std::printf(" %s %.3f s %.0f KiB;", work.name.c_str(), r.wall, r.peakKiB);
                if (work.depth) {
                    auto [folders, bytes] = measureChain(work.target);
                    if (folders != work.depth || bytes != 100LL * work.depth)
                        throw std::runtime_error(work.name + " holds " + std::to_string(folders) + " folders, " +
                                                 std::to_string(bytes) + " bytes");
                    removeChain(work.target);
                }
            }
            std::printf("\n");
        }
        auto m = [&](const std::string& name) { return median(wall.at(name)); };
        auto p = [&](const std::string& name) { return median(peak.at(name)); };
        std::printf("ratios of medians over %d runs (scan 3000 %.3f s, du 3000 %.3f s, scan 1000 %.3f s, "
                    "du 1000 %.3f s):\n", runs, m("scan 3000"), m("du 3000"), m("scan 1000"), m("du 1000"));
        met &= report("3000 levels: ScanSource process / du -sb", m("scan 3000") / m("du 3000"), 1.5);
        met &= report("1000 -> 3000 levels: growth of the scan / growth of du",
                      (m("scan 3000") / m("scan 1000")) / (m("du 3000") / m("du 1000")), 1.2);
        met &= report("1000 -> 3000 levels: peak memory of the scan", p("scan 3000") / p("scan 1000"), 1.2);
        met &= report("1000 -> 3000 levels: peak memory of the copy", p("copy 3000") / p("copy 1000"), 1.2);
        // cp -r stops where a path grows longer than a path may be: the copy is compared with
        // itself, per level.
        met &= report("1000 -> 3000 levels: copy time per level", (m("copy 3000") / 3) / m("copy 1000"), 1.2);
        for (int depth : depths)
            removeChain(root / "cd" / chainName(depth));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "depth_bench: %s\n", e.what());
        met = false;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return met ? 0 : 1;
}
