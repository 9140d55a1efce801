// Declares the descriptor type "text/x-orvana" to the browsers: the INI files of the 16-bit
// browsers and the registry settings of the 32-bit ones, with the viewer on the CD as handler.
#pragma once

#include <string>

// Drive and normalised Root of the CD location section, the Windows directory with its
// trailing "\", and the viewer the shell's open command starts (empty: the CD's
// data\orv32.exe); the browsers' own entries always name the CD's viewers. A failed INI
// write raises EIniFileException naming the file; registry problems are shown in a message
// box and end only the registry part.
void RegisterDescriptorType(const std::string& drive, const std::string& root,
                            const std::string& windowsDir, const std::string& shellViewer = {});

// The shell's open command for a descriptor: the viewer, quoted when it holds a blank, and
// the descriptor as one quoted argument ("%1").
std::string OpenCommand(const std::string& viewer);
