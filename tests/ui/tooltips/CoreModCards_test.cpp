// The cards of everything the core mod defines: their columns end level, hostile definitions draw and
// log once, and every card stays inside the window at every resolution of the settings wherever its
// element lies.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CardTestSupport.h"
#include "CoreModCardSupport.h"
#include "Kelvane/log/LogCapture.h"
#include "components/Crafter.h"
#include "components/Name.h"
#include "components/Skills.h"
#include "ui/LayoutCheck.h"
#include "ui/hud/HudTestSupport.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/DefinitionDetails.h"
#include "ui/tooltips/DefinitionTooltip.h"
#include "ui/tooltips/PassiveTooltip.h"
#include "ui/tooltips/RecipeDetails.h"
#include "ui/tooltips/RecipeTooltip.h"
#include "ui/tooltips/SkillsTooltip.h"

namespace {

using nlohmann::json;

class CoreModCardsTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        for (int image : {21, 123, 162})
            assets.uiImages[image] = namedTexture(hudImage(image), 32, 32);
        // The core mod's rule is 6 pixels high.
        assets.uiImages[17] = namedTexture(hudImage(17), 64, 6);
        core = std::make_unique<CoreModCards>();
    }
    void TearDown() override
    {
        core.reset();
        for (int image : {21, 123, 162})
            assets.uiImages.erase(image);
        HudTest::TearDown();
    }

    // Body and column as the definition card starts them.
    static std::pair<Kelvane::TextLabel, Kelvane::TextLabel> describedColumns(const json& definition)
    {
        Kelvane::TextLabel body("", Kelvane::WHITE, 0);
        Kelvane::TextLabel column("", Kelvane::WHITE, 2);
        body.wrapWidth = column.wrapWidth = 408;
        const std::string description = cardText(definition.value("description", ""));
        body.appendColorText(description, Kelvane::WHITE);
        column.appendColorText(description, kInvisibleText);
        return {body, column};
    }

    const CardMessages texts;
    std::unique_ptr<CoreModCards> core;
};

// For every definition and recipe of the core mod, the column ends on the body's last line, so each
// value stands beside its caption and nothing of the column hangs below the card.
TEST_F(CoreModCardsTest, EveryCardsColumnsEndLevel)
{
    const LogCapture errors;
    ASSERT_GT(core->definitions.size(), 200u);
    for (const json& definition : core->definitions) {
        SCOPED_TRACE(definition.value("id", "?"));
        auto [body, column] = describedColumns(definition);
        buildDefinitionDetails(definition, body, column, false, {});
        EXPECT_EQ(lineBreaks(body), lineBreaks(column)) << body.text << "\n--\n" << column.text;
    }
    ASSERT_GT(core->recipes().size(), 50u);
    for (const json* recipe : core->recipes()) {
        SCOPED_TRACE(recipe->value("id", "?"));
        for (const bool missing : {false, true}) {
            Kelvane::TextLabel body("", Kelvane::WHITE, 0);
            Kelvane::TextLabel column("", Kelvane::WHITE, 2);
            body.wrapWidth = column.wrapWidth = 408;
            buildRecipeDetails(*recipe, body, column, missing ? std::vector<int>{1, 2, 3} : std::vector<int>{}, 12.0f,
                               CrafterEntry{});
            EXPECT_EQ(lineBreaks(body), lineBreaks(column)) << body.text << "\n--\n" << column.text;
        }
    }
    EXPECT_EQ(errors.text(), "") << "the core mod's cards find everything they name";
}

