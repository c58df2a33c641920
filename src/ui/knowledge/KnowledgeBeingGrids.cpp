// The being page's sub-pages: relations (portraits by kind; a click opens that being), skills (icons
// with levels) and recipes (item pictures with the recipe card). Each is a grid under a heading in the
// left quarter of the right panel.

#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "components/Crafter.h"
#include "components/Glyph.h"
#include "components/Name.h"
#include "components/Relations.h"
#include "components/Skills.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/ItemSlots.h"
#include "ui/knowledge/KnowledgeScreen.h"
#include "ui/tooltips/RecipeTooltip.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kGridFrameSheet = 30;
// Only the colour of this message is used; the heading's words come from the component names.
constexpr int kGridHeadingColourMessage = 382;
constexpr int kNoRecipesMessage = 779;
// Relation kinds in the order shown, with their headings: spouse, children, parents, siblings, late
// spouses.
constexpr std::array<std::pair<int, int>, 5> kRelationHeadings{
    {{RelationKind::spouse, 408}, {RelationKind::children, 409}, {RelationKind::parents, 410},
     {RelationKind::siblings, 411}, {RelationKind::lateSpouses, 412}}};

// The y axis points up, so the area reaches from 10 units above the panel's foot to origin.y. At
// scale 1, a panel at (100, 50) of width 424 with origin.y 300 gives x 108, y 60, width 100 and
// height 240.
Kelvane::Rect gridArea(const Kelvane::Rect& right, glm::vec2 origin, float s)
{
    const float bottom = std::floor(right.y() + 10.0f * s);
    return Kelvane::Rect(std::floor(right.x() + 8.0f * s), bottom, std::floor((right.width - 24.0f * s) * 0.25f),
                         std::floor(origin.y - bottom));
}

Kelvane::Rect gridClip(const Kelvane::Rect& area, float s)
{
    // Trims two units at the top and two at the foot so scrolled pictures stay off the frame's
    // edges. The lower limit of 0 keeps a very low area from giving a negative height.
    return Kelvane::Rect(area.x(), area.y() + 2.0f * s, area.width, std::max(0.0f, area.height - 4.0f * s));
}

// A type without a name gives an empty heading, unlike the page's buttons, which show the unknown
// text.
std::string gridComponentName(int type)
{
    const auto& names = MessageDatabase::instance().componentTypeNames;
    const auto found = names.find(type);
    return found == names.end() ? std::string() : found->second;
}

void placeGridScroll(Kelvane::Scroll& scroll, const Kelvane::Rect& area, float s)
{
    // The bar straddles the area's left edge and stops short of its ends. Bounds are set before
    // setPosition, which takes its corner from them. The wheel area is the whole grid, so the
    // wheel works away from the bar too.
    scroll.bounds = Kelvane::Rect(std::floor(area.x() - 3.0f * s), std::floor(area.y() + s), std::floor(5.0f * s),
                                  area.height - std::floor(2.0f * s));
    scroll.setPosition({scroll.bounds.x(), scroll.bounds.y()});
    scroll.wheelArea = area;
}

} // namespace

// Draws the heading on the area's upper edge and the frame around the grid. The grids call it last
// and outside their component test, so a being without the component still gets a titled, empty
// frame.
void KnowledgeScreen::drawGridFrame(Kelvane::Renderer& renderer, const Kelvane::Rect& area, const std::string& heading)
{
    const float s = GlobalSettings::instance().getUiScale();
    const int previousFont = renderer.currentFont;
    // The heading has its own font; the former one is put back below because callers go on
    // measuring and drawing with the current font.
    renderer.setCurrentFont(2);
    Kelvane::TextLabel label(heading, MessageDatabase::instance().getMessage(kGridHeadingColourMessage).color, 0);
    label.parseMarkup = false;
    renderer.drawText(label, {area.x() + 2.0f * s, area.y() + area.height}, 20.4f);
    renderer.setCurrentFont(previousFont);
    renderer.drawTile(area, AssetRegistry::instance().getTileSheet(kGridFrameSheet), 0, 20.3f, s, Kelvane::WHITE);
}

