// orvset, the setup program of the CD.
#include "setup/SetupFlow.h"

int main(int argc, char** argv) { return OrvsetMain(argc, argv); }
