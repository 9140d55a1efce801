// Time of the setup program's browser registration against large registry hives: a hkcu.reg
// of 100,000 keys (about 11 MiB), alone and with a hklm.reg as large, is read and updated
// as orvset's registration step does; the reading of one key alone is timed too.
//
// Build and run (not part of ctest):
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench -j2 --target registry_bench
//   build-bench/bench/registry_bench [keys] [runs]
// The hives lie in a fresh temporary machine folder (under $TMPDIR by default), removed at
// the end; the page cache is warm.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "setup/Registration.h"

namespace fs = std::filesystem;

namespace {

// A hive of `keys` keys below SOFTWARE, each with two values, among them the browsers' keys.
void writeHive(const fs::path& file, const std::string& root, int keys, bool browsers) {
    std::string text = "REGEDIT4\r\n\r\n";
    text.reserve(static_cast<size_t>(keys) * 90);
    for (int i = 0; i < keys; ++i) {
        text += "[" + root + "\\SOFTWARE\\Vendor" + std::to_string(i % 97) + "\\Product" + std::to_string(i) + "]\r\n";
        text += "\"Path\"=\"C:\\\\Program Files\\\\Product" + std::to_string(i) + "\"\r\n";
        text += "\"Flags\"=dword:0000" + std::to_string(1000 + i % 9000) + "\r\n\r\n";
        if (browsers && i == keys / 2) {
            text += "[" + root + "\\SOFTWARE\\Microsoft\\Internet Explorer]\r\n\r\n";
            text += "[" + root + "\\SOFTWARE\\Netscape\\Netscape Navigator\\Viewers]\r\n";
            for (int n = 0; n < 40; ++n)
                text += "\"TYPE" + std::to_string(n) + "\"=\"type/" + std::to_string(n) + "\"\r\n";
            text += "\r\n";
        }
    }
    std::ofstream(file, std::ios::binary) << text;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of this process: on a shared machine the wall time also counts the others.
double cpuSecondsSince(std::clock_t start) { return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC; }

} // namespace

int main(int argc, char** argv) {
    const int keys = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    std::string pattern = (fs::temp_directory_path() / "registry-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    ::setenv("ORVANA_PREFIX", (root / "machine").c_str(), 1);
    int shown = 0;
    platform::setMessageBoxHandler([&](std::string_view, std::string_view, platform::MessageBoxButtons,
                                       platform::MessageBoxIcon) {
        ++shown;
        return platform::MessageBoxResult::Ok;
    });
    fs::create_directories(root / "machine");
    // The user's hive large and the machine's missing, as the registration meets them on a
    // typical machine; then both large.
    struct Scenario {
        const char* name;
        int machineKeys;
    };
    for (const Scenario& scenario : {Scenario{"large hkcu.reg, no hklm.reg", 0}, Scenario{"both hives large", keys}}) {
        std::vector<double> registration, registrationCpu, oneRead;
        for (int run = 0; run < runs; ++run) {
            writeHive(root / "machine" / "hkcu.reg", "HKEY_CURRENT_USER", keys, true);
            fs::remove(root / "machine" / "hklm.reg");
            if (scenario.machineKeys)
                writeHive(root / "machine" / "hklm.reg", "HKEY_LOCAL_MACHINE", scenario.machineKeys, false);
            // A text not seen before is parsed, as in a fresh process.
            auto start = std::chrono::steady_clock::now();
            std::clock_t cpuStart = std::clock();
            RegisterDescriptorType("E", "\\", "C:\\WINDOWS\\");
            registration.push_back(secondsSince(start));
            registrationCpu.push_back(cpuSecondsSince(cpuStart));

            writeHive(root / "machine" / "hkcu.reg", "HKEY_CURRENT_USER", keys, true);
            start = std::chrono::steady_clock::now();
            bool found = platform::RegistryKey::exists(platform::RegistryRoot::CurrentUser,
                                                       "SOFTWARE\\Netscape\\Netscape Navigator\\Viewers");
            oneRead.push_back(secondsSince(start));
            if (!found || shown) {
                std::fprintf(stderr, "registration failed\n");
                return 1;
            }
        }
        std::sort(registration.begin(), registration.end());
        std::sort(registrationCpu.begin(), registrationCpu.end());
        std::sort(oneRead.begin(), oneRead.end());
        std::printf("%s: %d keys per large hive (hkcu.reg %.1f MiB)\n", scenario.name, keys,
                    static_cast<double>(fs::file_size(root / "machine" / "hkcu.reg")) / (1024.0 * 1024.0));
        std::printf("  registration (read and update): median %.3f s, best %.3f s (processor time median %.3f s)\n",
                    registration[registration.size() / 2], registration.front(),
                    registrationCpu[registrationCpu.size() / 2]);
        std::printf("  one key read (a parse of hkcu.reg): median %.3f s, best %.3f s\n", oneRead[oneRead.size() / 2],
                    oneRead.front());
    }
    fs::remove_all(root);
    return 0;
}
