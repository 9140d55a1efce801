// Chunks behind the blocks: a block copy costs a system call or two whatever its size, so the
// bytes move a chunk at a time, while the caller still sees, reports and may stop after every
// block.
#include "copyengine/BlockChunks.h"

#include <algorithm>

using platform::BlockCopy;

BlockChunks::BlockChunks(platform::File& source, platform::File& target, int64_t blockSize,
                         std::span<char> buffer, Move move)
    : source_(source), target_(target), blockSize_(blockSize), buffer_(buffer), move_(move) {}

BlockChunks::~BlockChunks() {
    // Failing to cut back leaves a longer partial file, which a stopped copy is anyway.
    if (written_ > handedOut_ && target_.isOpen())
        (void)target_.setSize(static_cast<uint64_t>(handedOut_));
}

void BlockChunks::fill() {
    given_ = 0;
    filled_ = 0;
    const int64_t capacity = static_cast<int64_t>(buffer_.size());
    if (move_ == Move::Block) {
        BlockCopy chunk = target_.copyBlockFrom(source_, buffer_);
        filled_ = chunk.bytes;
        written_ += chunk.bytes;
        failure_ = chunk.failure;
        error_ = chunk.error;
        failureAt_ = chunk.bytes;
        last_ = chunk.failure != BlockCopy::Failure::None || chunk.bytes < capacity;
        return;
    }
    // One block read alone ends the copy when it gives less than a block; so does a chunk
    // whose reads stop short of a block's end. A short read at a block's end is only the end
    // when the next read says so: a read of that next block alone would have been asked.
    while (filled_ < capacity) {
        int64_t n = source_.read(buffer_.data() + filled_, static_cast<size_t>(capacity - filled_));
        if (n < 0) {
            failure_ = BlockCopy::Failure::Read;
            error_ = std::make_error_code(std::errc::io_error);
            failureAt_ = filled_;
            break;
        }
        if (n == 0)
            break;
        filled_ += n;
        if (filled_ % blockSize_ != 0)
            break;
    }
    last_ = filled_ < capacity;
    if (filled_ == 0)
        return;
    int64_t written = target_.write(buffer_.data(), static_cast<size_t>(filled_));
    written_ += std::max<int64_t>(written, 0);
    if (written != filled_) {
        // A write that falls short comes first: the blocks after it were never written.
        failure_ = BlockCopy::Failure::Write;
        error_ = std::make_error_code(written < 0 ? std::errc::io_error : std::errc::no_space_on_device);
        failureAt_ = std::max<int64_t>(written, 0);
        last_ = true;
    }
}

BlockCopy BlockChunks::next() {
    if (given_ == filled_ && !last_)
        fill();
    const int64_t start = given_;
    const int64_t end = std::min(start + blockSize_, filled_);
    given_ = end;
    if (failure_ != BlockCopy::Failure::None && failureAt_ < start + blockSize_) {
        // A block read whole and then not written whole counts all it read, as a block that
        // is reported before it is written does; else the bytes that did move.
        int64_t bytes = failure_ == BlockCopy::Failure::Write && move_ == Move::ReadThenWrite ? end - start
                                                                                               : failureAt_ - start;
        handedOut_ += bytes;
        return {bytes, failure_, error_};
    }
    handedOut_ += end - start;
    return {end - start, BlockCopy::Failure::None, {}};
}
