// The viewer's entry: the argument check, the hand-off to a running viewer window, or the
// normal start with the main window; and where the program finds its own folder.
#pragma once

#include <string>

// The whole program: returns the exit status.
int OrvanaMain(int argc, char** argv);

// The descriptor path of a command-line argument (UTF-8): a Linux path ("/...") becomes a
// Windows path through the machine's drives; a Windows path with a drive letter, or a
// network name, is taken as it is (code page 1250 inside); a relative path is resolved
// against this process's current folder, before any hand-off to another process.
std::string DescriptorArgument(const std::string& argument);

// Whether the path has the extension ".kdx" in any letter case; the extension is the text
// from the last "." on, when no "\" or ":" follows it.
bool IsDescriptorPath(const std::string& path);

// The folder that holds the viewer program, a Windows path with trailing "\". Set by tests;
// by default the folder of the running program.
std::string ProgramFolder();
void SetProgramFolder(const std::string& windowsFolder);

// The CD's INI file of proposed targets: "test\maincd.ini" in the program's folder.
std::string MainCdIniPath();
