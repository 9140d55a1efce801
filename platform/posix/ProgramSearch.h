// Finding a program the way a shell would, without one: shared by the services that start
// helper programs.
#pragma once

#include <string>

namespace platform::posix {

// The program file of a name: itself when it holds "/", else the first executable regular
// file of that name in a folder of PATH (an empty entry is the current folder). "" when
// there is none.
std::string findProgram(const std::string& name);

} // namespace platform::posix
