// The building menu of the core mod drawn by the real OpenGL backend under Xvfb and saved in the build
// folder as screenshots/building_menu.png: a settler's first buildings, the well picked with its
// stone slot filled from the backpack, and that slot's choices open, the settlement's stock among them
// with its price.

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Resource.h"
#include "components/Stackable.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "ui/hud/building/DrawBuildingMenu.h"
#include "ui/items/CoreShotTest.h"

namespace {

// Used both as the index into the region list and as the player's region, so the menu finds the
// village where the player stands.
constexpr int kShotRegion = 0;

class BuildingMenuScreenshot : public CoreShotTest
{
  protected:
    // Puts the region list back from the copy and empties the faction registry under its write
    // lock, because the test fills both shared objects with a village of its own.
    ~BuildingMenuScreenshot() override
    {
        RegionMap::instance().worldRegions.regions = savedRegions;
        WorldWriteLock guard(FactionRegistry::instance().lock);
        FactionRegistry::instance().reset();
    }

    // Makes an item of the core mod that counts as a stack. A resourceType of 0 leaves the
    // Resource component off, so such a stack can match a slot by its id but not by a resource
    // type.
    int stack(const std::string& id, int count, int resourceType)
    {
        const int item = coreItem(id);
        manager.addComponent(item, Stackable{});
        manager.getComponent<Stackable>(item).count = count;
        if (resourceType > 0) {
            Resource resource;
            resource.type = resourceType;
            manager.addComponent(item, resource);
        }
        return item;
    }

    // Copied at construction, before the test replaces the list with a single region.
    const std::vector<WorldRegion> savedRegions = RegionMap::instance().worldRegions.regions;
};

} // namespace

TEST_F(BuildingMenuScreenshot, TheWellPickedWithItsStoneChoicesOpenThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    if (!openCoreShot())
        return;
    // A settler's first buildings.
    Crafter crafter;
    // The catalogue is later required to be as long as this set, so each id must be a building the
    // core mod defines; an item or a misspelt id would make the lengths differ.
    crafter.knownRecipes = {"core_2_Campfire",   "core_2_Timber_Wall",   "core_2_Wooden_Door", "core_2_Plank_Floor",
                            "core_2_Workbench",  "core_2_Storage_Chest", "core_2_Bedroll",     "core_2_Stairs_Down",
                            "core_2_Palisade",   "core_2_Well",          "core_2_Table",       "core_2_Signpost"};
    manager.addComponent(player, crafter);
    Equipment equipment;
    // The two fieldstone stacks, of 3 and 1, stay separate entries, which is why the open slot is
    // expected to show both of them beside the village's stock.
    equipment.backpack[0] = static_cast<std::uint32_t>(stack("core_2_Firewood", 4, 0));
    equipment.backpack[1] = static_cast<std::uint32_t>(stack("core_2_Fieldstone", 3, 2));
    equipment.backpack[2] = static_cast<std::uint32_t>(stack("core_2_Fieldstone", 1, 2));
    equipment.backpack[3] = static_cast<std::uint32_t>(coreItem("core_2_Waterskin"));
    equipment.gold = 40;
    manager.addComponent(player, equipment);

    // A village of others in the player's region, with stone to sell.
    {
        FactionRegistry& factions = FactionRegistry::instance();
        // Held until the end of the block, so the lock is released before the menu is updated and
        // drawn.
        WorldWriteLock guard(factions.lock);
        factions.reset();
        Faction& village = factions.createSettlement("Hollin", kShotRegion, 500, "hearthfolk");
        village.resources = {{"core_2_Fieldstone", 12.0}};
        std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
        regions.assign(1, WorldRegion{});
        // The region points to the village by its id; without this link the stock of 12 would
        // belong to a settlement the player's region does not know.
        regions[0].settlementId = village.id;
    }
    manager.getComponent<Position2D>(player).region = kShotRegion;
    manager.getComponent<Player>(player).state = PlayerState::BuildingMenu;

    DrawBuildingMenu menu(manager);
    // The update fills the catalogue, so it has to come before the length check and the pick.
    menu.update(16.6f);
    ASSERT_EQ(menu.catalogue.size(), crafter.knownRecipes.size());
    menu.pickBuilding(EntityDatabase::instance().getDefinitionJson("core_2_Well"));
    ASSERT_EQ(menu.selectedBuilding, "core_2_Well");
    // Opens the choices of the first slot. The options and their squares are read after the shot,
    // once the menu has been drawn.
    menu.selectedSlot = 0;
    shoot("building_menu.png", [&](Kelvane::Renderer& renderer, float) { menu.drawUI(renderer); });
    EXPECT_GE(menu.options.size(), 3u) << "both carried stacks of stone and the village's stock";
    const auto drawn = [&](const Kelvane::Rect& r) {
        // Looks at the middle pixel of a rectangle; one that is still opaque black counts as not
        // drawn.
        return gl->pixel(static_cast<int>(r.x() + r.width / 2.0f), static_cast<int>(r.y() + r.height / 2.0f)) !=
               Kelvane::Color(0, 0, 0, 255);
    };
    for (const DrawBuildingMenu::ChoiceOption& option : menu.options)
        EXPECT_TRUE(drawn(option.square)) << "choice " << option.item << option.purchase;
    for (const Kelvane::Rect& slot : menu.slotRects)
        EXPECT_TRUE(drawn(slot));
}

