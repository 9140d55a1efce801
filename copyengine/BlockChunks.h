// One file's bytes moved many blocks at a time and handed out block by block, each block with
// the bytes and the failure that a copy of that block alone would have had.
#pragma once

#include <cstdint>
#include <span>

#include "platform/File.h"

class BlockChunks {
public:
    // How a chunk moves: as File::copyBlockFrom moves a block (the kernel copies where it
    // can), or as one read and then one write of what it gave, where a read shorter than
    // asked is the end of the file.
    enum class Move { Block, ReadThenWrite };

    // `buffer` is the chunk: a whole number of blocks, at least one.
    BlockChunks(platform::File& source, platform::File& target, int64_t blockSize, std::span<char> buffer,
                Move move);
    // The target is cut back to the blocks handed out, when it holds more: after a stop it
    // holds what a copy of one block at a time would have left there.
    ~BlockChunks();
    BlockChunks(const BlockChunks&) = delete;
    BlockChunks& operator=(const BlockChunks&) = delete;

    // The next block: its bytes (fewer than a block only at the end or on a failure) and the
    // failure of the read or write of this block, if any. A block ahead of a failure never
    // carries it. With ReadThenWrite, a Write failure belongs to a block that was read whole.
    platform::BlockCopy next();

private:
    void fill();

    platform::File& source_;
    platform::File& target_;
    const int64_t blockSize_;
    std::span<char> buffer_;
    const Move move_;

    int64_t filled_ = 0;      // bytes of the current chunk moved into the target (or read)
    int64_t given_ = 0;       // bytes of the current chunk handed out
    bool last_ = false;       // the current chunk ends the file or holds its failure
    platform::BlockCopy::Failure failure_ = platform::BlockCopy::Failure::None;
    std::error_code error_;
    int64_t failureAt_ = 0;   // offset in the chunk of the failure
    int64_t handedOut_ = 0;   // bytes handed out of the whole file
    int64_t written_ = 0;     // bytes the target holds
};
