// Copy speed where the user waits. Makes two trees in a fresh temporary folder (under
// $TMPDIR, or the folder given) and removes them at the end:
//   large: about 500 MiB in 2000 files of 0 to 2 MiB;  small: 20,000 files of 1 to 8 KiB.
// Prints every run, then each ratio of medians with its target:
//   the viewer's copy command (from the click on the copy button until it returns, in this
//   process, a real window when DISPLAY is set) / TXCopy alone;
//   TXCopy / a bare loop of 8 KiB copy_file_range calls; source and target named in other
//   letter case / the same copy with exact names; TXCopy / cp -r and ScanSource / du -sb;
//   and the system calls per small file of TXCopy's copy (under strace, when there is one).
// The sides of a ratio are timed the same way: the copies in this process from their call to
// their return; against cp -r and du -sb, TXCopy and ScanSource run as processes of their own
// (copy_child, beside this program), so both sides count a process start. The page
// cache is warm; dirty pages are written out before every timed copy, and the order of the
// copies is shuffled for every run. Every copy is checked to hold every file and byte, then
// kept to the end where the folder is on a disk with room for them all: removing 500 MiB between
// two copies slowed the next ones up to fourfold on an ext4 disk (its discards and journal),
// in no fixed order, so the removals wait until every timing is done; a kept copy's pages
// leave the page cache, so every copy starts with the same free memory. The line of ratios
// says how far single copies of one kind were apart: on a virtual machine whose processor
// speed drifts, ratios closer to their targets than that need more runs.
// Usage: copy_bench [runs] [folder]  (scripts/bench.sh builds it and runs it on a virtual X
// server).
#include <fcntl.h>
#include <spawn.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "RunTool.h"
#include "Timing.h"
#include "Trees.h"
#include "ViewerRun.h"
#include "copyengine/XCopy.h"

extern char** environ;

namespace fs = std::filesystem;
using bench::TreeSize;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// copy_child, built beside this program.
std::string childPath() {
    std::error_code ec;
    return (fs::read_symlink("/proc/self/exe", ec).parent_path() / "copy_child").string();
}

void mustRun(const std::vector<std::string>& args) {
    if (!bench::runTool(args).ok)
        throw std::runtime_error(args[0] + " " + args[1] + " failed");
}

void linkDrive(const fs::path& machine, char letter, const fs::path& folder) {
    fs::create_directories(folder);
    fs::create_directories(machine / "dosdevices");
    fs::create_directory_symlink(folder, machine / "dosdevices" / (std::string(1, letter) + ":"));
}

// The timings of each kind of work over all runs: wall-clock seconds under its name, and
// processor seconds under its name + " cpu".
using Timings = std::map<std::string, std::vector<double>>;

struct Work {
    std::string name;
    fs::path target;  // checked and removed after the copy; empty for a scan
    std::function<bench::Timing()> run;
    std::function<void()> prepare = {};  // before the timing starts
};

// Runs every work once per run, in an order shuffled for each run, writes out dirty
// pages before each, and checks each copy against `expected`. A copy is then moved aside, to
// be removed with the benchmark's folder, its pages out of memory; or with `keep` false
// removed at once.
Timings measure(const std::string& treeName, const TreeSize& expected, std::vector<Work> works, int runs,
                bool keep) {
    Timings timings;
    // A new order in every run, the same in every benchmark: a work that always followed the
    // same other work would carry whatever that one leaves behind into its own timing.
    std::mt19937 random(2026);
    std::vector<size_t> order(works.size());
    std::iota(order.begin(), order.end(), size_t{0});
    for (int run = 0; run < runs; ++run) {
        std::printf("%s run %d:", treeName.c_str(), run + 1);
        std::shuffle(order.begin(), order.end(), random);
        for (size_t i : order) {
            Work& work = works[i];
            if (work.prepare)
                work.prepare();
            ::sync();
            bench::Timing t = work.run();
            timings[work.name].push_back(t.wall);
            timings[work.name + " cpu"].push_back(t.cpu);
            std::printf(" %s %.3f s;", work.name.c_str(), t.wall);
            std::fflush(stdout);
            if (!work.target.empty()) {
                TreeSize copied = bench::measureTree(work.target);
                if (!(copied == expected))
                    throw std::runtime_error(work.name + " copied " + std::to_string(copied.files) + " files, " +
                                             std::to_string(copied.bytes) + " bytes of " +
                                             std::to_string(expected.files) + ", " + std::to_string(expected.bytes));
                if (keep) {
                    ::sync();
                    bench::dropCachedPages(work.target);
                    fs::rename(work.target, work.target.string() + "-" + treeName + "-" + std::to_string(run + 1));
                } else {
                    fs::remove_all(work.target);
                }
            }
        }
        std::printf("\n");
        ::sync();
    }
    return timings;
}

