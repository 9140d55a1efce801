// The data the benchmark copies, the floor it is compared with (a bare loop of 8 KiB
// copy_file_range calls), and the check that a copy is whole.
#pragma once

#include <cstdint>
#include <filesystem>

namespace bench {

struct TreeSize {
    int64_t files = 0;
    int64_t bytes = 0;
    friend bool operator==(const TreeSize&, const TreeSize&) = default;
};

// About 500 MiB in 2000 files of 0 to 2 MiB (most of them small), in folders nested up to
// four deep, some of them empty.
TreeSize makeLargeTree(const std::filesystem::path& root);
// 20,000 files of 1 to 8 KiB in 40 folders of 500.
TreeSize makeSmallTree(const std::filesystem::path& root);

// What a tree holds: regular files and their bytes.
TreeSize measureTree(const std::filesystem::path& root);

// Takes the pages of a tree's files out of memory once they are on the disk (the caller syncs
// first). A copy kept to the end would otherwise fill the page cache, and the copies after it
// would pay for reclaiming it.
void dropCachedPages(const std::filesystem::path& root);

// Copies the folder `from` to the new folder `to`: folders made as they are met, each file
// by 8192-byte copy_file_range calls until one returns less. The floor for TXCopy, which
// copies in blocks of that size too.
void bareCopy(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace bench