// What is typed into the search field reads against the field: the field's own colour and the
// brightest or darkest of its text lie far apart.
TEST_F(BuildingMenuScreenshot, TheTypedSearchReadsAgainstItsField)
{
    REQUIRE_DISPLAY_OR_SKIP();
    // Without an opened shot there is no frame to read pixels from, so the test ends here.
    if (!openCoreShot())
        return;
    Crafter crafter;
    crafter.knownRecipes = {"core_2_Timber_Wall", "core_2_Wooden_Door"};
    manager.addComponent(player, crafter);
    manager.addComponent(player, Equipment{});
    manager.getComponent<Player>(player).state = PlayerState::BuildingMenu;
    DrawBuildingMenu menu(manager);
    // Written straight into the box, with no key events, and then taken up by the update.
    menu.searchBox.text = "WWWWW";
    menu.update(16.6f);
    shoot("building_search.png", [&](Kelvane::Renderer& renderer, float) { menu.drawUI(renderer); });
    const Kelvane::Rect box = menu.searchRect;
    ASSERT_GT(box.width, 0.0f);
    // The weights add up to 1, so the result runs from 0 for black to 255 for white.
    const auto lightness = [](Kelvane::Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; };
    // The field is the colour most of its pixels have.
    std::map<std::tuple<int, int, int>, int> counts;
    std::vector<Kelvane::Color> seen;
    // Two pixels are left out on each side, so the field's border neither counts as its colour nor
    // passes for text.
    for (int y = static_cast<int>(box.y()) + 2; y < static_cast<int>(box.y() + box.height) - 2; ++y)
        for (int x = static_cast<int>(box.x()) + 2; x < static_cast<int>(box.x() + box.width) - 2; ++x) {
            const Kelvane::Color c = gl->pixel(x, y);
            ++counts[{c.r, c.g, c.b}];
            seen.push_back(c);
        }
    ASSERT_FALSE(seen.empty());
    // The most frequent colour is taken as the field, which holds as long as the letters cover
    // less of it than the background does. On a tie the first colour in the map's order is taken.
    const auto field = std::max_element(counts.begin(), counts.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    const float fieldLightness = lightness(Kelvane::Color(std::get<0>(field), std::get<1>(field), std::get<2>(field), 255));
    float farthest = 0.0f;
    for (const Kelvane::Color& c : seen)
        farthest = std::max(farthest, std::abs(lightness(c) - fieldLightness));
    // Measured in either direction, so light text on a dark field and dark text on a light one
    // both count. A field of lightness 40 needs a pixel of at least 140.
    EXPECT_GE(farthest, 100.0f) << "the field's lightness is " << fieldLightness;
}