bool report(const std::string& what, double value, double target, const std::string& note = "") {
    bool met = value <= target;
    std::printf("  %-62s %6.2f  (target <= %.2f)%s%s\n", what.c_str(), value, target, note.c_str(),
                met ? "" : "  MISSED");
    return met;
}

// The slowest copy of one kind against the fastest, the widest over the in-process copies of
// both trees: how far one copy in this run was off another of the same work. A ratio nearer
// its target than this spread allows cannot tell a met target from a missed one.
double widestSpread(const std::vector<const Timings*>& trees) {
    double widest = 1;
    for (const Timings* t : trees)
        for (const char* name : {"bare", "TXCopy", "TXCopy-other-case", "viewer"})
            if (auto it = t->find(name); it != t->end() && !it->second.empty()) {
                auto [lo, hi] = std::minmax_element(it->second.begin(), it->second.end());
                widest = std::max(widest, *hi / std::max(1e-9, *lo));
            }
    return widest;
}

// The ratio of the medians of wall-clock time, against its target; the ratio of processor
// time beside it, which other load of a shared machine disturbs less.
bool ratio(const Timings& t, const std::string& what, const std::string& a, const std::string& b, double target) {
    double ma = median(t.at(a)), mb = median(t.at(b));
    double cpu = median(t.at(a + " cpu")) / std::max(1e-9, median(t.at(b + " cpu")));
    char label[160];
    std::snprintf(label, sizeof label, "%s (%.3f s / %.3f s)", what.c_str(), ma, mb);
    char unit[40];
    std::snprintf(unit, sizeof unit, " [cpu %.2f]", cpu);
    return report(label, ma / mb, target, unit);
}

// Total system calls of a command under strace -f -c; -1 when strace is missing or fails.
long countSystemCalls(const fs::path& output, std::vector<std::string> command) {
    std::vector<std::string> args{"strace", "-f", "-c", "-o", output.string(), "--"};
    args.insert(args.end(), command.begin(), command.end());
    if (!bench::runTool(args).ok)
        return -1;
    std::ifstream in(output);
    std::string line;
    long total = -1;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        // "% time, seconds, usecs/call, calls, [errors,] total"
        if (w.size() >= 5 && w.back() == "total")
            total = std::atol(w[3].c_str());
    }
    return total;
}

// Whether the folder lies in memory (tmpfs, ramfs): copies kept there would take the memory
// the page cache needs, and removing them costs nothing.
bool inMemoryFileSystem(const fs::path& folder) {
    struct statfs fsInfo {};
    return ::statfs(folder.c_str(), &fsInfo) == 0 &&
           (fsInfo.f_type == TMPFS_MAGIC || fsInfo.f_type == RAMFS_MAGIC);
}

