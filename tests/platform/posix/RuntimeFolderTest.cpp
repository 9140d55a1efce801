// The private runtime folder of the hand-off, where /tmp is shared with other users.
#include "platform/posix/RuntimeFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Machine.h"
#include "platform/posix/MachineFolder.h"
#include "support/TempMachine.h"

namespace fs = std::filesystem;
using namespace platform::posix;

namespace {

// XDG_RUNTIME_DIR unset while the object lives.
class WithoutRuntimeDir {
public:
    WithoutRuntimeDir() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            old_ = old;
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~WithoutRuntimeDir() {
        if (!old_.empty())
            ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    }

private:
    std::string old_;
};

} // namespace

// A name in /tmp that someone else holds, or that is open to others, gives way to the next
// one; once made, that place stays the one every start finds, also when the first is freed.
TEST(RuntimeFolder, NameHeldByAnotherUserGivesWayToOneStablePrivatePlace) {
    testsupport::TempMachine tm;
    WithoutRuntimeDir noRuntime;
    const std::string base = "/tmp/orvana-" + std::to_string(::geteuid()) + "-" +
                             hex64(stableHash(fs::canonical(platform::machineFolder()).string()));
    struct Cleanup {
        std::string base;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(base, ec);
            fs::remove_all(base + ".1", ec);
        }
    } cleanup{base};
    ASSERT_EQ(::mkdir(base.c_str(), 0777), 0);
    ::chmod(base.c_str(), 0777);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(base.c_str(), 65534, 65534), 0);  // held by nobody
    }

    std::optional<std::string> place = runtimeFolder();
    ASSERT_TRUE(place);
    EXPECT_EQ(*place, base + ".1");
    struct stat st;
    ASSERT_EQ(::lstat(place->c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    fs::remove(base);
    EXPECT_EQ(runtimeFolder(), base + ".1");
}