// Lays out one block per relation kind from the top down: a heading, then rows of portraits. The
// cursor carries the foot of one block to the next, and a click is remembered until the whole grid
// has been drawn.
void KnowledgeScreen::drawRelations(Kelvane::Renderer& renderer, glm::vec2 origin)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect area = gridArea(rightPanel, origin, s);
    const Kelvane::Rect clip = gridClip(area, s);
    placeGridScroll(subPageScroll, area, s);
    const int being = static_cast<int>(selectedBeing);
    if (manager->has<Relations>(being)) {
        // Portraits grow in whole steps: scale 2 gives k = 1 and cells of 52, scale 4 gives k = 2
        // and cells of 104.
        const float k = std::ceil(s / 3.0f);
        const float c = std::floor(52.0f * k);
        const float p = c + 2.0f * s;
        // Portraits per row. An area 250 wide at scale 2 gives (250 - 20) / 56, so 4. At least 1,
        // as the count is a divisor below.
        const int n = std::max(1, static_cast<int>((area.width - 10.0f * s) / p));
        const float b = std::ceil(s / 1.5f);
        const float sc = subPageScroll.getOffset();
        Kelvane::InputManager* input = manager->inputManager;
        // Without input the pointer is (-1, -1), and input is used only inside the hover branch,
        // so the grid relies on lying at non-negative coordinates.
        const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
        const auto& relations = manager->getComponent<Relations>(being).relations;
        // Kept without the scroll offset; the offset is added where a heading is placed and taken
        // off again when the cursor is read back from a cell.
        float cursor = area.y() + area.height;
        int cells = 0;
        int kinds = 0;
        unsigned picked = 0;
        for (const auto& [kind, headingMessage] : kRelationHeadings) {
            const auto found = relations.find(kind);
            // A kind missing from the map gets no heading and no space. One that is present with
            // no beings still gets its heading.
            if (found == relations.end())
                continue;
            ++kinds;
            cursor -= std::floor(static_cast<float>(renderer.getFontHeight()) + 5.0f * s);
            const glm::vec2 headingAt(std::floor(area.x() + 5.0f * s), std::floor(cursor + sc));
            Kelvane::TextLabel heading = MessageDatabase::instance().getMessage(headingMessage);
            renderer.drawTextAt(heading, headingAt, clip, 20.4f);
            int i = 0;
            for (const int other : found->second) {
                // Skipped before i is raised, so a being that is gone leaves no gap in the row.
                if (other == 0 || !manager->has<Name>(other))
                    continue;
                // With four to a row, i = 5 lands in column 1 of the second row, two pitches below
                // the heading.
                const Kelvane::Rect cell(std::floor(headingAt.x + s + static_cast<float>(i % n) * p),
                                         std::floor(headingAt.y - static_cast<float>(i / n + 1) * p), c, c);
                Kelvane::Color colour = assets.getColor(10);
                // Both tests are needed: a portrait scrolled partly out of the clip still has its
                // full rectangle, and its hidden part must not react.
                if (cell.contains(pointer) && clip.contains(pointer)) {
                    colour = assets.getColor(11);
                    drawTooltipBox(renderer, cell, Kelvane::escapeMarkup(manager->getComponent<Name>(other).getFullName()));
                    if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                        picked = static_cast<unsigned>(other);
                        // Spends the press, so that nothing handled later in the frame answers the
                        // same click.
                        input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                        clickSound();
                    }
                }
                // A being without a Glyph shows no picture but keeps its cell, with its tooltip
                // and its click.
                if (manager->has<Glyph>(other)) {
                    drawGlyphLayersClipped(renderer, manager->getComponent<Glyph>(other), cell, clip, 20.4f, colour);
                    renderer.drawTile(Kelvane::Rect(std::floor(cell.x() - 2.0f * b), std::floor(cell.y() - 2.0f * b),
                                                    c + 4.0f * b, c + 4.0f * b),
                                      assets.getTileSheet(kGridFrameSheet), 0, 20.6f, s, Kelvane::WHITE, clip);
                }
                // The foot of the latest row without scrolling, from which the next kind's heading
                // is measured.
                cursor = cell.y() - sc;
                ++i;
                ++cells;
            }
        }
        // The counts are complete only after the loops, so the range is settled here, while the
        // offset used above was read under the range of the previous draw.
        settleScrollRange(subPageScroll, static_cast<float>(cells / n + 1) * c - (area.height - 4.0f * s) +
                                             static_cast<float>(kinds) * static_cast<float>(renderer.getFontHeight()) +
                                             2.0f * s);
        // Selecting waits until the loops are done, because they walk a reference to the present
        // being's relations.
        if (picked != 0)
            selectBeing(picked);
    }
    drawGridFrame(renderer, area, gridComponentName(54));
}

