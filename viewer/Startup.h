// The viewer's entry: the argument check, the hand-off to a running viewer window, or the
// normal start with the main window; and where the program finds its own folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The whole program: returns the exit status.
int OrvanaMain(int argc, char** argv);

// The message that hands a descriptor to the open window. Registered by its name, which the
// window and every later start share, so all of them get the same number; 0 when the
// system has no number to give.
uint32_t NextInstanceMessage();

// Whether the path has the extension ".kdx" in any letter case; the extension is the text
// from the last "." on, when no "\" or ":" follows it.
bool IsDescriptorPath(const std::string& path);

// The folder that holds the viewer program, a Windows path with trailing "\". Set by tests;
// by default the folder of the running program.
std::string ProgramFolder();
void SetProgramFolder(const std::string& windowsFolder);

// How long a second start waits for the open window to take its item: 5 minutes. Set by
// tests, which need not wait that long for a window that never takes it.
std::chrono::milliseconds HandOffTimeout();
void SetHandOffTimeout(std::chrono::milliseconds timeout);

// The CD's INI file of proposed targets: "test\maincd.ini" in the program's folder when
// that lies inside the CD location (Drive + ":" + Root of WIN.INI); otherwise, for a viewer
// installed on the machine, "data\test\maincd.ini" below the CD content root.
std::string MainCdIniPath();
