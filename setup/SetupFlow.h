// The setup program from start to end: the CD location check, the browser registration, the
// start page and the offer to replace a faulty Java class library.
#pragma once

#include <string>

// Runs the setup. 0 on a normal end, 1 when it ended on a failure it reported (no CD
// location, a start page that did not open, the library step's message, or an error through
// the standard error report). The arguments are not used.
int OrvsetMain(int argc, char** argv);

// The CD content root of a setup program lying in programFolder (a Windows folder path with
// its trailing "\"): the folder with its last 5 characters removed, that is the folder above
// a four-letter one. Never less than the drive's root folder.
std::string ContentRoot(const std::string& programFolder);

// The content root the setup works with: where the setup program lies inside the CD
// location cdLocation (Drive + ":" + Root), ContentRoot of its own folder, as on the CD;
// otherwise, for a setup installed on the machine, the CD location itself.
std::string SetupContentRoot(const std::string& cdLocation, const std::string& programFolder);

// The viewer that the shell's open command names, a Windows path: the CD's data\orv32.exe
// when the setup program lies in programFolder inside the CD location cdLocation (Drive +
// ":" + Root); for a setup installed on the machine the orvana.exe beside it, the viewer that
// will really run. The CD's viewer when there is none.
std::string ShellViewer(const std::string& cdLocation, const std::string& programFolder);

// The viewer that the desktop is to start on a descriptor, a Windows path: the CD's
// data\orv32.exe where this system runs it by itself; otherwise the viewer installed beside
// the setup program in programFolder, or else the one on the PATH. The CD's viewer when
// there is none of them.
std::string DesktopViewer(const std::string& cdLocation, const std::string& programFolder);

// Offers to replace W + "JAVA\CLASSES\classes.zip" when it has the size of the faulty
// version, by the copy in contentRoot + "servis\java\". Raises what the file access and the
// copy raise.
void CheckClassesZip(const std::string& contentRoot, const std::string& windowsDir);

// Step 7 after "Yes": puts the library `source` (the CD's copy) in place of classesDir +
// "classes.zip", the old one renamed to "classes.old". The CD's copy is checked first and
// copied completely beside the old library before anything is renamed; a missing copy shows
// the copy component's not-found message and changes nothing. Raises what the copy raises,
// with the old library still in place.
void ReplaceClassesZip(const std::string& source, const std::string& classesDir);
