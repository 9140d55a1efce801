// The one listing of the Windows layer, shared by open folders and listings by path.
#pragma once

#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Folder.h"

namespace platform::win32 {

// The entries below `folder` (a path that ends in "\"), each as `how` takes it, in the order
// the system yields them. A folder that holds no entry at all is no error.
// `between`, when given, is called after every entry (Folder::list).
std::error_code listEntries(const std::wstring& folder, Listing how, bool withSizes, std::vector<FolderEntry>& entries,
                            const std::function<void()>& between = {});

} // namespace platform::win32
