// The viewer's --help on Linux: the machine folder plays the Windows machine.
#include "viewer/Usage.h"

const char* const OrvanaUsage =
    "Usage: orvana DESCRIPTOR.kdx\n"
    "Shows the item a descriptor file of a Tavo CD describes and offers to copy\n"
    "it to the disk, run it or install it. A descriptor marked to run at once\n"
    "starts its program without a window. A second start hands its descriptor\n"
    "to the viewer window already open.\n"
    "The CD location comes from the [Orvana] section of WIN.INI in the machine\n"
    "folder (ORVANA_PREFIX, default ~/.local/share/orvana); orvcd writes it.\n"
    "Exit status: 0 on a normal end, 1 when the viewer ended on a failure it\n"
    "reported.\n"
    "See orvana(1).\n";
