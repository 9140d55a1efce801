// The setup program's --help on Linux: the machine folder plays the Windows machine.
#include "setup/Usage.h"

const char* const OrvsetUsage =
    "Usage: orvset\n"
    "Sets up the Tavo CD it lies on (in a folder such as data/ below the CD's\n"
    "content): declares the descriptor type (*.kdx) to the browsers and the\n"
    "desktop (application/x-orvana) with the viewer data/orv32.exe on the CD\n"
    "as its handler, opens the CD's start page index.htm, and offers to replace a\n"
    "faulty Java class library. Installed outside the CD, it takes the start\n"
    "page and the library from the CD location, and the desktop starts the\n"
    "installed viewer unless the CD's data/orv32.exe is a Linux program.\n"
    "The CD location comes from the [Orvana] section of WIN.INI in the machine\n"
    "folder (ORVANA_PREFIX, default ~/.local/share/orvana); orvcd writes it.\n"
    "Exit status: 0 when the setup ran through, 1 when it ended on a failure\n"
    "it reported.\n"
    "See orvset(1).\n";
