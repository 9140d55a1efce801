// Window hand-off: registered messages, finding windows by class and caption, posted and
// sent messages between processes and threads, dead windows, malformed messages.
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/Atoms.h"
#include "platform/posix/Activation.h"
#include "support/EnvVar.h"
#include "support/TempMachine.h"

namespace {

using namespace std::chrono_literals;
using platform::WindowEndpoint;

// Every wait in these tests is bounded by this, so a fault shows as a failure, not a hang.
constexpr auto patience = 10s;

class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override { machine_.useOwnRuntimeFolder(); }
    testsupport::TempMachine machine_;
};

// Runs the endpoint's message loop until `done` holds or patience runs out.
template <class Done>
bool pumpUntil(WindowEndpoint& window, Done done) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pollfd p{static_cast<int>(window.eventSource().native), POLLIN, 0};
        if (::poll(&p, 1, 50) > 0)
            window.dispatch();
    }
    return true;
}

// A child process: waits for it with a bounded wait, kills it when it overstays.
bool reaped(pid_t pid) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Blocks until the child writes its one byte (it has published its window), bounded.
bool childReady(int readEnd) {
    pollfd p{readEnd, POLLIN, 0};
    char byte = 0;
    return ::poll(&p, 1, 10000) == 1 && ::read(readEnd, &byte, 1) == 1;
}

using testsupport::readFile;

TEST_F(WindowMessages, RegisteredNumbersAgreeAcrossProcessesAndDifferByName) {
    uint32_t next = platform::registerWindowMessage("Next Instance");
    EXPECT_GE(next, 0xC000u);
    EXPECT_LE(next, 0xFFFFu);
    EXPECT_EQ(platform::registerWindowMessage("Next Instance"), next);
    EXPECT_EQ(platform::registerWindowMessage("NEXT instance"), next);
    uint32_t other = platform::registerWindowMessage("Another Message");
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, next);
    EXPECT_EQ(platform::registerWindowMessage(""), 0u);
    EXPECT_EQ(platform::registerWindowMessage(std::string(256, 'm')), 0u);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        uint32_t numbers[2] = {platform::registerWindowMessage("Another Message"),
                               platform::registerWindowMessage("Next Instance")};
        ::_exit(::write(pipeFds[1], numbers, sizeof numbers) == sizeof numbers ? 0 : 1);
    }
    ::close(pipeFds[1]);
    uint32_t numbers[2] = {};
    EXPECT_EQ(::read(pipeFds[0], numbers, sizeof numbers), static_cast<ssize_t>(sizeof numbers));
    ::close(pipeFds[0]);
    EXPECT_TRUE(reaped(pid));
    EXPECT_EQ(numbers[0], other);
    EXPECT_EQ(numbers[1], next);
}

TEST_F(WindowMessages, FoundByClassAndCaptionTogether) {
    WindowEndpoint other("TOther", "Tavo Orvana", nullptr);
    ASSERT_TRUE(other.valid());
    EXPECT_FALSE(platform::findWindow("TForm1", "Tavo Orvana")) << "same caption, other class";
    {
        WindowEndpoint viewer("TForm1", "Tavo Orvana", nullptr);
        ASSERT_TRUE(viewer.valid());
        EXPECT_TRUE(viewer.first());
        auto found = platform::findWindow("TForm1", "Tavo Orvana");
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, viewer.handle());
        EXPECT_FALSE(platform::findWindow("TForm1", "Tavo"));
        EXPECT_FALSE(platform::findWindow("TForm2", "Tavo Orvana"));
    }
    EXPECT_FALSE(platform::findWindow("TForm1", "Tavo Orvana")) << "a closed window is gone";
}

