// The two sides of a copy on Linux: drives E: and C: of a temporary machine folder.
#include "support/TempDrives.h"

#include <algorithm>
#include <cctype>

#include "support/TempMachine.h"

namespace testsupport {

struct TempDrives::Folders {
    TempMachine machine;
    std::filesystem::path e = machine.addDrive('e');
    std::filesystem::path c = machine.addDrive('c');
};

TempDrives::TempDrives() : folders_(std::make_unique<Folders>()), source_("E:\\"), target_("C:\\") {}

TempDrives::~TempDrives() = default;

std::filesystem::path TempDrives::native(std::string_view winPath) const {
    std::string rest(winPath.size() > 3 ? winPath.substr(3) : std::string_view());
    std::replace(rest.begin(), rest.end(), '\\', '/');
    char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(winPath.empty() ? 'e' : winPath[0])));
    return (drive == 'c' ? folders_->c : folders_->e) / rest;
}

} // namespace testsupport
