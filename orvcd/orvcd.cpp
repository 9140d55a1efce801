// orvcd: prepares a machine folder for a CD folder, as the CD's launcher does on Windows: the
// drive letter becomes a link to the CD folder, and WIN.INI gets the CD location section
// [Orvana] with Drive, Root and Windows. Other lines of WIN.INI stay as they are. Then it
// runs the setup program installed on the machine. A CD image is unpacked into the user's
// cache folder first and serves as the CD folder.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CdImage.h"
#include "Progress.h"

#include "orvcd/CdLocation.h"
#include "platform/CodePage.h"
#include "platform/Machine.h"
#include "platform/posix/MachineFolder.h"
#include "platform/posix/ProgramSearch.h"

extern char** environ;

namespace {

const char* const kUsage =
    "Usage: orvcd [--drive LETTER] [--root FOLDER] [--windows 32|16] [--no-setup] CD-FOLDER|IMAGE.iso\n"
    "Prepares the machine folder (ORVANA_PREFIX, default ~/.local/share/orvana) for the CD in\n"
    "CD-FOLDER: drive LETTER (default E) becomes a link to CD-FOLDER, and the section\n"
    "[Orvana] of its WIN.INI gets Drive=LETTER, Root=FOLDER (the folder of the CD content on\n"
    "the drive, default \\) and Windows=32 or 16 (default 32). Other lines of WIN.INI stay.\n"
    "Then it runs the setup program orvset installed beside orvcd (or on PATH): it declares\n"
    "the descriptor type, opens the CD's start page and may ask about the Java library.\n"
    "--no-setup prepares the machine folder only.\n"
    "IMAGE.iso, a CD image (ISO 9660, with or without Joliet names), is unpacked once into\n"
    "~/.cache/orvana/cd (XDG_CACHE_HOME) without root, and that folder serves as CD-FOLDER.\n";

// The setup program installed with orvcd: beside it, else on PATH (as a shell finds it).
std::string installedSetup() {
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string beside(self, static_cast<size_t>(n));
        beside = beside.substr(0, beside.rfind('/') + 1) + "orvset";
        if (::access(beside.c_str(), X_OK) == 0)
            return beside;
    }
    return platform::posix::findProgram("orvset");
}

// Runs the setup program with no arguments, as the user would, and waits for it; its exit
// status, or 1 when it could not run.
int runSetup(const std::string& program) {
    std::cout << "Setup: " << program << std::endl;
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    if (int error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)) {
        std::cerr << "orvcd: cannot start " << program << ": " << std::strerror(error) << "\n";
        return 1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    std::cerr << "orvcd: " << program << " ended by signal " << WTERMSIG(status) << "\n";
    return 1;
}

int usageError(const std::string& message) {
    std::cerr << "orvcd: " << message << "\n" << kUsage;
    return 2;
}

struct Arguments {
    std::string drive = "E", root = "\\", windows = "32", cdFolder;
    bool setup = true;
};

// The arguments checked; an exit status when the program ends here (help, version or a usage
// error).
std::optional<int> parseArguments(int argc, char** argv, Arguments& a) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "orvcd " ORVANA_VERSION "\n";
            return 0;
        }
        if (arg == "--no-setup") {
            a.setup = false;
            continue;
        }
        if ((arg == "--drive" || arg == "--root" || arg == "--windows") && i + 1 < argc) {
            std::string value = argv[++i];
            (arg == "--drive" ? a.drive : arg == "--root" ? a.root : a.windows) = value;
        } else if (!arg.empty() && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else if (a.cdFolder.empty()) {
            a.cdFolder = arg;
        } else {
            return usageError("one CD folder only");
        }
    }
    if (a.cdFolder.empty())
        return usageError("no CD folder given");
    // C: is the machine's own disk and Z: the whole Linux file system; a CD takes another.
    if (a.drive.size() != 1 || !std::isalpha(static_cast<unsigned char>(a.drive[0])) ||
        std::strchr("cCzZ", a.drive[0]))
        return usageError("the drive is one letter from D to Y");
    a.drive[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(a.drive[0])));
    if (a.windows != "32" && a.windows != "16")
        return usageError("--windows takes 32 or 16");
    if (a.root.find('/') != std::string::npos || a.root.find_first_of("\r\n") != std::string::npos)
        return usageError("the root is a Windows folder path with \\, such as \\ or \\tavo");
    return std::nullopt;
}

// The CD folder itself, or the folder an image given in its place is unpacked into; empty
// when there is none (said on standard error).
std::string cdFolderOf(const std::string& given) {
    if (!orvcd::isImageFile(given))
        return given;
    const std::string cache = orvcd::imageCacheFolder();
    orvcd::ImageFolder unpacked = orvcd::unpackImage(given, cache, {.progress = orvcd::progressOnStandardError()});
    if (unpacked.folder.empty()) {
        std::cerr << "orvcd: " << given << ": " << unpacked.error << "\n";
        return {};
    }
    std::cout << (unpacked.unpacked ? "Image unpacked into " : "Image already unpacked in ") << unpacked.folder
              << "\n";
    return unpacked.folder;
}

// The drive becomes a link to the CD folder `real`; false when it cannot (said on standard
// error).
bool linkCdDrive(const std::string& drive, const char* real) {
    const std::string link = platform::machineFolder() + "/dosdevices/" +
                             static_cast<char>(std::tolower(static_cast<unsigned char>(drive[0]))) + ":";
    std::string previous;
    if (std::error_code error = platform::linkDrive(drive[0], real, previous)) {
        if (error == std::errc::file_exists)
            std::cerr << "orvcd: " << link << " is not a drive link; left as it is\n";
        else
            std::cerr << "orvcd: cannot make " << link << ": " << error.message() << "\n";
        return false;
    }
    // Said aloud: the drive named another folder until now.
    if (!previous.empty())
        std::cout << "Drive " << drive << ": was " << previous << "\n";
    return true;
}

bool writeCdLocation(const Arguments& a) {
    std::string failedKey;
    const orvcd::CdLocation location{a.drive, platform::fromUtf8(a.root)};
    if (std::error_code error = orvcd::writeCdLocation(location, a.windows, failedKey)) {
        std::cerr << "orvcd: cannot write " << failedKey << " into WIN.INI: " << error.message() << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Arguments a;
    if (std::optional<int> status = parseArguments(argc, argv, a))
        return *status;
    const std::string cdFolder = cdFolderOf(a.cdFolder);
    if (cdFolder.empty())
        return 1;

    char real[PATH_MAX];
    struct stat st {};
    if (!::realpath(cdFolder.c_str(), real) || ::stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::cerr << "orvcd: " << cdFolder << " is not a folder\n";
        return 1;
    }
    if (!linkCdDrive(a.drive, real) || !writeCdLocation(a))
        return 1;
    std::cout << "Machine folder: " << platform::machineFolder() << "\n"
              << "Drive " << a.drive << ": -> " << real << "\n"
              << "WIN.INI [Orvana]: Drive=" << a.drive << ", Root=" << a.root << ", Windows=" << a.windows << "\n";
    const std::string setupProgram = installedSetup();
    if (!a.setup) {
        std::cout << "Next: " << (setupProgram.empty() ? "orvset" : setupProgram) << "\n";
        return 0;
    }
    if (setupProgram.empty()) {
        std::cerr << "orvcd: no orvset beside orvcd or on PATH; install the programs, or run the "
                     "setup program yourself\n";
        return 1;
    }
    return runSetup(setupProgram);
}
