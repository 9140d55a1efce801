// First paint: how long after its start the viewer's window shows its picture, for an item
// that is one folder of 300,000 files (flat) and one of 300,000 files in a chain of 1,000
// folders (deep), against an FLTK window that only fills itself with a colour (paint_probe).
// Each start is timed from the spawn until a pixel of the window on the X server shows the
// colour its first paint gives it; the program is then ended and the next one started. Prints
// every run, then the medians and the target (the viewer within 100 ms).
// Usage: paint_bench [runs] [folder]  (scripts/bench.sh builds it and runs it on its own X
// server; the trees, about 600,000 empty files, go to the folder, default a temporary one).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "assets/Pictures.h"
#include "ui/Bitmap.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int Files = 300000;
constexpr int ChainDepth = 1000;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// `count` empty files in the folder open on fd.
void makeFiles(int fd, int count) {
    for (int i = 0; i < count; ++i) {
        std::string name = "soubor" + std::to_string(i) + ".txt";
        int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0)
            throw std::runtime_error("cannot write the trees");
        ::close(file);
    }
}

void makeFlat(const fs::path& folder) {
    fs::create_directories(folder);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    makeFiles(fd, Files);
    ::close(fd);
}

// A chain of folders, each holding its share of the files, made relative to each parent.
void makeDeep(const fs::path& folder) {
    fs::create_directories(folder);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < ChainDepth; ++level) {
        makeFiles(fd, Files / ChainDepth);
        ::mkdirat(fd, "dal", 0755);
        int next = ::openat(fd, "dal", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        if (next < 0)
            throw std::runtime_error("cannot make the chain");
        fd = next;
    }
    ::close(fd);
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The machine folder of the viewer: drive e: is the CD, the CD location in WIN.INI.
void makeMachine(const fs::path& machine, const fs::path& cd) {
    fs::create_directories(machine / "dosdevices");
    fs::create_directories(machine / "drive_c" / "windows");
    fs::create_symlink("../drive_c", machine / "dosdevices" / "c:");
    fs::create_symlink(cd, machine / "dosdevices" / "e:");
    writeFile(machine / "drive_c" / "windows" / "win.ini",
              "[Orvana]\r\nDrive=E\r\nRoot=\\\r\nWindows=32\r\npath=C:\\TAVO\r\n");
    writeFile(cd / "items" / "flat.kdx", "[install]\r\nname=Flat\r\nsrc=flat\r\ntgt=Flat\r\n");
    writeFile(cd / "items" / "deep.kdx", "[install]\r\nname=Deep\r\nsrc=deep\r\ntgt=Deep\r\n");
}

struct Probe {
    std::string title;
    int x = 0, y = 0;        // a pixel of the window
    unsigned long rgb = 0;   // what its first paint shows there, 0xRRGGBB
};

// A top-level window of that title that is mapped, or 0.
Window findWindow(Display* display, const std::string& title) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

int errorsIgnored(Display*, XErrorEvent*) { return 0; }  // a window that went meanwhile

// Seconds from the spawn of `args` until the probe's pixel shows; the program is ended after.
double timeFirstPaint(Display* display, const std::vector<std::string>& args, const Probe& probe) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    posix_spawn_file_actions_destroy(&actions);
    double seconds = -1;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        if (Window w = findWindow(display, probe.title)) {
            if (XImage* image = XGetImage(display, w, probe.x, probe.y, 1, 1, AllPlanes, ZPixmap)) {
                unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
                XDestroyImage(image);
                if (pixel == probe.rgb) {
                    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    break;
                }
            }
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            throw std::runtime_error(args[0] + " ended before it painted");
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (seconds < 0)
        throw std::runtime_error(args[0] + " did not paint within 30 s");
    return seconds;
}

// A pixel of the background picture that the labels leave alone and whose colour no empty
// window shows (not grey, not black).
Probe viewerProbe() {
    auto bytes = assets::picture("background");
    ui::Bitmap background =
        ui::Bitmap::fromBmp(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    for (int y = 40; y < 60; ++y)
        for (int x = 20; x < 380; ++x) {
            ui::Color c = background.pixel(x, y);
            int r = ui::red(c), g = ui::green(c), b = ui::blue(c);
            if (std::max({r, g, b}) - std::min({r, g, b}) > 40)
                return {"Tavo Orvana", x, y, c & 0xffffff};
        }
    throw std::runtime_error("no coloured pixel in the background picture");
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "paint_bench: no X display\n");
        return 1;
    }
    XSetErrorHandler(errorsIgnored);
    const fs::path self = fs::canonical("/proc/self/exe").parent_path();
    const std::string viewer = (self.parent_path() / "viewer" / "orvana").string();
    const std::string probeProgram = (self / "paint_probe").string();

    fs::path work = argc > 2 ? fs::path(argv[2]) / "paint-bench" : fs::temp_directory_path() / "paint-bench";
    fs::remove_all(work);
    const fs::path cd = work / "cd", machine = work / "machine", runtime = work / "runtime";
    std::printf("making %d files flat and %d folders deep...\n", Files, ChainDepth);
    std::fflush(stdout);
    makeFlat(cd / "flat");
    makeDeep(cd / "deep");
    makeMachine(machine, cd);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("ORVANA_PREFIX", machine.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("ORVANA_SCALE", "1", 1);

    const Probe viewerPixel = viewerProbe();
    const Probe probePixel{"paint-probe", 200, 119, 0x129a34};
    struct Work {
        const char* name;
        std::vector<std::string> args;
        Probe probe;
        std::vector<double> times;
    } works[] = {
        {"FLTK window (paint_probe)", {probeProgram}, probePixel, {}},
        {"viewer, flat item", {viewer, (cd / "items" / "flat.kdx").string()}, viewerPixel, {}},
        {"viewer, deep item", {viewer, (cd / "items" / "deep.kdx").string()}, viewerPixel, {}},
    };
    int status = 0;
    try {
        for (int run = 1; run <= runs; ++run)
            for (Work& w : works) {
                w.times.push_back(timeFirstPaint(display, w.args, w.probe));
                std::printf("run %d  %-28s %7.1f ms\n", run, w.name, w.times.back() * 1000);
                std::fflush(stdout);
            }
        std::printf("\nmedian first paint after the start (%d runs):\n", runs);
        for (const Work& w : works)
            std::printf("  %-28s %7.1f ms\n", w.name, median(w.times) * 1000);
        for (const Work& w : works) {
            if (&w == &works[0])
                continue;
            double m = median(w.times) * 1000;
            std::printf("%s: %.1f ms, %.1f ms over the FLTK window (target: within 100 ms) %s\n", w.name, m,
                        m - median(works[0].times) * 1000, m <= 100 ? "ok" : "MISSED");
            if (m > 100)
                status = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paint_bench: %s\n", e.what());
        status = 1;
    }
    XCloseDisplay(display);
    fs::remove_all(work);
    return status;
}
