// TXCopy as a process of its own, for the sides of the benchmark that a process is compared
// with (du -sb, cp -r) and for counting system calls under strace. Links the copy component
// only, so its start costs what a small program's start costs.
//   copy_child --scan SOURCE            ScanSource (viewer variant)
//   copy_child --copy SOURCE TARGET     ScanSource, then CopyTree
// Paths are Windows paths of the machine folder named by ORVANA_PREFIX.
#include <cstdio>
#include <string>

#include "copyengine/XCopy.h"

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    TXCopy copy(XCopyVariant::Viewer);
    if (mode == "--scan" && argc == 3)
        return copy.ScanSource(argv[2]) > 0 ? 0 : 1;
    if (mode == "--copy" && argc == 4) {
        if (copy.ScanSource(argv[2]) <= 0)
            return 1;
        copy.CopyTree(argv[2], argv[3]);
        return 0;
    }
    std::fprintf(stderr, "usage: copy_child --scan SOURCE | --copy SOURCE TARGET\n");
    return 2;
}