// The whole hand-off of a second start against a viewer running in another process.
TEST_F(WindowMessages, HandOffToAnotherProcessReturnsAfterTheProcedureHasLoaded) {
    auto log = machine_.root() / "viewer.log";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        std::ofstream out(log);
        bool quit = false;
        uint32_t next = platform::registerWindowMessage("Next Instance");
        WindowEndpoint viewer("TForm1", "Tavo Orvana", [&](uint32_t msg, uintptr_t, intptr_t lParam) -> intptr_t {
            if (msg == platform::wmKeyDown)
                out << "key\n";
            if (msg == next) {
                char name[256] = {};
                platform::globalGetAtomName(static_cast<uint16_t>(lParam & 0xFFFF), name, 255);
                out << "load " << name << "\n" << std::flush;  // on disk before the reply
                return 42;
            }
            if (msg == 0x0010)
                quit = true;
            return 0;
        });
        viewer.onSetFocus([&] { out << "focus\n"; });
        viewer.onForeground([&] {
            auto activation = platform::posix::takePendingActivation();
            out << "foreground " << (activation ? activation->id + " " + std::to_string(activation->time) : "-")
                << "\n";
            if (activation) {
                auto age = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                 activation->requested);
                out << "age " << age.count() << "\n";
            }
            out << std::flush;
        });
        if (!viewer.valid() || ::write(ready[1], "r", 1) != 1)
            ::_exit(2);
        ::_exit(pumpUntil(viewer, [&] { return quit; }) ? 0 : 3);
    }
    ::close(ready[1]);
    ASSERT_TRUE(childReady(ready[0]));
    ::close(ready[0]);

    uint32_t next = platform::registerWindowMessage("Next Instance");
    auto window = platform::findWindow("TForm1", "Tavo Orvana");
    ASSERT_TRUE(window);
    EXPECT_TRUE(platform::postMessage(*window, platform::wmKeyDown, 0, 0));
    EXPECT_TRUE(platform::setFocus(*window));
    uint16_t atom = platform::globalAddAtom("E:\\items\\demo.kdx");
    ASSERT_NE(atom, 0);
    EXPECT_EQ(platform::sendMessage(*window, next, 0, atom), 42);
    EXPECT_EQ(readFile(log), "key\nfocus\nload E:\\items\\demo.kdx\n")
        << "the send returned only after the procedure had loaded";
    EXPECT_EQ(platform::globalDeleteAtom(atom), 0);
    {
        // The activation the desktop gave this start goes along, for the window manager.
        testsupport::EnvVar id("DESKTOP_STARTUP_ID", "browser/orvana/123-0-host_TIME4242");
        EXPECT_TRUE(platform::setForegroundWindow(*window));
    }
    // Without one, the age of this start goes: the window dates the request back to it.
    std::this_thread::sleep_for(20ms);  // an age that cannot round to nothing
    const auto ownAge = platform::posix::sinceStart();
    {
        testsupport::EnvVar id("DESKTOP_STARTUP_ID"), token("XDG_ACTIVATION_TOKEN");
        ::unsetenv("DESKTOP_STARTUP_ID");
        ::unsetenv("XDG_ACTIVATION_TOKEN");
        EXPECT_TRUE(platform::setForegroundWindow(*window));
    }
    EXPECT_TRUE(platform::postMessage(*window, 0x0010, 0, 0));
    EXPECT_TRUE(reaped(pid));
    std::string text = readFile(log);
    EXPECT_TRUE(text.starts_with("key\nfocus\nload E:\\items\\demo.kdx\n"
                                 "foreground browser/orvana/123-0-host_TIME4242 4242\nage "))
        << text;
    EXPECT_EQ(platform::globalFindAtom("browser/orvana/123-0-host_TIME4242"), 0) << "the window deletes the id";
    size_t last = text.find("foreground  0\nage ");
    ASSERT_NE(last, std::string::npos) << text;
    EXPECT_GE(std::stoll(text.substr(last + 18)), ownAge.count()) << "dated back to the start, not to the arrival";
}

