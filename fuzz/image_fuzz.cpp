// The unpacking of a CD image, from memory into a fresh folder per input: no input may crash
// it, make anything outside that folder, or leave a tree that cannot be removed again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CdImage.h"
#include "FolderTree.h"
#include "FuzzMachine.h"
#include "platform/posix/UniqueFd.h"

namespace {

// The names in a folder besides "." and "..".
int entries(int folder) {
    const int listing = ::dup(folder);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir)
        std::abort();
    ::rewinddir(dir);  // the copy shares its place in the listing with `folder`
    int count = 0;
    while (const dirent* e = ::readdir(dir))
        count += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    ::closedir(dir);
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A folder that holds nothing but the input's folder.
    static const platform::posix::UniqueFd base([] {
        const std::string folder = fuzzsupport::FuzzMachine::get().root().string() + "/images";
        (void)::mkdir(folder.c_str(), 0700);
        return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }());
    if (base.get() < 0 || ::mkdirat(base.get(), "cd", 0700) != 0)
        std::abort();
    {
        platform::posix::UniqueFd folder(::openat(base.get(), "cd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // A disk that never fills: the bound that matters here is the image's own.
        (void)orvcd::unpackImageData(data, size, folder.get(), {.freeSpace = [](int) { return uint64_t(1) << 40; }});
    }
    if (entries(base.get()) != 1 || !orvcd::removeTree(base.get(), "cd") || entries(base.get()) != 0)
        std::abort();
    return 0;
}
