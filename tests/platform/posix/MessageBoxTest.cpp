// Message boxes: the console form's line and answers, and the replaceable handler.
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <stdio_ext.h>
#include <string>

using namespace platform;

namespace {

// Standard input and error of the test redirected to pipes while the object lives.
class ConsoleRedirect {
public:
    explicit ConsoleRedirect(const std::string& input) {
        int in[2], err[2];
        EXPECT_EQ(::pipe(in), 0);
        EXPECT_EQ(::pipe(err), 0);
        EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        ::close(in[1]);
        std::fflush(stderr);
        savedIn_ = ::dup(0);
        savedErr_ = ::dup(2);
        ::dup2(in[0], 0);
        ::dup2(err[1], 2);
        ::close(in[0]);
        ::close(err[1]);
        errRead_ = err[0];
    }
    ~ConsoleRedirect() {
        restore();
        ::close(errRead_);
    }
    // What was written on standard error.
    std::string error() {
        restore();
        std::string text;
        char buf[256];
        ssize_t n;
        while ((n = ::read(errRead_, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
        return text;
    }

private:
    void restore() {
        if (savedIn_ < 0)
            return;
        std::fflush(stderr);
        // Lines read ahead from the pipe must not answer a later question.
        ::__fpurge(stdin);
        std::clearerr(stdin);
        ::dup2(savedIn_, 0);
        ::dup2(savedErr_, 2);
        ::close(savedIn_);
        ::close(savedErr_);
        savedIn_ = savedErr_ = -1;
    }
    int savedIn_ = -1, savedErr_ = -1, errRead_ = -1;
};

TEST(MessageBox, ConsoleFormPrintsCaptionAndTextInUtf8) {
    ConsoleRedirect console("");
    // "Upozornění" and "Chyba při spouštění" in code page 1250.
    EXPECT_EQ(consoleMessageBox("Chyba p\xF8i spou\x9At\xECn\xED", "Upozorn\xECn\xED", MessageBoxButtons::Ok,
                                MessageBoxIcon::None),
              MessageBoxResult::Ok);
    EXPECT_EQ(console.error(), "Upozorn\xC4\x9Bn\xC3\xAD: Chyba p\xC5\x99i spou\xC5\xA1t\xC4\x9Bn\xC3\xAD\n");
}

TEST(MessageBox, ConsoleQuestionReadsOneLine) {
    const struct {
        const char* input;
        MessageBoxResult expected;
    } cases[] = {
        {"y\n", MessageBoxResult::Yes},     {"YES\n", MessageBoxResult::Yes}, {"a\n", MessageBoxResult::Yes},
        {"Ano\r\n", MessageBoxResult::Yes}, {" ano \n", MessageBoxResult::Yes}, {"yes", MessageBoxResult::Yes},
        {"n\n", MessageBoxResult::No},      {"yess\n", MessageBoxResult::No}, {"\n", MessageBoxResult::No},
        {"", MessageBoxResult::No},         {"no\nyes\n", MessageBoxResult::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        ConsoleRedirect console(c.input);
        EXPECT_EQ(consoleMessageBox("Nahradit?", "Chyba", MessageBoxButtons::YesNo, MessageBoxIcon::Information),
                  c.expected);
        EXPECT_EQ(console.error(), "Chyba: Nahradit?\n");
    }
}

TEST(MessageBox, InstalledHandlerTakesOverAndEmptyOneRestoresTheConsole) {
    std::string seen;
    auto previous = setMessageBoxHandler([&](std::string_view text, std::string_view caption, MessageBoxButtons,
                                             MessageBoxIcon) {
        seen = std::string(caption) + "|" + std::string(text);
        return MessageBoxResult::Yes;
    });
    EXPECT_FALSE(previous);
    {
        ConsoleRedirect console("");
        EXPECT_EQ(messageBox("text", "caption", MessageBoxButtons::YesNo), MessageBoxResult::Yes);
        EXPECT_EQ(console.error(), "");
    }
    EXPECT_EQ(seen, "caption|text");
    EXPECT_TRUE(setMessageBoxHandler({}));
    ConsoleRedirect console("");
    EXPECT_EQ(messageBox("text", "caption", MessageBoxButtons::YesNo), MessageBoxResult::No);
    EXPECT_EQ(console.error(), "caption: text\n");
}

} // namespace