// Fills rows of icons from the top left. Unlike the other two grids it neither scrolls nor clips,
// so the pointer is tested against the cell alone.
void KnowledgeScreen::drawSkills(Kelvane::Renderer& renderer, glm::vec2 origin)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect area = gridArea(rightPanel, origin, s);
    const int being = static_cast<int>(selectedBeing);
    if (manager->has<Skills>(being)) {
        const float u = s / 1.5f;
        // At scale 3, u is 2, an icon is 60 wide and the step q is 72; an area 300 wide then takes
        // (300 - 30) / 66, so 4 icons to a row.
        const float t = std::floor(30.0f * u);
        const int n = std::max(1, static_cast<int>((area.width - 10.0f * s) / (30.0f * u + 2.0f * s)));
        const float q = t + 4.0f * s;
        const float fh = static_cast<float>(renderer.getFontHeight());
        const glm::vec2 pointer = manager->inputManager ? interfacePointer(*manager->inputManager) : glm::vec2(-1.0f);
        const SkillDatabase& skills = SkillDatabase::instance();
        int i = 0;
        for (const auto& [id, level] : manager->getComponent<Skills>(being).levels) {
            // Unlearned skills take no cell, as i is not raised for them.
            if (level <= 0)
                continue;
            const Kelvane::Rect cell(static_cast<float>(i % n) * q + 4.0f * s + area.x(),
                                     std::floor(area.y() + area.height - static_cast<float>(i / n + 1) * q), t, t);
            // Raised before the image test, so a skill without an image keeps its cell and its
            // tooltip.
            ++i;
            const Skill& skill = skills.getSkill(id);
            // A negative image index means no picture, and then the level box is left out as well.
            if (skill.image >= 0) {
                renderer.drawTile(cell, assets.getSkillTileSheet(id), skill.image, 23.3f, u, Kelvane::WHITE);
                // The level box sits on the icon's lower right corner, reaching two units past its
                // right side and one below it.
                const Kelvane::Rect box(std::floor(cell.x() + cell.width - 8.0f * s), std::floor(cell.y() - s),
                                        std::floor(10.0f * s), std::floor(fh + s));
                renderer.drawTexture(box, assets.getUiImage(162), 23.6f, Kelvane::WHITE);
                Kelvane::TextLabel number(std::to_string(level), assets.getColor(1), 1);
                // The x given is the box's middle, which goes with the label's centred alignment
                // of 1.
                renderer.drawText(number, {std::floor(box.x() + box.width / 2.0f), box.y()}, 23.7f);
            }
            if (cell.contains(pointer))
                drawTooltipBox(renderer, cell, skill.name + "\n\n" + skill.description);
        }
    }
    drawGridFrame(renderer, area, gridComponentName(61));
}

