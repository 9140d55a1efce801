// What the Windows launcher asks of its system: the CD drives, a folder's full path and the
// start of the setup program.
#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace orvcd {

// Root folders ("E:\") of the drives the system reports as CD drives; a mounted CD image is
// one of them.
std::vector<std::string> cdDriveRoots();

// The full Windows path of a folder given on the command line (relative to the current
// folder); the path itself when the system cannot tell.
std::string fullPath(const std::string& path);

// Starts a program with no arguments (its own name as the whole command line, never through
// a shell) and waits for its end; its exit status, or the reason it did not start.
int runProgram(const std::string& program, std::error_code& error);

} // namespace orvcd