// Times one TXCopy copy (the scan before it is not timed, as the viewer scans at loading).
bench::Timing timeTXCopy(const std::string& source, const std::string& target) {
    TXCopy copy(XCopyVariant::Viewer);
    if (copy.ScanSource(source) <= 0)
        throw std::runtime_error("TXCopy found nothing in " + source);
    return bench::timed([&] { copy.CopyTree(source, target); });
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it is printed, also into a file
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    std::string pattern = (base / "copy-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    const fs::path cd = root / "cd", out = root / "disk" / "out";
    bool met = true;
    try {
        // The benchmark's own machine: E: is the generated CD, C: the target disk with the
        // folder "out" for every copy; the viewer's window endpoint in a runtime folder of its own.
        setenv("ORVANA_PREFIX", (root / "machine").c_str(), 1);
        fs::create_directories(root / "run");
        fs::permissions(root / "run", fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        linkDrive(root / "machine", 'e', cd);
        linkDrive(root / "machine", 'c', root / "disk");
        fs::create_directories(out);
        fs::create_directories(root / "disk" / "windows");
        std::ofstream(root / "disk" / "windows" / "win.ini")
            << "[Orvana]\r\nDrive=E\r\nRoot=\\\r\nWindows=32\r\npath=C:\\out\r\n";
        fs::create_directories(cd / "items");
        std::ofstream(cd / "items" / "large.kdx") << "[install]\r\nname=Large\r\nsrc=large\r\ntgt=viewer\r\n";

        TreeSize large = bench::makeLargeTree(cd / "large");
        TreeSize small = bench::makeSmallTree(cd / "small");
        std::printf("data in %s:\n  large: %lld files, %.1f MiB\n  small: %lld files, %.1f MiB\n", root.c_str(),
                    static_cast<long long>(large.files), large.bytes / 1048576.0,
                    static_cast<long long>(small.files), small.bytes / 1048576.0);

        // Six copies of the large tree and three of the small one in every run, each file
        // taking up to a block more than its bytes.
        auto room = [](const TreeSize& t, int copies) { return (t.bytes + t.files * 4096) * copies; };
        const int64_t needed = (room(large, 6) + room(small, 3)) * runs;
        const bool inMemory = inMemoryFileSystem(out);
        const bool keep = !inMemory && fs::space(out).available > static_cast<uintmax_t>(needed + needed / 10);
        if (!keep && !inMemory)
            std::printf("note: %.1f GiB are needed to keep every copy to the end; each is removed at once "
                        "instead, which may slow the copies after it\n",
                        needed / 1073741824.0);
        bench::ViewerRun viewer;
        std::printf("viewer: %s\n", viewer.backendName().c_str());
        const std::string child = childPath();
        const std::string cdOnDisk = (root / "machine" / "dosdevices" / "e:").string();

        Timings l = measure(
            "large", large,
            {{"bare", out / "bare", [&] { return bench::timed([&] { bench::bareCopy(cd / "large", out / "bare"); }); }},
             {"TXCopy", out / "txcopy", [&] { return timeTXCopy("E:\\large\\", "C:\\out\\txcopy"); }},
             {"TXCopy-other-case", out / "TXCOPY2", [&] { return timeTXCopy("E:\\LARGE\\", "C:\\OUT\\TXCOPY2"); }},
             {"viewer", out / "viewer", [&] { return viewer.clickCopy(); },
              [&] { viewer.load("E:\\items\\large.kdx"); }},
             {"TXCopy-process", out / "process",
              [&] { return bench::timed([&] { mustRun({child, "--copy", "E:\\large\\", "C:\\out\\process"}); }); }},
             {"cp", out / "cp", [&] { return bench::timed([&] { mustRun({"cp", "-r", (cd / "large").string(), (out / "cp").string()}); }); }},
             {"scan-process", {}, [&] { return bench::timed([&] { mustRun({child, "--scan", "E:\\large\\"}); }); }},
             {"du", {}, [&] { return bench::timed([&] { mustRun({"du", "-sb", cdOnDisk + "/large"}); }); }}},
            runs, keep);
        Timings s = measure(
            "small", small,
            {{"bare", out / "bare", [&] { return bench::timed([&] { bench::bareCopy(cd / "small", out / "bare"); }); }},
             {"TXCopy", out / "txcopy", [&] { return timeTXCopy("E:\\small\\", "C:\\out\\txcopy"); }},
             {"TXCopy-other-case", out / "TXCOPY2", [&] { return timeTXCopy("E:\\SMALL\\", "C:\\OUT\\TXCOPY2"); }}},
            runs, keep);

        std::printf("ratios of medians over %d runs (single copies of one kind differed by up to %.2fx):\n",
                    runs, widestSpread({&l, &s}));
        met &= ratio(l, "large: viewer copy command / TXCopy", "viewer", "TXCopy", 1.05);
        met &= ratio(l, "large: TXCopy / bare 8 KiB loop", "TXCopy", "bare", 1.05);
        met &= ratio(s, "small: TXCopy / bare 8 KiB loop", "TXCopy", "bare", 1.2);
        met &= ratio(l, "large: other letter case / exact names", "TXCopy-other-case", "TXCopy", 1.1);
        met &= ratio(s, "small: other letter case / exact names", "TXCopy-other-case", "TXCopy", 1.1);
        met &= ratio(l, "large: TXCopy process / cp -r", "TXCopy-process", "cp", 1.3);
        met &= ratio(l, "large: ScanSource process / du -sb", "scan-process", "du", 1.5);

        // The calls of the copy alone: a scan and copy, less the same scan.
        long withCopy = countSystemCalls(root / "strace-copy", {child, "--copy", "E:\\small\\", "C:\\out\\traced"});
        long scanOnly = countSystemCalls(root / "strace-scan", {child, "--scan", "E:\\small\\"});
        if (withCopy < 0 || scanOnly < 0)
            std::printf("  system calls per small file: not measured (no strace)\n");
        else
            met &= report("small: system calls per copied file (strace -f -c)",
                          double(withCopy - scanOnly) / double(small.files), 12);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "copy_bench: %s\n", e.what());
        met = false;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return met ? 0 : 1;
}