// A definition with a value of the wrong kind, or a recipe naming what nobody defines: every card draws,
// nothing is thrown, and each fault is logged once however many frames the card is shown.
TEST_F(CoreModCardsTest, HostileDefinitionsDrawAndLogEachFaultOnce)
{
    json base = {{"id", "hostile_axe"},
                 {"name", "Axe"},
                 {"description", "Heavy."},
                 {"components", {"item", "weapon", "armor"}},
                 {"item", {{"type", 1}, {"image", 0}}},
                 {"weapon", {{"type", 0}, {"hands", 1}, {"attack_speed", 1.0}}},
                 {"craftable", {{"tools", {1}}, {"time", 4}}}};
    const struct
    {
        const char* name;
        const char* key;
        json value;
        const char* logged;
    } cases[] = {
        {"a weight in words", "weight", "heavy", "weight"},
        {"armour as a list", "armor", json::array(), "armor"},
        {"biomes as a number", "craftable", {{"biomes", 5}, {"time", 4}}, "craftable.biomes"},
        {"a material nobody defines", "craftable", {{"resources", {{{"id", "hostile_nothing"}, {"amount", 2}}}}},
         "hostile_nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json definition = base;
        definition["id"] = std::string("hostile_") + c.key + std::to_string(&c - cases);
        definition[c.key] = c.value;
        const LogCapture errors;
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_NO_THROW(drawDefinitionTooltip(definition, Kelvane::Rect(100, 500, 40, 40), renderer, {}));
            EXPECT_NO_THROW(drawRecipeTooltip(renderer, Kelvane::Rect(100, 500, 40, 40), definition, {1}, 4.0f, {}));
            EXPECT_NO_THROW(drawCraftTooltip(renderer, Kelvane::Rect(100, 500, 40, 40), definition, 4.0f, {}));
        }
        const std::string log = errors.text();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "one line: " << log;
    }
}

// Every definition, recipe, skill set and passive of the core mod, its element at each corner of the
// window at each resolution of the settings: every quad inside the window, every text inside its card.
TEST_F(CoreModCardsTest, EveryCoreCardStaysInsideTheWindowAtEveryResolution)
{
    const LogCapture errors;
    MeasuringRenderer measuring;
    measuring.loadFont(0, dejaVuPath, 14);
    measuring.initSpriteBatch();
    const int person = manager.createEntity();
    manager.addComponent(person, Name("person", "Orla", "", "", "of the Long Shore"));
    manager.addComponent(person, Skills{});
    const std::vector<const json*> recipes = core->recipes();
    for (const auto& entry : settings.resolutions) {
        const glm::ivec2 size = entry.second;
        const glm::vec2 window(size);
        settings.resolution = size;
        const float e = 40.0f;
        for (const Kelvane::Rect element : {Kelvane::Rect(0, 0, e, e), Kelvane::Rect(window.x - e, 0, e, e),
                                            Kelvane::Rect(0, window.y - e, e, e),
                                            Kelvane::Rect(window.x - e, window.y - e, e, e)}) {
            std::size_t card = 0;
            const auto check = [&](const auto& draw) {
                SCOPED_TRACE(testing::Message() << size.x << " x " << size.y << " at " << layoutRectText(element)
                                                << ", card " << card++);
                measuring.shown.clear();
                measuring.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
                draw();
                std::vector<Kelvane::Rect> boxes;
                for (const Kelvane::QueuedQuad& quad : measuring.queuedQuads())
                    if (quad.texture == hudImage(15))
                        boxes.push_back(quad.destination);
                ASSERT_EQ(boxes.size(), 1u);
                expectQuadsInWindow(measuring, window);
                expectTextsInBoxes(measuring.shown, boxes);
                measuring.end();
            };
            for (const json& definition : core->definitions)
                check([&] { drawDefinitionTooltip(definition, element, measuring, {}); });
            for (std::size_t i = 0; i < recipes.size(); ++i) {
                // Each kind of recipe card in turn, one a recipe.
                switch (i % 3) {
                case 0:
                    check([&] { drawRecipeTooltip(measuring, element, *recipes[i], {1, 2}, 30.0f, CrafterEntry{}); });
                    break;
                case 1:
                    check([&] { drawCraftTooltip(measuring, element, *recipes[i], 30.0f, {3}); });
                    break;
                default:
                    check([&] { drawSkillRecipeTooltip(measuring, element, *recipes[i], {}, 30.0f); });
                }
            }
            for (const auto& set : core->skillSets) {
                manager.getComponent<Skills>(person).levels = set;
                check([&] { drawSkillsTooltip(measuring, manager, person, element); });
            }
            for (const Passive& passive : core->passives)
                check([&] { drawPassiveTooltip(measuring, passive, element); });
        }
    }
    EXPECT_EQ(errors.text(), "");
}

} // namespace