TEST_F(WindowMessages, ReceiverThreadAnswersSendsAndGetsPosts) {
    std::atomic<bool> stop{false}, published{false};
    std::atomic<int> posted{0};
    std::thread receiver([&] {
        WindowEndpoint window("TForm1", "Tavo Orvana", [&](uint32_t msg, uintptr_t wParam, intptr_t lParam) -> intptr_t {
            if (msg == 0x8001)
                posted += static_cast<int>(wParam);
            return static_cast<intptr_t>(msg) + lParam;
        });
        published = window.valid();
        pumpUntil(window, [&] { return stop.load(); });
    });
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (!published && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    auto window = platform::findWindow("TForm1", "Tavo Orvana");
    EXPECT_TRUE(window);
    if (window) {
        EXPECT_TRUE(platform::postMessage(*window, 0x8001, 5, 0));
        EXPECT_EQ(platform::sendMessage(*window, 0xC123, 0, -0x123), 0xC000);
        EXPECT_EQ(posted.load(), 5) << "the post came first and has been handled";
    }
    stop = true;
    receiver.join();
}

TEST_F(WindowMessages, SendToOwnWindowRunsTheProcedureAtOnce) {
    int calls = 0;
    WindowEndpoint window("TForm1", "Tavo Orvana", [&](uint32_t, uintptr_t wParam, intptr_t) -> intptr_t {
        ++calls;
        return static_cast<intptr_t>(wParam) * 2;
    });
    auto found = platform::findWindow("TForm1", "Tavo Orvana");
    ASSERT_TRUE(found);
    EXPECT_EQ(platform::sendMessage(*found, 0xC001, 21, 0), 42);
    EXPECT_EQ(calls, 1);
}

// A handler may process messages itself (as the viewer does during a long job); a message
// handled by the inner loop is not delivered again by the outer one.
TEST_F(WindowMessages, NestedDispatchDeliversEachMessageOnce) {
    std::vector<std::string> events;
    WindowEndpoint* self = nullptr;
    WindowEndpoint window("TForm1", "Tavo Orvana", [&](uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
        events.push_back("begin " + std::to_string(msg));
        if (msg == 1)
            pumpUntil(*self, [&] { return events.size() >= 3; });
        events.push_back("end " + std::to_string(msg));
        return 0;
    });
    self = &window;
    for (uint32_t msg : {1u, 2u})
        ASSERT_TRUE(platform::postMessage(window.handle(), msg, 0, 0));
    EXPECT_TRUE(pumpUntil(window, [&] { return events.size() >= 4; }));
    window.dispatch();
    EXPECT_EQ(events, (std::vector<std::string>{"begin 1", "begin 2", "end 2", "end 1"}));
}

TEST_F(WindowMessages, SendGivesUpOnAWindowThatNeverAnswersOrDies) {
    WindowEndpoint silent("TSilent", "Never dispatches", nullptr);
    std::thread([&] {  // from another thread, so the direct call does not apply
        EXPECT_EQ(platform::sendMessage(silent.handle(), 0xC001, 0, 0, 200ms), 0);
    }).join();

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        WindowEndpoint dying("TForm1", "Tavo Orvana", [](uint32_t, uintptr_t, intptr_t) -> intptr_t { ::_exit(0); });
        if (::write(ready[1], "r", 1) != 1)
            ::_exit(2);
        pumpUntil(dying, [] { return false; });
        ::_exit(3);
    }
    ::close(ready[1]);
    ASSERT_TRUE(childReady(ready[0]));
    ::close(ready[0]);
    auto window = platform::findWindow("TForm1", "Tavo Orvana");
    ASSERT_TRUE(window);
    EXPECT_EQ(platform::sendMessage(*window, 0xC001, 0, 7), 0);
    EXPECT_TRUE(reaped(pid));
}

TEST_F(WindowMessages, WindowOfADeadProcessIsRemovedAndNotFound) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        // Dies without closing its window, leaving the socket behind.
        static WindowEndpoint* leaked = new WindowEndpoint("TForm1", "Tavo Orvana", nullptr);
        ::_exit(leaked->valid() && ::write(ready[1], "r", 1) == 1 ? 0 : 2);
    }
    ::close(ready[1]);
    ASSERT_TRUE(childReady(ready[0]));
    ::close(ready[0]);
    ASSERT_TRUE(reaped(pid));

    auto run = machine_.root() / "run";
    auto sockets = [&] {
        int count = 0;
        for (auto& entry : std::filesystem::recursive_directory_iterator(run))
            count += entry.is_socket();
        return count;
    };
    ASSERT_EQ(sockets(), 1);
    EXPECT_FALSE(platform::findWindow("TForm1", "Tavo Orvana"));
    EXPECT_EQ(sockets(), 0);
    EXPECT_FALSE(platform::postMessage(platform::WindowHandle{"/nonexistent/socket"}, 1, 0, 0));

    WindowEndpoint successor("TForm1", "Tavo Orvana", nullptr);
    EXPECT_TRUE(successor.first());
}

