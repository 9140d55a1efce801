// The handle of an open file or folder as the system gives it: a descriptor on Linux, a HANDLE
// on Windows, kept as it is so that neither system's objects bend to the other's layout.
#pragma once

#include <system_error>

namespace platform {

#ifdef _WIN32
// A Windows HANDLE, named without <windows.h>. No open file or folder has a null handle, and
// the system's failure value is turned away before a handle is kept, so null means none.
using NativeHandle = void*;
inline constexpr NativeHandle NoHandle = nullptr;
#else
using NativeHandle = int;
inline constexpr NativeHandle NoHandle = -1;
#endif

// Closes a handle the layer owns; the error the system reports, if any. Once called, the
// handle is released whatever the result: closing it again could close another file.
std::error_code closeHandle(NativeHandle handle);

} // namespace platform
