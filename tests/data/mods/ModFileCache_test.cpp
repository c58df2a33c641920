#include "data/mods/ModFileCache.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/io/OutsideJson.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "data/mods/LoaderSupport.h"

using nlohmann::json;

// A mod file read over and over while it is edited, broken, nested too deep and mended: each read gives
// and logs what a fresh read of its text at that moment does, whatever was kept of it before, and a
// loader changing the document it was given changes no later read.
TEST(ModFileCache, EveryReadGivesAndLogsWhatAFreshReadOfTheTextNowDoes)
{
    TempWorkFolder folder;
    forgetKeptModDocuments();
    const std::string deep = "{\"a\": " + std::string(300, '[') + std::string(300, ']') + "}";
    const std::vector<std::string> texts = {
        R"({"a": 1, "b": [1, "x"]})", R"({"a": 1, "b": [1, "x"]})", R"({"a": 1, "b": [1, "x"]})",
        // The same length, the same shape, another value.
        R"({"a": 2, "b": [1, "x"]})", R"({"a": 2, "b": [1, "x"]})", R"({"a": 2, "b": [1, "x"]})",
        R"({"a": 2, "b": [1, )",      R"({"a": 2, "b": [1, )",      R"({"a": 2, "b": [1, "x"]})",
        deep,                         deep,                         deep,
        R"({"a": 1, "b": [1, "x"]})", R"({"a": 1, "b": [1, "x"]})",
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("read " + std::to_string(i));
        writeTestFile("data/mods/mine/a.json", texts[i]);
        json fresh;
        bool freshRead = false;
        std::string freshLog;
        {
            LogCapture log;
            freshRead = Kelvane::readOutsideJson(fresh, "data/mods/mine", "a.json");
            freshLog = log.text();
        }
        json document = {{"left", "over"}};
        LogCapture log;
        EXPECT_EQ(readModFile(document, "data/mods/mine/a.json"), freshRead);
        EXPECT_EQ(document, freshRead ? fresh : json());
        EXPECT_EQ(log.text(), freshLog);
        if (document.is_object())
            document["a"] = "changed by its loader";
    }
    forgetKeptModDocuments();
}
