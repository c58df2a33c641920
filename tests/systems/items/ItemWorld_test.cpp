// The item world reads the core's texts for its test alone: the suites after it, in the same process,
// find the texts they had before it.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "systems/items/ItemsTestSupport.h"

namespace {

// One test of the item world, set up and taken down as the runner does.
class OneItemWorldTest : public ItemWorld
{
  public:
    void TestBody() override {}
    void setUpAndTakeDown()
    {
        SetUp();
        ASSERT_FALSE(MessageDatabase::instance().damageTypes.empty()) << "the core's texts were read";
        TearDown();
    }
};

TEST(ItemWorldTexts, TheSuitesAfterItFindTheTextsTheyHad)
{
    MessageDatabase& texts = MessageDatabase::instance();
    const SavedModTexts around;
    forgetModTexts();
    texts.messages = {Kelvane::TextLabel("a text of the suite before", Kelvane::WHITE, 0)};
    texts.abilityTargets[3] = "a target of the suite before";
    {
        OneItemWorldTest test;
        test.setUpAndTakeDown();
    }
    ASSERT_EQ(texts.messages.size(), 1u);
    EXPECT_EQ(texts.messages[0].text, "a text of the suite before");
    EXPECT_EQ(texts.abilityTargets, (std::map<int, std::string>{{3, "a target of the suite before"}}));
    EXPECT_TRUE(texts.damageTypes.empty());
    EXPECT_TRUE(texts.document.is_null());
}

} // namespace
