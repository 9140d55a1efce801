// The setup program's --help text, which speaks of the system it runs on.
#pragma once

extern const char* const OrvsetUsage;
