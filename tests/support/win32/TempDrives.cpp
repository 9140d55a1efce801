// The two sides of a copy on Windows: two folders in a temporary folder of the test's own.
#include "support/TempDrives.h"

#include "support/WinTempFolder.h"

namespace testsupport {

struct TempDrives::Folders {
    WinTempFolder folder;
};

TempDrives::TempDrives() : folders_(std::make_unique<Folders>()) {
    source_ = folders_->folder.path() + "e\\";
    target_ = folders_->folder.path() + "c\\";
    std::filesystem::create_directories(source_);
    std::filesystem::create_directories(target_);
}

TempDrives::~TempDrives() = default;

std::filesystem::path TempDrives::native(std::string_view winPath) const { return std::filesystem::path(std::string(winPath)); }

} // namespace testsupport
