// The browsers' handler entries: only ours change, a file that has them comes back byte for
// byte, and a text that is not the file's JSON shape is refused.
#include "platform/BrowserJson.h"

#include <gtest/gtest.h>

#include <string>

using platform::withChromiumAutoOpen;
using platform::withFirefoxSystemHandler;

namespace {

struct Case {
    const char* name;
    std::string before;
    std::string after;  // empty: refused
};

TEST(BrowserJson, FirefoxHandlerEntry) {
    const std::string ours = R"("application/x-orvana":{"action":4,"ask":false,"extensions":["kdx"]})";
    const Case cases[] = {
        {"missing file", "",
         R"({"defaultHandlersVersion":{},"mimeTypes":{)" + ours +
             R"(},"schemes":{},"isDownloadsImprovementsAlreadyMigrated":false})"},
        {"without the member that makes it Firefox's", R"({"mimeTypes":{}})",
         R"({"mimeTypes":{)" + ours + R"(},"defaultHandlersVersion":{}})"},
        {"other entries keep their order and values",
         R"({"defaultHandlersVersion":{},"mimeTypes":{"application/pdf":{"action":3,"extensions":["pdf"]}},"schemes":{"mailto":{"stubEntry":true}},"isDownloadsImprovementsAlreadyMigrated":true})",
         R"({"defaultHandlersVersion":{},"mimeTypes":{"application/pdf":{"action":3,"extensions":["pdf"]},)" + ours +
             R"(},"schemes":{"mailto":{"stubEntry":true}},"isDownloadsImprovementsAlreadyMigrated":true})"},
        {"asked before, saved to disk, other extension",
         R"({"defaultHandlersVersion":{"cs":1},"mimeTypes":{"application/x-orvana":{"action":0,"ask":true,"extensions":["kdy"],"handlers":[null]}}})",
         R"({"defaultHandlersVersion":{"cs":1},"mimeTypes":{"application/x-orvana":{"action":4,"ask":false,"extensions":["kdy","kdx"],"handlers":[null]}}})"},
        {"has it, in its own spacing", "{ \"defaultHandlersVersion\": {}, \"mimeTypes\": { \"application/x-orvana\": "
                                       "{\"ask\": false, \"action\": 4, \"extensions\": [\"KDX\"]} } }\n",
         "{ \"defaultHandlersVersion\": {}, \"mimeTypes\": { \"application/x-orvana\": {\"ask\": false, \"action\": 4, \"extensions\": [\"KDX\"]} } }\n"},
        {"non-ASCII text stays", "{\"defaultHandlersVersion\":{},\"mimeTypes\":{},\"n\":\"Ukázka ☺\"}",
         R"({"defaultHandlersVersion":{},"mimeTypes":{)" + ours + "},\"n\":\"Ukázka ☺\"}"},
        {"not JSON", "{\"mimeTypes\":{", ""},
        {"not UTF-8", "{\"n\":\"\xe1\"}", ""},
        {"an array", "[]", ""},
        {"mimeTypes of another kind", R"({"mimeTypes":[]})", ""},
        {"our entry of another kind", R"({"mimeTypes":{"application/x-orvana":"x"}})", ""},
        {"nested beyond any settings file", std::string(100000, '[') + std::string(100000, ']'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto after = withFirefoxSystemHandler(c.before, "application/x-orvana", "kdx");
        if (c.after.empty()) {
            EXPECT_FALSE(after);
        } else {
            ASSERT_TRUE(after);
            EXPECT_EQ(*after, c.after);
            EXPECT_EQ(withFirefoxSystemHandler(*after, "application/x-orvana", "kdx"), after) << "second run";
        }
    }
}

TEST(BrowserJson, ChromiumAutoOpenList) {
    const Case cases[] = {
        {"no download settings", R"({"browser":{"x":1.5},"a":[1,2]})",
         R"({"browser":{"x":1.5},"a":[1,2],"download":{"extensions_to_open":"kdx"}})"},
        {"other settings of downloads", R"({"download":{"directory_upgrade":true}})",
         R"({"download":{"directory_upgrade":true,"extensions_to_open":"kdx"}})"},
        {"other types", R"({"download":{"extensions_to_open":"pdf:kdxx"}})",
         R"({"download":{"extensions_to_open":"pdf:kdxx:kdx"}})"},
        {"has it in another case", "{\"download\": {\"extensions_to_open\": \"pdf:KDX\"}}",
         "{\"download\": {\"extensions_to_open\": \"pdf:KDX\"}}"},
        {"empty file", "", ""},
        {"download of another kind", R"({"download":"x"})", ""},
        {"list of another kind", R"({"download":{"extensions_to_open":["kdx"]}})", ""},
        {"trailing garbage", "{}x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto after = withChromiumAutoOpen(c.before, "kdx");
        if (c.after.empty()) {
            EXPECT_FALSE(after);
        } else {
            ASSERT_TRUE(after);
            EXPECT_EQ(*after, c.after);
            EXPECT_EQ(withChromiumAutoOpen(*after, "kdx"), after) << "second run";
        }
    }
}

} // namespace
