// Tests of BlockChunks: a file moved a chunk at a time gives the same blocks, and leaves the
// same target after a stop or a failed write, as the same file moved one block at a time.
#include "copyengine/BlockChunks.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempMachine.h"

namespace fs = std::filesystem;
using platform::BlockCopy;
using Move = BlockChunks::Move;

namespace {

constexpr int64_t Block = 8192;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 8192) & 0xff);
    return bytes;
}

// One line per block as the copy loops see it: its bytes and its failure.
std::string line(const BlockCopy& block) {
    const char* failure = block.failure == BlockCopy::Failure::None   ? ""
                          : block.failure == BlockCopy::Failure::Read ? " read failed"
                                                                      : " write failed";
    return std::to_string(block.bytes) + failure;
}

// What a copy loop sees and leaves: the blocks up to the end, the first failure or the stop
// after `stopAfter` blocks (0: no stop), and then the target's bytes.
struct Outcome {
    std::vector<std::string> blocks;
    std::string target;
    bool operator==(const Outcome&) const = default;
};

class BlockChunksTest : public ::testing::Test {
protected:
    // The blocks of one copy; `chunkBlocks` 0 moves one block at a time without BlockChunks,
    // as the copy did before it moved chunks.
    std::vector<std::string> copy(Move move, int chunkBlocks, int stopAfter) {
        auto source = platform::File::openRead("E:\\f.bin");
        auto target = platform::File::create("C:\\t.bin");
        EXPECT_TRUE(source && target);
        std::vector<std::string> blocks;
        if (!source || !target)
            return blocks;
        std::vector<char> buffer(static_cast<size_t>(Block * (chunkBlocks ? chunkBlocks : 1)));
        auto oneAtATime = [&]() -> BlockCopy {
            if (move == Move::Block)
                return target->copyBlockFrom(*source, buffer);
            int64_t n = source->read(buffer.data(), Block);
            if (n < 0)
                return {0, BlockCopy::Failure::Read, {}};
            if (n > 0 && target->write(buffer.data(), static_cast<size_t>(n)) != n)
                return {n, BlockCopy::Failure::Write, {}};
            return {n, BlockCopy::Failure::None, {}};
        };
        std::optional<BlockChunks> chunks;
        if (chunkBlocks)
            chunks.emplace(*source, *target, Block, buffer, move);
        for (;;) {
            BlockCopy block = chunks ? chunks->next() : oneAtATime();
            blocks.push_back(line(block));
            if (!block || block.bytes < Block || static_cast<int>(blocks.size()) == stopAfter)
                break;
        }
        return blocks;
    }

    Outcome outcome(Move move, int chunkBlocks, int stopAfter) {
        fs::remove(c / "t.bin");
        Outcome result{copy(move, chunkBlocks, stopAfter), {}};
        result.target = readAll(c / "t.bin");
        return result;
    }

    // The same in a child whose file size limit stops writes at `limit` bytes, as a full disk
    // would; the child sends its outcome back through a pipe.
    Outcome outcomeWithLimit(Move move, int chunkBlocks, uint64_t limit) {
        fs::remove(c / "t.bin");
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            std::string text;
            for (const std::string& block : copy(move, chunkBlocks, 0))
                text += block + "\n";
            (void)!::write(pipeFds[1], text.data(), text.size());
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        Outcome result;
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);)
            result.blocks.push_back(l);
        result.target = readAll(c / "t.bin");
        return result;
    }

    testsupport::TempMachine machine;
    fs::path e = machine.addDrive('e');
    fs::path c = machine.addDrive('c');
};

const char* name(Move move) { return move == Move::Block ? "block move" : "read then write"; }

} // namespace

// Sizes around block and chunk ends, with a chunk of 3 blocks and one of 128; stops after the
// first blocks and around the end of a chunk of 128.
TEST_F(BlockChunksTest, BlocksAndStoppedTargetsAreThoseOfOneBlockAtATime) {
    const std::vector<size_t> sizes = {0, 1, 8191, 8192, 8193, 3 * 8192 - 1, 3 * 8192, 3 * 8192 + 1,
                                       7 * 8192 + 100, 9 * 8192, 130 * 8192 + 5};
    for (Move move : {Move::Block, Move::ReadThenWrite}) {
        for (size_t size : sizes) {
            testsupport::TempMachine::writeFile(e / "f.bin", pattern(size));
            const Outcome whole = outcome(move, 0, 0);
            EXPECT_EQ(whole.target, pattern(size));
            for (int chunkBlocks : {3, 128}) {
                for (int stopAfter : {0, 1, 2, 3, 4, 127, 128, 129, 131}) {
                    if (stopAfter > static_cast<int>(whole.blocks.size()))
                        continue;
                    SCOPED_TRACE(std::string(name(move)) + ", " + std::to_string(size) + " bytes, chunk of " +
                                 std::to_string(chunkBlocks) + " blocks, stop after " + std::to_string(stopAfter));
                    EXPECT_EQ(outcome(move, chunkBlocks, stopAfter), outcome(move, 0, stopAfter));
                }
            }
        }
    }
}

// A write that fails part way (the file size limit, as a full disk) fails the same block, with
// the same bytes, and leaves the same target.
TEST_F(BlockChunksTest, FailedWriteFailsTheSameBlockAndLeavesTheSameTarget) {
    testsupport::TempMachine::writeFile(e / "f.bin", pattern(10 * 8192 + 300));
    for (Move move : {Move::Block, Move::ReadThenWrite}) {
        for (uint64_t limit : {0ul, 100ul, 8192ul, 3 * 8192ul, 3 * 8192ul + 1, 5 * 8192ul + 4000, 10 * 8192ul + 1}) {
            SCOPED_TRACE(std::string(name(move)) + ", limit " + std::to_string(limit));
            const Outcome expected = outcomeWithLimit(move, 0, limit);
            ASSERT_FALSE(expected.blocks.empty());
            EXPECT_NE(expected.blocks.back().find("write failed"), std::string::npos);
            EXPECT_EQ(outcomeWithLimit(move, 3, limit), expected);
            EXPECT_EQ(outcomeWithLimit(move, 128, limit), expected);
        }
    }
}
