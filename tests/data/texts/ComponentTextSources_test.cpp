/*
 * Checks that a Name takes its definition's text from the installed lookup and falls back to
 * message 100 when the lookup finds nothing.
 */
#include <gtest/gtest.h>

#include "components/Name.h"
#include "data/texts/ComponentTextSources.h"
#include "data/texts/MessageDatabase.h"

namespace {

TEST(ComponentTextSources, NameOfAnUnknownDefinitionIsMessage100)
{
    auto& messages = MessageDatabase::instance().messages;
    const auto saved = messages;
    // 101 entries, so that index 100 is the last one.
    messages.assign(101, Kelvane::TextLabel("other", Kelvane::Color(), 0));
    messages[100].text = "Something unknown";

    installComponentTextSources([](const std::string& id) -> std::optional<std::string> {
        if (id == "core_2_Wolf")
            return "Wolf";
        return std::nullopt;
    });
    Name known;
    known.deserialize("core_2_Wolf|Rex|||");
    Name unknown;
    unknown.deserialize("removed_mod_Thing|Thing|||");
    EXPECT_EQ(known.definitionName, "Wolf");
    EXPECT_EQ(unknown.definitionName, "Something unknown");

    // The lookup is static, so it is removed before the shared messages are restored.
    Name::setTextSources({});
    messages = saved;
}

} // namespace