// Each known recipe id is looked up as a JSON definition and drawn as its item's picture,
// background and frame. All three take the clip, since the rows move with the scroll offset.
void KnowledgeScreen::drawRecipes(Kelvane::Renderer& renderer, glm::vec2 origin)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect area = gridArea(rightPanel, origin, s);
    const Kelvane::Rect clip = gridClip(area, s);
    placeGridScroll(subPageScroll, area, s);
    const int being = static_cast<int>(selectedBeing);
    if (manager->has<Crafter>(being)) {
        const float u = s / 1.5f;
        const float v = std::floor(32.0f * u);
        const int n = std::max(1, static_cast<int>((area.width - 10.0f * s) / (30.0f * u + 2.0f * s)));
        const float q = v + 4.0f * s;
        const float sc = subPageScroll.getOffset();
        const glm::vec2 pointer = manager->inputManager ? interfacePointer(*manager->inputManager) : glm::vec2(-1.0f);
        const EntityDatabase& entities = EntityDatabase::instance();
        int i = 0;
        for (const std::string& id : manager->getComponent<Crafter>(being).knownRecipes) {
            const nlohmann::json& definition = entities.getDefinitionJson(id);
            // Ids whose definition is no object or has no "item" are passed over before i is
            // raised, so i ends as the number of recipes drawn.
            if (!definition.is_object() || !definition.contains("item"))
                continue;
            // At scale 3, v is 64 and q is 76. With four to a row, i = 5 stands 88 right of the
            // area's left side and, unscrolled, 152 below its top.
            const Kelvane::Rect cell(static_cast<float>(i % n) * q + 4.0f * s + area.x(),
                                     std::floor(sc + area.y() + area.height - static_cast<float>(i / n + 1) * q), v, v);
            ++i;
            drawItemImage(definition, renderer, cell, 23.7f, Kelvane::WHITE, clip);
            renderer.drawTexture(cell, assets.getUiImage(6), 20.4f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f),
                                 1.0f, clip);
            // The frame, not the picture, is the hover target. At scale 3 it reaches 4 past the
            // picture on each side while pictures lie 12 apart, so neighbouring frames do not
            // overlap and one recipe at most shows its card.
            const Kelvane::Rect frame(std::floor(cell.x() - 2.0f * u), std::floor(cell.y() - 2.0f * u),
                                      std::floor(v + 4.0f * u), std::floor(v + 4.0f * u));
            // Frames are partly transparent until hovered, when the full white replaces this
            // alpha.
            Kelvane::Color frameColour(255, 255, 255, 0x9B);
            if (frame.contains(pointer) && clip.contains(pointer)) {
                frameColour = Kelvane::WHITE;
                // Stays 0 unless "craftable" is an object with a whole number as "time"; checking
                // the types first keeps get<int> from throwing on other JSON values.
                float minutes = 0.0f;
                const auto craftable = definition.find("craftable");
                if (craftable != definition.end() && craftable->is_object()) {
                    const auto time = craftable->find("time");
                    if (time != craftable->end() && time->is_number_integer())
                        minutes = static_cast<float>(time->get<int>());
                }
                drawRecipeTooltip(renderer, frame, definition, {}, minutes, CrafterEntry{});
            }
            renderer.drawTexture(frame, assets.getUiImage(23), 20.5f, frameColour, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f),
                                 1.0f, clip);
        }
        // Rows times pitch plus a margin, less the area's height. Nine recipes, four to a row, at
        // scale 3 make 3 rows: 228 + 18, so an area 200 high leaves a range of 46.
        settleScrollRange(subPageScroll, static_cast<float>(i / n + 1) * q + 6.0f * s - area.height);
        // A crafter of no item says so: the bare grid read as a page that failed to show.
        if (i == 0) {
            Kelvane::TextLabel none = MessageDatabase::instance().getMessage(kNoRecipesMessage);
            // The text goes one font height below the upper edge, as drawText is given the line's
            // lower side.
            const float F = static_cast<float>(renderer.getFontHeight());
            renderer.drawText(none, {area.x() + 4.0f * s, std::floor(area.y() + area.height - 4.0f * s - F)}, 20.4f);
        }
    }
    drawGridFrame(renderer, area, gridComponentName(15));
}
