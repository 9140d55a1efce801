// Tests of the failures on demand: each kind of call fails on the Nth time with the error the
// system gives for the fault chosen, and only then.
#include "platform/Faults.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Folder.h"
#include "support/TempDrives.h"

using platform::faults::Error;
using platform::faults::Operation;

namespace {

class FaultsTest : public ::testing::Test {
public:
    std::string path(const std::string& rest) const { return drives.source() + rest; }

    // One call of each kind, with the error it gave.
    std::error_code open() { return platform::File::openRead(path("a.bin")).error(); }
    std::error_code create() { return platform::File::create(path("new.bin")).error(); }
    std::error_code list() {
        auto folder = platform::Folder::open(drives.source());
        std::vector<platform::FolderEntry> entries;
        return folder ? folder->list(entries, true) : folder.error();
    }
    // A block copy reads the source and writes the target, and says which side failed why.
    std::error_code copyBlock(platform::BlockCopy::Failure side) {
        auto source = platform::File::openRead(path("a.bin"));
        auto target = platform::File::create(path("copy.bin"));
        if (!source || !target)
            return std::make_error_code(std::errc::io_error);
        std::vector<char> buffer(100);  // the whole file: one read and one write per block
        platform::BlockCopy block = target->copyBlockFrom(*source, buffer);
        return block.failure == side ? block.error : std::error_code();
    }

protected:
    void SetUp() override { drives.write(path("a.bin"), std::string(100, 'a')); }

    testsupport::TempDrives drives;
};

} // namespace

TEST_F(FaultsTest, EachKindFailsOnTheNthCallWithTheChosenErrorAndOnlyThen) {
    struct Case {
        const char* name;
        Operation operation;
        Error error;
        int nth;
        std::function<std::error_code(FaultsTest&)> call;
    };
    const std::vector<Case> cases = {
        {"open", Operation::Open, Error::NotFound, 2, [](FaultsTest& t) { return t.open(); }},
        {"create", Operation::Create, Error::AccessDenied, 1, [](FaultsTest& t) { return t.create(); }},
        {"list", Operation::List, Error::AccessDenied, 3, [](FaultsTest& t) { return t.list(); }},
        {"read", Operation::Read, Error::AccessDenied, 2,
         [](FaultsTest& t) { return t.copyBlock(platform::BlockCopy::Failure::Read); }},
        {"write, disk full", Operation::Write, Error::DiskFull, 1,
         [](FaultsTest& t) { return t.copyBlock(platform::BlockCopy::Failure::Write); }},
        {"write, file too large", Operation::Write, Error::FileTooLarge, 2,
         [](FaultsTest& t) { return t.copyBlock(platform::BlockCopy::Failure::Write); }},
        {"open, too many files", Operation::Open, Error::TooManyOpenFiles, 1, [](FaultsTest& t) { return t.open(); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(test.call(*this)) << "fails before it is armed";
        platform::faults::Scope faults;
        faults.arm({test.operation, test.error, test.nth});
        const std::error_code expected = platform::faults::systemError(test.error);
        for (int call = 1; call <= test.nth + 1; ++call) {
            SCOPED_TRACE(call);
            std::error_code error = test.call(*this);
            if (call == test.nth) {
                EXPECT_EQ(error, expected);
                EXPECT_EQ(error.message(), expected.message());
            } else {
                EXPECT_FALSE(error) << error.message();
            }
        }
        EXPECT_GE(faults.calls(test.operation), test.nth + 1);
    }
}

TEST_F(FaultsTest, NamedFaultCountsOnlyCallsOnThatEntryAndMayPersist) {
    drives.write(path("b.bin"), "b");
    auto openB = [this] { return platform::File::openRead(path("b.bin")).error(); };
    for (bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "persistent" : "once");
        platform::faults::Scope faults;
        faults.arm({Operation::Open, Error::AccessDenied, 2, "b.bin", persistent});
        EXPECT_FALSE(open());
        EXPECT_FALSE(openB());
        EXPECT_FALSE(open());
        EXPECT_TRUE(openB());
        EXPECT_EQ(bool(openB()), persistent);
        faults.disarm();
        EXPECT_FALSE(openB());
        EXPECT_EQ(faults.calls(Operation::Open), 6);
    }
    EXPECT_FALSE(openB()) << "off again after the scope";
}

// A write that fills the disk part way through a block: the bytes that went out are counted,
// and the block fails with a full disk, not taken for whole.
TEST_F(FaultsTest, ShortWriteCountsTheBytesThatWentOutAndFailsTheBlock) {
    platform::faults::Scope faults;
    faults.arm({Operation::Write, Error::DiskFull, 1, "", false, true});
    auto source = platform::File::openRead(path("a.bin"));
    auto target = platform::File::create(path("copy.bin"));
    ASSERT_TRUE(source && target);
    std::vector<char> buffer(100);
    platform::BlockCopy block = target->copyBlockFrom(*source, buffer);
    EXPECT_EQ(block.failure, platform::BlockCopy::Failure::Write);
    EXPECT_EQ(block.error, std::errc::no_space_on_device);
    EXPECT_EQ(block.bytes, 50);
    ASSERT_TRUE(target->close() == std::error_code());
    EXPECT_EQ(drives.read(path("copy.bin")), std::string(50, 'a'));
}

// The copy tells a walk out of file handles and a refused file by these meanings.
TEST(Faults, SystemErrorsMeanWhatTheyAreNamed) {
    EXPECT_EQ(platform::faults::systemError(Error::DiskFull), std::errc::no_space_on_device);
    EXPECT_EQ(platform::faults::systemError(Error::AccessDenied), std::errc::permission_denied);
    EXPECT_EQ(platform::faults::systemError(Error::NotFound), std::errc::no_such_file_or_directory);
    EXPECT_EQ(platform::faults::systemError(Error::TooManyOpenFiles), std::errc::too_many_files_open);
}
