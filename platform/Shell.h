// Opening a file through the shell: a program starts, a document opens with its program.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class ShowWindow { Normal, Maximized };

// Opens `file` (a Windows path; a relative one is taken in `directory`) with the parameter
// text `parameters`, in the working folder `directory`. A program file starts directly with
// the parameters split into an argument vector, never through a shell; a Windows program that
// Linux cannot run starts through wine when that is on the PATH; any other file opens with
// the program named by ORVANA_OPEN (default xdg-open). The caller does not wait.
// Result above 32 on success; 2 when the file does not exist, 3 when its folder does not
// exist, 31 when nothing can open it.
int shellOpen(std::string_view file, std::string_view parameters, std::string_view directory,
              ShowWindow show = ShowWindow::Normal);

// Whether `file` (a Windows path) is a program that this system starts by itself: on Linux a
// file with an execute bit and an ELF header or a "#!" line (a Windows program is not one);
// on Windows an existing file.
bool startsNatively(std::string_view file);

// Windows path of the first program called `name` in the folders of the PATH, as a shell
// would find it; "" when there is none.
std::string findProgramOnPath(std::string_view name);

// One line for the user on what to do when shellOpen of `file` gave `result` (a failure):
// which program was tried and how to choose another. Empty when there is nothing to add.
std::string shellOpenAdvice(std::string_view file, int result);

} // namespace platform
