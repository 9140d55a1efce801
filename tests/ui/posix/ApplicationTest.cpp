// Tests of the application object: ending the loop, nested message processing, the pass during
// long work, error report.
#include "ui/Application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "UiTestSupport.h"
#include "ui/Form.h"
#include "ui/Image.h"

using namespace ui;

TEST(Application, TerminateEndsTheLoopAfterTheHandlerHasRunToItsEnd) {
    uitest::HeadlessApp app;
    Form main("TMain");
    std::vector<std::string> log;
    application().post([&] {
        application().Terminate();
        log.push_back("handler goes on");
        // A nested processing (a copy's progress) only notes the request.
        application().post([&] { log.push_back("nested call"); });
        application().ProcessMessages();
        log.push_back("handler ends");
    });
    application().post([&] { log.push_back("after terminate"); });
    application().Run();
    EXPECT_TRUE(application().Terminated());
    EXPECT_EQ(log, (std::vector<std::string>{"handler goes on", "after terminate", "nested call", "handler ends"}));
    EXPECT_TRUE(main.Visible());
}

TEST(Application, ExceptionOfAHandlerIsReportedAndTheLoopGoesOn) {
    uitest::HeadlessApp app;
    application().Title = "Tavo";
    Form main("TMain");
    auto* image = main.add<Image>("image");
    image->SetBounds(0, 0, 10, 10);
    image->OnClick = [](Object*) { throw std::runtime_error("Cannot open file x"); };
    bool later = false;
    application().post([&] { main.click(1, 1); });
    application().post([&] { later = true; application().Terminate(); });
    application().Run();
    EXPECT_TRUE(later);
    ASSERT_EQ(app.messages, std::vector<std::string>{"Tavo: Cannot open file x"});
    EXPECT_EQ(app.icons[0], platform::MessageBoxIcon::Error);
}

TEST(Application, WatchedDescriptorIsServedByTheLoop) {
    uitest::HeadlessApp app;
    Form main("TMain");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string got;
    application().watchEvents({fds[0]}, [&] {
        char c;
        if (::read(fds[0], &c, 1) == 1)
            got += c;
        if (c == '!')
            application().Terminate();
    });
    ASSERT_EQ(::write(fds[1], "hi!", 3), 3);
    application().Run();
    application().unwatchEvents({fds[0]});
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(got, "hi!");
}

TEST(Application, PassDuringWorkRunsPostedCallsAtOnceAndServesSourcesSoon) {
    uitest::HeadlessApp app;
    Form main("TMain");
    int posted = 0;
    for (int i = 0; i < 3; ++i) {
        application().post([&] { ++posted; });
        application().ProcessMessagesDuringWork();
        EXPECT_EQ(posted, i + 1);
    }
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    bool served = false;
    application().watchEvents({fds[0]}, [&] {
        char c;
        served = ::read(fds[0], &c, 1) == 1;
    });
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    // The work calls it as fast as it can; the source is looked at within a moment.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!served && std::chrono::steady_clock::now() < until)
        application().ProcessMessagesDuringWork();
    application().unwatchEvents({fds[0]});
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_TRUE(served);
}