TEST_F(WindowMessages, SecondWindowOfTheSameClassAndCaptionIsFoundOnlyAfterTheFirst) {
    auto first = std::make_unique<WindowEndpoint>("TForm1", "Tavo Orvana", nullptr);
    WindowEndpoint second("TForm1", "Tavo Orvana", nullptr);
    ASSERT_TRUE(first->valid());
    ASSERT_TRUE(second.valid());
    EXPECT_TRUE(first->first());
    EXPECT_FALSE(second.first());
    EXPECT_EQ(platform::findWindow("TForm1", "Tavo Orvana"), first->handle());
    first.reset();
    EXPECT_EQ(platform::findWindow("TForm1", "Tavo Orvana"), second.handle());
}

TEST_F(WindowMessages, TwoMachineFoldersDoNotSeeEachOther) {
    WindowEndpoint viewer("TForm1", "Tavo Orvana", nullptr);
    uint32_t number = platform::registerWindowMessage("Only Here");
    {
        testsupport::TempMachine other;
        EXPECT_FALSE(platform::findWindow("TForm1", "Tavo Orvana"));
        EXPECT_EQ(platform::registerWindowMessage("Elsewhere"), number) << "numbering starts afresh";
    }
    EXPECT_TRUE(platform::findWindow("TForm1", "Tavo Orvana"));
    EXPECT_NE(platform::registerWindowMessage("Elsewhere"), number);
}

TEST_F(WindowMessages, MalformedMessagesAreDroppedAndTheWindowGoesOn) {
    std::vector<uint32_t> received;
    WindowEndpoint window("TForm1", "Tavo Orvana", [&](uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
        received.push_back(msg);
        return 0;
    });
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, window.handle().address.c_str(), sizeof address.sun_path - 1);
    auto raw = [&](const void* bytes, size_t size) {
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::send(fd, bytes, size, MSG_NOSIGNAL);
        ::close(fd);
    };
    struct {
        uint32_t magic, kind, msg, reserved;
        uint64_t wParam;
        int64_t lParam;
    } packet{0x5756524f, 1, 0x8001, 0, 0, 0};
    char big[4096] = {};
    std::memcpy(big, &packet, sizeof packet);
    raw("hello", 5);
    raw(big, sizeof big);  // a good packet followed by more: oversized
    auto badMagic = packet;
    badMagic.magic = 0;
    raw(&badMagic, sizeof badMagic);
    auto badKind = packet;
    badKind.kind = 99;
    raw(&badKind, sizeof badKind);
    int stream = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_NE(::connect(stream, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stream);

    EXPECT_TRUE(platform::postMessage(window.handle(), 0x8002, 0, 0));
    EXPECT_TRUE(pumpUntil(window, [&] { return !received.empty(); }));
    window.dispatch();
    EXPECT_EQ(received, std::vector<uint32_t>{0x8002});
}

TEST(Activation, ServerTimeAgoWrapsAndNeverSaysNow) {
    using platform::posix::serverTimeAgo;
    EXPECT_EQ(serverTimeAgo(5000, 1200ms), 3800u);
    EXPECT_EQ(serverTimeAgo(100, 300ms), 4294967096u) << "the server's clock wrapped meanwhile";
    EXPECT_EQ(serverTimeAgo(700, 700ms), 1u) << "0 would be the server's now";
    EXPECT_EQ(serverTimeAgo(700, -5ms), 700u);
}

TEST(Activation, TimeFollowsTheMarkOfTheId) {
    struct Case {
        const char* id;
        uint32_t time;
    } cases[] = {
        {"host-1234-0-firefox_TIME1707822", 1707822},
        {"a_TIME1_TIME99", 99},       // the last mark counts
        {"no-time", 0},
        {"x_TIME", 0},
        {"x_TIME12ab", 0},
        {"x_TIME4294967295", 4294967295u},
        {"x_TIME4294967296", 0},      // beyond an X time
        {"x_TIME99999999999999999999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(platform::posix::activationTime(c.id), c.time);
    }
}

} // namespace
