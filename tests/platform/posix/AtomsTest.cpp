// Global atoms: names, references, the 255-character limit, sharing between processes and
// separation of machine folders.
#include "platform/Atoms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/CodePage.h"
#include "support/TempMachine.h"

namespace {

// A temporary machine folder, and a runtime folder of the test's own.
class Atoms : public ::testing::Test {
protected:
    void SetUp() override { machine_.useOwnRuntimeFolder(); }
    std::string name(uint16_t atom, int size = 256) {
        std::string buffer(static_cast<size_t>(size > 0 ? size : 1), 'x');
        unsigned length = platform::globalGetAtomName(atom, buffer.data(), size);
        return buffer.substr(0, length);
    }
    testsupport::TempMachine machine_;
};

// Runs `body` in a child process and tells whether it ended with status 0.
template <class Body>
bool inChild(Body body) {
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body() ? 0 : 1);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Atoms, AddFindNameAndDelete) {
    uint16_t atom = platform::globalAddAtom("E:\\items\\demo.kdx");
    ASSERT_GE(atom, 0xC000);
    EXPECT_EQ(platform::globalFindAtom("E:\\items\\demo.kdx"), atom);
    EXPECT_EQ(name(atom), "E:\\items\\demo.kdx");
    EXPECT_NE(platform::globalAddAtom("E:\\items\\other.kdx"), atom);

    EXPECT_EQ(platform::globalDeleteAtom(atom), 0);
    EXPECT_EQ(platform::globalFindAtom("E:\\items\\demo.kdx"), 0);
    EXPECT_EQ(name(atom), "");
    EXPECT_EQ(platform::globalDeleteAtom(atom), atom) << "an atom that is gone cannot be deleted";
    EXPECT_EQ(platform::globalFindAtom("never added"), 0);
}

TEST_F(Atoms, NamesUpTo255CharactersOnly) {
    struct Case {
        size_t length;
        bool taken;
    } cases[] = {{1, true}, {254, true}, {255, true}, {256, false}, {1000, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'a' + static_cast<char>(c.length % 26));
        uint16_t atom = platform::globalAddAtom(text);
        EXPECT_EQ(atom != 0, c.taken);
        EXPECT_EQ(platform::globalFindAtom(text), atom);
    }
}

TEST_F(Atoms, CaseInsensitiveNamesShareOneCountedAtom) {
    std::string lower = platform::fromUtf8("c:\\čáp\\Žluťoučký.kdx");
    std::string upper = platform::fromUtf8("C:\\ČÁP\\ŽLUŤOUČKÝ.KDX");
    uint16_t atom = platform::globalAddAtom(lower);
    ASSERT_NE(atom, 0);
    EXPECT_EQ(platform::globalAddAtom(upper), atom);
    EXPECT_EQ(platform::globalFindAtom(upper), atom);
    EXPECT_EQ(name(atom), lower) << "the name keeps the case it was added with";

    EXPECT_EQ(platform::globalDeleteAtom(atom), 0);
    EXPECT_EQ(platform::globalFindAtom(lower), atom) << "one reference is left";
    EXPECT_EQ(platform::globalDeleteAtom(atom), 0);
    EXPECT_EQ(platform::globalFindAtom(lower), 0);
}

TEST_F(Atoms, NameIsCutToTheBufferWithItsTerminatingZero) {
    std::string path254(254, 'p'), path255(255, 'q');
    uint16_t atom254 = platform::globalAddAtom(path254);
    uint16_t atom255 = platform::globalAddAtom(path255);
    ASSERT_NE(atom254, 0);
    ASSERT_NE(atom255, 0);

    char buffer[256];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(platform::globalGetAtomName(atom254, buffer, 255), 254u);
    EXPECT_EQ(std::string(buffer), path254) << "254 characters arrive whole";

    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(platform::globalGetAtomName(atom255, buffer, 255), 254u);
    EXPECT_EQ(std::string(buffer), path255.substr(0, 254));

    EXPECT_EQ(platform::globalGetAtomName(atom255, buffer, 1), 0u);
    EXPECT_EQ(buffer[0], '\0');
    buffer[0] = 'x';
    EXPECT_EQ(platform::globalGetAtomName(atom255, buffer, 0), 0u);
    EXPECT_EQ(buffer[0], 'x') << "a buffer of size 0 is not written";
    EXPECT_EQ(platform::globalGetAtomName(0, buffer, 255), 0u);
}

TEST_F(Atoms, NameEndsAtItsFirstNul) {
    uint16_t atom = platform::globalAddAtom(std::string("E:\\a.kdx\0E:\\b.kdx", 17));
    ASSERT_NE(atom, 0);
    EXPECT_EQ(name(atom), "E:\\a.kdx");
    EXPECT_EQ(platform::globalFindAtom("E:\\a.kdx"), atom);
}

TEST_F(Atoms, OtherProcessesOfTheMachineSeeTheAtom) {
    uint16_t atom = platform::globalAddAtom("C:\\handed\\over.kdx");
    ASSERT_NE(atom, 0);
    EXPECT_TRUE(inChild([&] {
        char buffer[255];
        return platform::globalGetAtomName(atom, buffer, sizeof buffer) == 18 &&
               std::string(buffer) == "C:\\handed\\over.kdx" && platform::globalDeleteAtom(atom) == 0;
    }));
    EXPECT_EQ(platform::globalFindAtom("C:\\handed\\over.kdx"), 0) << "deleted by the other process";
}

TEST_F(Atoms, ConcurrentAddsFromSeveralProcessesLoseNothing) {
    constexpr int processes = 4, perProcess = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < perProcess; ++i)
                ok = platform::globalAddAtom("name " + std::to_string(p) + "/" + std::to_string(i)) != 0 && ok;
            ::_exit(ok ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<uint16_t> atoms;
    for (int p = 0; p < processes; ++p)
        for (int i = 0; i < perProcess; ++i) {
            std::string text = "name " + std::to_string(p) + "/" + std::to_string(i);
            uint16_t atom = platform::globalFindAtom(text);
            EXPECT_NE(atom, 0) << text;
            EXPECT_EQ(name(atom), text);
            atoms.insert(atom);
        }
    EXPECT_EQ(atoms.size(), static_cast<size_t>(processes * perProcess));
}

TEST_F(Atoms, TwoMachineFoldersHaveTablesOfTheirOwn) {
    uint16_t first = platform::globalAddAtom("only here");
    ASSERT_NE(first, 0);
    {
        testsupport::TempMachine other;
        EXPECT_EQ(platform::globalFindAtom("only here"), 0);
        EXPECT_EQ(platform::globalAddAtom("elsewhere"), first) << "numbering starts afresh";
    }
    EXPECT_EQ(platform::globalFindAtom("only here"), first);
    EXPECT_EQ(platform::globalFindAtom("elsewhere"), 0);
}

} // namespace
