// orvset, the setup program of the CD.
#include <cstring>
#include <iostream>

#include "setup/SetupFlow.h"
#include "setup/Usage.h"

int main(int argc, char** argv) {
    // The setup takes no arguments; these two only answer and change nothing.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << OrvsetUsage;
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "orvset " ORVANA_VERSION "\n";
        return 0;
    }
    return OrvsetMain(argc, argv);
}
