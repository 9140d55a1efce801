// The viewer's --help on Windows.
#include "viewer/Usage.h"

const char* const OrvanaUsage =
    "Usage: orvana DESCRIPTOR.kdx\n"
    "Shows the item a descriptor file of a Tavo CD describes and offers to copy\n"
    "it to the disk, run it or install it. A descriptor marked to run at once\n"
    "starts its program without a window. A second start hands its descriptor\n"
    "to the viewer window already open. A click on a .kdx file or link starts it.\n"
    "The CD location (the drive letter of the CD, such as E for E:\\) and the\n"
    "target folder of copies come from the [Orvana] section of WIN.INI:\n"
    "C:\\Windows\\win.ini, or for a user who may not write that file the copy\n"
    "Windows keeps in %LOCALAPPDATA%\\VirtualStore\\Windows\\win.ini. The\n"
    "launcher orvcd.exe (the Start menu entry \"Tavo CD\") writes it.\n"
    "Exit status: 0 on a normal end, 1 when the viewer ended on a failure it\n"
    "reported.\n";
