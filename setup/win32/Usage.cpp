// The setup program's --help on Windows.
#include "setup/Usage.h"

const char* const OrvsetUsage =
    "Usage: orvset\n"
    "Sets up the Tavo CD: declares the descriptor type (*.kdx) to the browsers\n"
    "and to Windows, opens the CD's start page index.htm, and offers to replace\n"
    "a faulty Java class library. On the CD (in a folder such as data\\ below the\n"
    "CD's content) it names the CD's viewer data\\orv32.exe. Installed elsewhere,\n"
    "it takes the start page and the library from the CD location and names the\n"
    "viewer orvana.exe installed beside it. A user who may not change the\n"
    "machine's file types gets the type in HKEY_CURRENT_USER\\Software\\Classes.\n"
    "The CD location comes from the [Orvana] section of WIN.INI:\n"
    "C:\\Windows\\win.ini, or for a user who may not write that file the copy\n"
    "Windows keeps in %LOCALAPPDATA%\\VirtualStore\\Windows\\win.ini. The\n"
    "launcher orvcd.exe (the Start menu entry \"Tavo CD\") writes it and runs\n"
    "orvset.exe.\n"
    "Exit status: 0 when the setup ran through, 1 when it ended on a failure\n"
    "it reported.\n";
