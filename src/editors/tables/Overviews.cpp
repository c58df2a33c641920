/*
 * Sorts abilities by skill and buildings by race, then draws each set as a captioned grid of small
 * pictures with tooltips under the pointer. The gathering step stores only ids, captions and map
 * counts; the drawing steps read those lists and look each id up again for its picture, so a table
 * has nothing to show until the gathering has run for it. Screen y grows upwards: later lines get
 * a smaller y, and the scroll offset is added to lift the content. Cells outside the window are
 * skipped but still take up their place.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "components/Ability.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/Race.h"
#include "data/history/BuildingDefinition.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "editors/tables/DataTableScreen.h"
#include "ui/tooltips/AbilityTooltip.h"
#include "ui/tooltips/BuildingTooltip.h"

namespace {

constexpr int kAbilityFrameSheet = 30;
constexpr int kBuildingGridSheet = 23;
constexpr int kBuildingFrameSheet = 24;
constexpr int kBuildingBadgeImage = 162;
constexpr int kAbilitiesPerLine = 15;
constexpr const char* kUnknownSkillCaption = "Unknown skill";

// Rounds up to whole lines: 15 abilities give 29 / 15 = 1 line, 16 give 30 / 15 = 2. An empty
// section still gets one line, which its caption needs.
int linesOf(std::size_t count)
{
    return std::max(1, static_cast<int>((count + kAbilitiesPerLine - 1) / kAbilitiesPerLine));
}

} // namespace

void DataTableScreen::gatherOverview()
{
    // All three lists are emptied whichever table is current, so nothing of the table shown before
    // remains; a table other than these two leaves them empty.
    abilitySections.clear();
    skillLessAbilities.clear();
    buildingGroups.clear();
    if (currentTable == AbilityTable) {
        const std::map<std::string, Skill>& skills = SkillDatabase::instance().skills();
        std::map<std::string, std::size_t> sectionOf;
        for (const auto& [id, skill] : skills) {
            // The size before the push is the index of the section about to be added. Indices stay
            // valid while the vector grows, where pointers or references might not.
            sectionOf[id] = abilitySections.size();
            abilitySections.push_back({skill.name, {}});
        }
        // Collects abilities naming a skill that has no record. It is kept apart from the sections
        // so that it can come last, and only if something landed in it.
        AbilitySection unknown{kUnknownSkillCaption, {}};
        for (const auto& [id, ability] : AbilityDatabase::instance().abilities()) {
            if (ability.skill.empty()) {
                skillLessAbilities.push_back(id);
                continue;
            }
            const auto section = sectionOf.find(ability.skill);
            (section == sectionOf.end() ? unknown : abilitySections[section->second]).abilityIds.push_back(id);
        }
        if (!unknown.abilityIds.empty())
            abilitySections.push_back(std::move(unknown));
    } else if (currentTable == BuildingTable) {
        BuildingRegistry& registry = BuildingRegistry::instance();
        // Held to the end of this branch, because both the walk over the definitions and the map
        // counts read the registry. The counts are stored here and are not renewed while drawing.
        WorldReadLock guard(registry.lock);
        std::map<std::string, std::vector<std::pair<std::string, int>>> byRace;
        for (const auto& [id, building] : registry.definitions) {
            // Buildings with no race, or with "-1" for one, belong to no group and are left out.
            if (building.race.empty() || building.race == "-1")
                continue;
            byRace[building.race].emplace_back(id, static_cast<int>(registry.findBuildingMapsOfType(id).size()));
        }
        // The player's own buildings name the "player" race, which no race record bears: its id stands in.
        const std::map<std::string, Race>& races = CharacterDatabase::instance().races;
        // Groups follow the order of the race ids, not of the names shown. The loop variable is
        // not const so that each list can be moved out of the map.
        for (auto& [race, buildings] : byRace) {
            const auto record = races.find(race);
            buildingGroups.push_back({record == races.end() ? race : record->second.name, std::move(buildings)});
        }
    }
}

void DataTableScreen::drawAbilityTable()
{
    const float s = uiScale;
    const float Y = std::ceil(s / 2.0f);
    const float picture = std::floor(23.0f * Y);
    const float cellSize = std::floor(25.0f * Y);
    const float T = window.y - std::floor(50.0f * s);
    const float lineStep = std::floor(18.0f * s);
    const float cellStep = std::floor(17.0f * s);
    const float line = lineHeight();
    const float o = std::floor(viewOffset());
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::TileSheet& frames = assets.getTileSheet(kAbilityFrameSheet);
    const std::map<std::string, Ability>& abilities = AbilityDatabase::instance().abilities();

    // Draws the ability's cell, `perLine` to a line from the anchor; the hovered one shows its tooltip.
    auto drawAbility = [&](const std::string& id, std::size_t k, glm::vec2 anchor, std::size_t perLine) {
        // With 15 to a line, k = 17 falls in column 2 of the second line. The caller must pass a
        // `perLine` of at least 1, as it divides here.
        const float x = std::floor(static_cast<float>(k % perLine) * cellStep + anchor.x);
        const float y = anchor.y - static_cast<float>(k / perLine) * lineStep;
        if (y > window.y || y + cellSize < 0.0f)
            return;
        // The ids were gathered earlier, so each is looked up again; one that is gone leaves its
        // place blank and the others where they were.
        const auto found = abilities.find(id);
        if (found == abilities.end())
            return;
        const Ability& ability = found->second;
        const Kelvane::Rect cell(x, y, cellSize, cellSize);
        renderer->drawTile(Kelvane::Rect(std::floor(x + Y), std::floor(y + Y), picture, picture),
                           assets.getAbilityTileSheet(ability.name), ability.image, 5.5f, 1.0f, Kelvane::WHITE);
        const bool hovered = cell.contains(pointer);
        if (hovered)
            drawAbilityTooltip(Manager::instance(), 0, *renderer, &ability, cell);
        renderer->drawTile(cell, frames, hovered ? 11 : 10, 5.4f, Y, Kelvane::WHITE);
    };

    // A section takes as many lines as its abilities need.
    int linesAbove = 0;
    const float anchorX = std::floor(100.0f * s);
    for (const AbilitySection& section : abilitySections) {
        // Only the sections include the scroll offset `o`. The block of abilities without a skill
        // is anchored without it and stays put while they move.
        const float anchorY = o + T - static_cast<float>(linesAbove) * lineStep;
        const int lines = linesOf(section.abilityIds.size());
        // Counted before the visibility test, since a section out of view must still push the
        // later ones down and add to the scroll range.
        linesAbove += lines;
        if (anchorY - static_cast<float>(lines - 1) * lineStep > window.y || anchorY + cellSize < 0.0f)
            continue;
        drawCell(section.caption,
                 glm::vec2(std::floor(anchorX - 80.0f * s), std::floor(anchorY + cellSize / 2.0f - line / 2.0f)), 0,
                 kTableHeaderColour, 0, 5.2f);
        for (std::size_t k = 0; k < section.abilityIds.size(); ++k)
            drawAbility(section.abilityIds[k], k, glm::vec2(anchorX, anchorY), kAbilitiesPerLine);
    }
    // The block of abilities without a skill starts right of the sections; its lines end at the window's edge.
    const float blockX = std::floor(350.0f * s);
    // Counts the cells that can start between blockX and the last place where a whole cell fits,
    // plus the first one. At scale 2 in a window 1000 wide, (1000 - 700 - 25) / 34 gives 8, so 9
    // fit. The inner max keeps a negative width from being cast to an unsigned number.
    const std::size_t fitting =
        cellStep > 0.0f ? static_cast<std::size_t>(std::max(0.0f, std::floor((window.x - blockX - cellSize) / cellStep))) + 1 : 1;
    const std::size_t perLine = std::min<std::size_t>(kAbilitiesPerLine, fitting);
    for (std::size_t k = 0; k < skillLessAbilities.size(); ++k)
        drawAbility(skillLessAbilities[k], k, glm::vec2(blockX, T - lineStep), perLine);
    // At this offset the cells of the last section line stand one lineStep above the window's
    // bottom edge. Sections that fit within T need no scrolling and give 0.
    setScrollRange(std::max(0.0f, static_cast<float>(linesAbove) * lineStep - T));
}

void DataTableScreen::drawBuildingTable()
{
    const float s = uiScale;
    const float o = std::floor(viewOffset());
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::TileSheet& grid = assets.getTileSheet(kBuildingGridSheet);
    const Kelvane::TileSheet& frames = assets.getTileSheet(kBuildingFrameSheet);
    const Kelvane::Texture& badge = assets.getUiImage(kBuildingBadgeImage);
    const float tw = static_cast<float>(grid.tileWidth);
    const float th = static_cast<float>(grid.tileHeight);
    const float x0 = std::floor(27.0f * s);
    const float top = std::floor(o + window.y - 40.0f * s);
    // A narrow window still shows one column.
    const float columnPitch = (tw + 3.0f) * s;
    // The test on the pitch prevents a division by zero once it is rounded down. With a pitch of
    // 40 at scale 1, a window 800 wide gives 740 / 40 = 18 columns.
    const int columns =
        std::max(1, columnPitch >= 1.0f ? static_cast<int>(std::floor(window.x - 60.0f * s) / std::floor(columnPitch)) : 1);
    const float linePitch = (th + 3.0f) * s;
    const Kelvane::Rect cellSize(0.0f, 0.0f, std::floor(tw * s), std::floor(th * s));
    const float line = lineHeight();
    BuildingRegistry& registry = BuildingRegistry::instance();
    // Must outlive the whole loop: `building` refers into the registry's definitions and is used
    // by the tooltip and the picture.
    WorldReadLock guard(registry.lock);

    // The height already used below `top` by captions and finished groups.
    float a = 0.0f;
    bool any = false;
    float lastBottom = 0.0f;
    for (const BuildingGroup& group : buildingGroups) {
        const float captionY = top - a - line;
        if (captionY <= window.y && captionY + line >= 0.0f)
            drawCell(group.caption, glm::vec2(x0, captionY), 0, kTableHeaderColour, 0, 10.0f);
        a += line + 2.0f * s;
        for (std::size_t k = 0; k < group.buildings.size(); ++k) {
            const auto& [id, maps] = group.buildings[k];
            const float x = std::floor(columnPitch * static_cast<float>(k % columns) + x0);
            // y is the cell's bottom edge, so even the first line lies one full pitch below the
            // caption; hence the + 1.
            const float y = top - std::floor(linePitch * static_cast<float>(k / columns + 1)) - a;
            // Noted before any cell is skipped, because the scroll range depends on the last cell
            // even when it is out of view.
            lastBottom = y;
            any = true;
            if (y > window.y || y + cellSize.height < 0.0f)
                continue;
            const auto found = registry.definitions.find(id);
            if (found == registry.definitions.end())
                continue;
            const BuildingDefinition& building = found->second;
            const Kelvane::Rect frame(std::floor(x - s), std::floor(y - s),
                                      std::floor(static_cast<float>(frames.tileWidth) * s),
                                      std::floor(static_cast<float>(frames.tileHeight) * s));
            const bool hovered = frame.contains(pointer);
            if (hovered)
                drawBuildingTooltip(*renderer, building, frame, {}, false);
            renderer->drawTile(Kelvane::Rect(x, y, cellSize.width, cellSize.height),
                               assets.getBuildingTileSheet(id), building.image, 20.4f, 1.0f, Kelvane::WHITE);
            // The badge sits at the cell's lower right corner and reaches one unit past its right
            // and bottom edges. The map count is centred on it.
            const Kelvane::Rect badgeRect(std::floor(x + cellSize.width - 7.0f * s), std::floor(y - s),
                                          std::floor(8.0f * s), std::floor(line + s));
            renderer->drawTexture(badgeRect, badge, 20.6f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
            renderer->drawTileMasked(frame, frames, renderer->spriteBatch->defaultMask, hovered ? 1 : 0, 20.5f,
                                     Kelvane::WHITE);
            drawCell(std::to_string(maps),
                     glm::vec2(std::floor(badgeRect.x() + badgeRect.width / 2.0f), std::floor(y - s)), 1,
                     kTableHeaderColour, 0, 20.6f);
        }
        const std::size_t n = group.buildings.size();
        a += std::floor(static_cast<float>(n / columns + 1) * linePitch + 4.0f * s);
    }
    // Measured with the view at the top: how far the last cell lies below the window's lower margin.
    if (o == 0.0f)
        setScrollRange(any ? std::max(0.0f, 5.0f * s - lastBottom) : 0.0f);
}
