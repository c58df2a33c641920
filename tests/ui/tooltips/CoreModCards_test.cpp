// The cards of everything the core mod defines: their columns end level, hostile definitions draw and
// log once, each card gives way to the card of a smaller element inside its own, and every card stays
// inside the window at every resolution of the settings wherever its element lies.

#include <array>
#include <functional>
#include <vector>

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
#include "ui/tooltips/EquipmentStatTooltips.h"
#include "ui/tooltips/PassiveTooltip.h"
#include "ui/tooltips/RecipeDetails.h"
#include "ui/tooltips/RecipeTooltip.h"
#include "ui/tooltips/SkillsTooltip.h"
#include "ui/tooltips/TooltipBox.h"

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
        // Each card in a pass of its own, as one hover card shows at a time.
        const auto frame = [this] { renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f)); };
        for (int n = 0; n < 3; ++n) {
            frame();
            EXPECT_NO_THROW(drawDefinitionTooltip(definition, Kelvane::Rect(100, 500, 40, 40), renderer, {}));
            frame();
            EXPECT_NO_THROW(drawRecipeTooltip(renderer, Kelvane::Rect(100, 500, 40, 40), definition, {1}, 4.0f, {}));
            frame();
            EXPECT_NO_THROW(drawCraftTooltip(renderer, Kelvane::Rect(100, 500, 40, 40), definition, 4.0f, {}));
        }
        const std::string log = errors.text();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "one line: " << log;
    }
}

// A help icon lies on the element a card is shown for: whichever asks first, only the icon's small card
// is shown, and the item card's quads are not left behind.
TEST_F(CoreModCardsTest, EveryCardGivesWayToTheCardOfASmallerElementInside)
{
    const int person = manager.createEntity();
    manager.addComponent(person, Name("person", "Orla", "", "", "of the Long Shore"));
    Skills skills;
    skills.levels[core->skillSets.back().begin()->first] = 3;
    manager.addComponent(person, skills);
    const json& recipe = *core->recipes().front();
    const Kelvane::Rect element(600, 500, 300, 40);
    const Kelvane::Rect icon(870, 510, 12, 12);
    const EquipmentStatTooltip* attackRow = nullptr;
    for (const EquipmentStatTooltip& row : equipmentStatTooltips())
        if (row.labelMessage == 9)
            attackRow = &row;
    ASSERT_NE(attackRow, nullptr);
    const struct
    {
        const char* name;
        std::function<void()> draw;
    } cards[] = {
        {"definition", [&] { drawDefinitionTooltip(recipe, element, renderer, {}); }},
        {"recipe", [&] { drawRecipeTooltip(renderer, element, recipe, {}, 10.0f, {}); }},
        {"construction", [&] { drawCraftTooltip(renderer, element, recipe, 10.0f, {}); }},
        {"taught recipe", [&] { drawSkillRecipeTooltip(renderer, element, recipe, {}, 10.0f); }},
        {"skills", [&] { drawSkillsTooltip(renderer, manager, person, element); }},
        {"passive", [&] { drawPassiveTooltip(renderer, core->passives.front(), element); }},
        {"attack row", [&] { attackRow->draw(renderer, manager, person, element, {875.0f, 515.0f}); }},
    };
    const auto pass = [this] { renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f)); };
    const auto help = [&] { drawTooltipBox(renderer, icon, "Help"); };
    const auto queued = [this] {
        std::vector<std::array<float, 4>> places;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            places.push_back({quad.destination.x(), quad.destination.y(), quad.destination.width,
                              quad.destination.height});
        return places;
    };
    pass();
    help();
    const std::vector<std::array<float, 4>> helpAlone = queued();
    for (const auto& card : cards) {
        SCOPED_TRACE(card.name);
        pass();
        card.draw();
        EXPECT_FALSE(queued().empty()) << "the card alone is drawn";
        for (const bool cardFirst : {true, false}) {
            SCOPED_TRACE(cardFirst ? "card first" : "icon first");
            pass();
            if (cardFirst) {
                card.draw();
                help();
            } else {
                help();
                card.draw();
            }
            EXPECT_EQ(queued(), helpAlone);
        }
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
