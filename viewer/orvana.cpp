// The descriptor viewer program.
#include <cstring>
#include <iostream>

#include "viewer/Startup.h"
#include "viewer/Usage.h"

int main(int argc, char** argv) {
    // A descriptor path never is one of these two words: they only answer and change nothing.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << OrvanaUsage;
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "orvana " ORVANA_VERSION "\n";
        return 0;
    }
    return OrvanaMain(argc, argv);
}
