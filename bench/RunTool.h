// Starting a program for a benchmark: its argument vector, no shell, its output thrown away;
// how long it ran and how much memory it took at its peak.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

struct ToolRun {
    bool ok = false;  // started and ended with status 0
    double wall = 0;
    double peakKiB = 0;  // the process's peak resident memory
};

// `quiet` throws its errors away too.
inline ToolRun runTool(std::vector<std::string> args, bool quiet = false) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    rusage usage{};
    ToolRun run;
    auto start = std::chrono::steady_clock::now();
    run.ok = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
             ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = static_cast<double>(usage.ru_maxrss);
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

} // namespace bench
