// The descriptor viewer program.
#include "viewer/Startup.h"

int main(int argc, char** argv) { return OrvanaMain(argc, argv); }
