// The freedesktop.org texts that declare the descriptor type: Exec quoting and the
// default-handler edit of mimeapps.list.
#include "platform/posix/XdgText.h"

#include <gtest/gtest.h>

using namespace platform::posix;

TEST(XdgText, ExecArgumentQuotesReservedCharacters) {
    struct Case {
        const char* argument;
        const char* quoted;
    } cases[] = {
        {"/media/cdrom/data/orv32.exe", "/media/cdrom/data/orv32.exe"},
        {"/media/TAVO CD/data/orv32.exe", "\"/media/TAVO CD/data/orv32.exe\""},
        {"/cd/\"x\"/a", "\"/cd/\\\"x\\\"/a\""},
        {"/cd/$HOME/`a`", "\"/cd/\\$HOME/\\`a\\`\""},
        {"/cd/a\\b", "\"/cd/a\\\\b\""},
        {"/cd/it's (1)", "\"/cd/it's (1)\""},
        {"/cd/100%", "/cd/100%%"},
        {"/cd/100% a", "\"/cd/100%% a\""},
        {"/cd/a=b:c,d", "/cd/a=b:c,d"},
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(desktopExecArgument(c.argument), c.quoted);
    }
}

TEST(XdgText, EntryEscapesTheExecValueOnTopOfItsQuoting) {
    // A backslash inside the quotes is escaped twice: once for the quoting, once for the
    // string value. A line break cannot end the key.
    std::string entry = desktopEntryText("Tavo Orvana", "/cd/a\\b\nc", "text/x-orvana", "orvana");
    EXPECT_NE(entry.find("\nExec=\"/cd/a\\\\\\\\b\\nc\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=text/x-orvana;\n"), std::string::npos) << entry;
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n"));
    // The launch feedback of a desktop, and the picture of its launch entry.
    EXPECT_NE(entry.find("\nIcon=orvana\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nStartupNotify=true\n"), std::string::npos) << entry;
    EXPECT_EQ(desktopEntryText("Tavo Orvana", "/cd/v", "a/b").find("Icon="), std::string::npos);
}

TEST(XdgText, DefaultApplicationKeepsEveryOtherByte) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"no file", "", "[Default Applications]\ntext/x-orvana=orvana-cd.desktop;\n"},
        {"older handler, CR LF, no end of line at the end",
         "# mine\r\n[Default Applications]\r\ntext/x-orvana=old.desktop;\r\n[Added Associations]\r\na/b=c;",
         "# mine\r\n[Default Applications]\r\ntext/x-orvana=orvana-cd.desktop;\r\n[Added Associations]\r\na/b=c;"},
        {"section without the type",
         "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\na/b=c;\n",
         "[Default Applications]\ntext/html=firefox.desktop\ntext/x-orvana=orvana-cd.desktop;\n\n"
         "[Added Associations]\na/b=c;\n"},
        {"no such section", "[Added Associations]\na/b=c;\n",
         "[Added Associations]\na/b=c;\n\n[Default Applications]\ntext/x-orvana=orvana-cd.desktop;\n"},
        {"already the handler", "[Default Applications]\ntext/x-orvana=orvana-cd.desktop;\n",
         "[Default Applications]\ntext/x-orvana=orvana-cd.desktop;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withDefaultApplication(c.before, "text/x-orvana", "orvana-cd.desktop"), c.after);
    }
}

TEST(XdgText, DefaultApplicationDropsOurLineOfAFormerTypeName) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"ours, with and without ';'",
         "[Default Applications]\r\ntext/x-orvana=orvana-cd.desktop;\r\ntext/x-old=orvana-cd.desktop\r\nb/c=d;\r\n",
         "[Default Applications]\r\nb/c=d;\r\napplication/x-orvana=orvana-cd.desktop;\r\n"},
        {"another handler's stays", "[Default Applications]\ntext/x-orvana=mine.desktop;\n",
         "[Default Applications]\ntext/x-orvana=mine.desktop;\napplication/x-orvana=orvana-cd.desktop;\n"},
        {"in another section it is not a default",
         "[Added Associations]\ntext/x-orvana=orvana-cd.desktop;\n",
         "[Added Associations]\ntext/x-orvana=orvana-cd.desktop;\n\n[Default Applications]\n"
         "application/x-orvana=orvana-cd.desktop;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withDefaultApplication(c.before, "application/x-orvana", "orvana-cd.desktop",
                                         {"text/x-orvana", "text/x-old"}),
                  c.after);
    }
}

TEST(XdgText, MimePackageEscapesItsTexts) {
    std::string package = mimePackageText("text/x-orvana", "A & <B>", {"*.kdx", "*.KDX"}, "i\"");
    EXPECT_NE(package.find("<comment>A &amp; &lt;B&gt;</comment>\n    <icon name=\"i&quot;\"/>"), std::string::npos) << package;
    EXPECT_NE(package.find("<glob pattern=\"*.kdx\"/>\n    <glob pattern=\"*.KDX\"/>"), std::string::npos) << package;
}
