/*
 * Draws a building's card in one pass. It first gathers the produced goods, the taken goods and
 * the texts, then measures them to get the card's height, places the card near its element inside
 * the window, and finally draws from the top down. Heights and drawing offsets are computed apart
 * from the same scale, line height and slot size, so a change to one block's spacing has to be
 * made in both places. While drawing, `lowest` carries the bottom edge of what has been placed so
 * far to the next block.
 */
#include "ui/tooltips/BuildingTooltip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingDefinition.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int buildingCardBackground = 15;
constexpr int buildingCardSeparator = 17;
constexpr int buildingResourceSheet = 37;
constexpr int buildingItemsSheet = 6;
constexpr int buildingProducesMessage = 366;
constexpr int buildingTakesMessage = 367;
constexpr int buildingEnablesMessage = 487;
constexpr int buildingTrainsMessage = 498;
constexpr int buildingDetailsMessage = 672;
constexpr int buildingUnknownMessage = 100;

// Colour of `type`, or of `fallback` when the colour table has no entry for it. With equal
// arguments, as in (6, 6), the choice makes no difference.
Kelvane::Color buildingColour(int type, int fallback)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    return assets.colors.contains(type) ? assets.getColor(type) : assets.getColor(fallback);
}

// Display name of an entity, escaped because it ends up inside the colour tags of the details. A
// definition that is no object, or whose name is missing or not a string, gives the text of
// message 100.
std::string buildingEntityName(const std::string& id)
{
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(id);
    // find runs only on an object; otherwise end() merely gives `name` a value, and the is_object
    // test comes first below so that `name` is not dereferenced.
    const auto name = definition.is_object() ? definition.find("name") : definition.end();
    if (!definition.is_object() || name == definition.end() || !name->is_string())
        return MessageDatabase::instance().getMessage(buildingUnknownMessage).text;
    return Kelvane::escapeMarkup(name->get<std::string>());
}

std::string workerOccupation(const std::string& worker)
{
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(worker);
    if (!definition.is_object())
        return "???";
    const auto persona = definition.find("persona");
    if (persona == definition.end() || !persona->is_object())
        return "???";
    const auto occupation = persona->find("occupation");
    return occupation != persona->end() && occupation->is_string() ? Kelvane::escapeMarkup(occupation->get<std::string>())
                                                                   : std::string("???");
}

// A product or an input: the definition's picture, or the icon of a resource type, in an item slot.
void drawBuildingGoodSlot(Kelvane::Renderer& renderer, const Kelvane::Rect& slot, float c2,
                          const std::string& entity, int resourceType)
{
    // The empty slot lies at depth 199.2 and the picture at 199.4, between them leaving room for
    // the slot's own layer. `resourceType` matters only when `entity` is empty.
    drawItemSlot(renderer, slot, Kelvane::Rect(), 199.2f, false, false, 0, false);
    if (!entity.empty())
        drawItemImage(EntityDatabase::instance().getDefinitionJson(entity), renderer, slot, 199.4f,
                      Kelvane::WHITE);
    else
        renderer.drawTile(slot, AssetRegistry::instance().getTileSheet(buildingResourceSheet), resourceType,
                          199.4f, c2, Kelvane::WHITE);
}

} // namespace

void drawBuildingTooltip(Kelvane::Renderer& renderer, const BuildingDefinition& building, const Kelvane::Rect& element,
                         const std::set<std::string>& filter, bool details)
{
    // This object stays alive until the function returns, so it spans all the drawing below. When
    // it is not shown, nothing is gathered or measured.
    const HoverCard hoverCard(renderer, element);
    if (!hoverCard.shown())
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    const float cap = tooltipMetrics(s).cap;
    // Whole-number scale for the pixel art of slots and icons: a UI scale of 1 or 2 gives 1, and 3
    // gives 2.
    const float c2 = std::ceil(s / 2.0f);
    const Kelvane::TileSheet& items = assets.getTileSheet(buildingItemsSheet);
    const float slotW = static_cast<float>(items.tileWidth) * c2;
    const float slotH = static_cast<float>(items.tileHeight) * c2;
    // At least one slot per row, since perRow later divides and takes remainders. The inner max
    // keeps the divisor here from dropping below 1.
    const int perRow = std::max(1, static_cast<int>((cap - 4.0f * s) / std::max(1.0f, std::floor(slotW))));
    const float inset = 7.0f * s;
    // Text width between the two side insets of 7 * s each; it has to change together with
    // `inset`. A cap of 300 at scale 2 leaves 272.
    const int wrap = static_cast<int>(cap - 14.0f * s);

    // Sets, because several productions may share a good: each is shown once, and the sorted order
    // keeps every picture in the same slot from frame to frame.
    std::set<std::string> produced;
    std::set<std::string> takenEntities;
    std::set<int> takenTypes;
    for (const ProductionEntry& entry : building.productions) {
        for (const ProductOutput& output : entry.products)
            produced.insert(output.id);
        for (const ProductInput& input : entry.inputs) {
            // A named input counts as an entity and its type is ignored; one without a name counts
            // by its type if that is positive. The filter applies to entities alone, so resource
            // types are kept whatever it holds.
            if (!input.id.empty()) {
                if (filter.empty() || filter.contains(input.id))
                    takenEntities.insert(input.id);
            } else if (input.type > 0) {
                takenTypes.insert(input.type);
            }
        }
    }
    std::string enables;
    // One line per skill, the break put before every line but the first, so the measured text has
    // no blank line at either end. The training line below joins on in the same way.
    for (const std::string& skill : building.enables) {
        if (!enables.empty())
            enables += "\n";
        enables += messages.getMessage(buildingEnablesMessage).text + Kelvane::escapeMarkup(SkillDatabase::instance().getSkill(skill).name);
    }
    if (building.kinds.contains(static_cast<int>(BuildingKind::Military))) {
        if (!enables.empty())
            enables += "\n";
        enables += messages.getMessage(buildingTrainsMessage).text + workerOccupation(building.occupation);
    }
    std::string detailText;
    if (details) {
        detailText = Kelvane::safeFormat(messages.getMessage(buildingDetailsMessage).text, building.minArea,
                                         building.workers[1]);
        // Colour type 7, or type 1 where the table lacks 7, sets the requirements apart from the
        // size and worker text.
        const Kelvane::Color highlight = buildingColour(7, 1);
        for (const BuildingRequirement& requirement : building.requirements) {
            // Any of the named pieces, or anything of the component's kind: the kind is one more choice.
            std::vector<std::string> choices;
            for (const std::string& id : requirement.entities)
                choices.push_back(buildingEntityName(id));
            if (requirement.component != 0) {
                std::string component = messages.getComponentTypeText(requirement.component, false);
                // Compares the displayed text, not the component's id, so only a text that reads
                // exactly "Resting" is lengthened.
                if (component == "Resting")
                    component = "Resting Place";
                choices.push_back(component);
            }
            std::string names;
            for (const std::string& choice : choices)
                names += (names.empty() ? "" : ", ") + choice;
            // The names go in as an argument, so braces inside them are not read as format fields.
            // A count of 2 with Bed, Cot and the resting kind gives "- 2x Bed, Cot, Resting
            // Place".
            detailText += "\n" + Kelvane::safeFormat("[color={},{},{}]- {}x {}[/color]", static_cast<int>(highlight.r), static_cast<int>(highlight.g),
                                                     static_cast<int>(highlight.b), requirement.count, names);
        }
    }

    Kelvane::TextLabel title(Kelvane::escapeMarkup(building.name), buildingColour(6, 6), 0);
    title.wrapWidth = wrap;
    Kelvane::TextLabel enablesLabel(enables, buildingColour(6, 6), 0);
    enablesLabel.wrapWidth = wrap;
    Kelvane::TextLabel detailsLabel(detailText, buildingColour(6, 6), 0);
    detailsLabel.wrapWidth = wrap;
    const float line = static_cast<float>(renderer.getFontHeight());
    // Rows needed for n slots, rounded up: with five per row, 5 slots take one row and 6 take two.
    // Zero is handled apart because the formula would give 1 for it.
    const auto rows = [perRow](std::size_t n) { return n == 0 ? 0 : (static_cast<int>(n) - 1) / perRow + 1; };
    // The full height must be known before drawing, as the background comes first and the
    // placement depends on it. For example, at scale 2 with a line of 20 and slots 36 high, two
    // rows of products add 28 for the heading and 84 for the slots.
    float height = 9.0f * s + renderer.measureText(title).y;
    if (!produced.empty())
        height += std::floor(line + 4.0f * s) + std::floor(static_cast<float>(rows(produced.size())) * (slotH + 2.0f * s) + 2.0f * s);
    height += 4.0f * s;
    const std::size_t taken = takenEntities.size() + takenTypes.size();
    if (taken > 0)
        height += std::floor(line + 4.0f * s) + std::floor(static_cast<float>(rows(taken)) * (slotH + 2.0f * s) + 2.0f * s) + 4.0f * s;
    // Kept in a variable because the details are later drawn this far below the start of the
    // enables text; zero lets them take its place when there is none.
    const float enablesHeight = enables.empty() ? 0.0f : std::floor(renderer.measureText(enablesLabel).y);
    height += enablesHeight;
    if (!detailText.empty())
        height += std::floor(renderer.measureText(detailsLabel).y);
    height += 4.0f * s;

    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    float x = std::floor(element.x() + 2.0f * s);
    // y grows upwards: `top` is the card's upper edge and the card hangs down from it to top -
    // height.
    float top = std::floor(element.y() + 2.0f * s);
    // Past the right edge the card is pulled back to end 2 * s before it.
    if (x + cap > window.x)
        x = std::floor(window.x - 2.0f * s - cap);
    else if (x < 0.0f)
        x += 2.0f;
    if (top > window.y)
        top = window.y;
    else if (top - height < 0.0f)
        top = height;

    renderer.drawTexture(Kelvane::Rect(x, top - height, cap, height), assets.getUiImage(buildingCardBackground), 199.0f,
                         Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    renderer.drawText(title, {x + inset, top - 4.0f * s - line}, 199.4f);
    const Kelvane::Texture& separator = assets.getUiImage(buildingCardSeparator);
    const float hS = static_cast<float>(separator.height);
    // Bottom of the separator, below the title line. With top 700, scale 2, a line of 20 and a
    // separator 2 high it is 666.
    const float b = top - 4.0f * s - hS - line - 2.0f * s;
    renderer.drawTexture(Kelvane::Rect(x + inset, b, cap - 2.0f * inset, s), separator, 199.1f, Kelvane::WHITE);
    float lowest = b;
    if (!building.productions.empty()) {
        Kelvane::TextLabel heading = messages.getMessage(buildingProducesMessage);
        renderer.drawText(heading, {std::floor(x + inset), std::floor(b - 2.0f * s - line)}, 199.4f);
    }
    int n = 0;
    for (const std::string& entity : produced) {
        const int row = n / perRow;
        const int column = n % perRow;
        // Rows are counted downwards, and row + 1 is used because a rectangle starts at its bottom
        // edge. With b 500, scale 2, a line of 20 and slots 36 high, the first row stands at 432
        // and the second at 392.
        const Kelvane::Rect slot(std::floor(x + inset + static_cast<float>(column) * (slotW + 2.0f * s)),
                                 b - 4.0f * s - line - static_cast<float>(row + 1) * (slotH + 2.0f * s), slotW, slotH);
        drawBuildingGoodSlot(renderer, slot, c2, entity, 0);
        lowest = std::min(lowest, slot.y());
        ++n;
    }
    if (taken > 0) {
        // Fixed before any slot is placed: `place` lowers `lowest` as it goes, so the rows have to
        // be measured from this copy.
        const glm::vec2 headingAt(x + inset, lowest - 4.0f * s - line);
        Kelvane::TextLabel heading = messages.getMessage(buildingTakesMessage);
        renderer.drawText(heading, headingAt, 199.4f);
        int k = 0;
        // `k` runs on across both loops below, so resource types continue in the same grid right
        // after the entities.
        const auto place = [&](const std::string& entity, int type) {
            const int row = k / perRow;
            const int column = k % perRow;
            const Kelvane::Rect slot(std::floor(headingAt.x + static_cast<float>(column) * (slotW + 2.0f * s)),
                                     headingAt.y - 4.0f * s - static_cast<float>(row + 1) * (slotH + 2.0f * s), slotW, slotH);
            drawBuildingGoodSlot(renderer, slot, c2, entity, type);
            lowest = std::min(lowest, slot.y());
            ++k;
        };
        for (const std::string& entity : takenEntities)
            place(entity, 0);
        for (int type : takenTypes)
            place(std::string(), type);
    }
    // Both texts start from the same `lowest`, the end of the last slot row, or the separator when
    // there are no slots.
    if (!enables.empty())
        renderer.drawText(enablesLabel, {x + inset, lowest - 4.0f * s - line}, 199.3f);
    if (!detailText.empty())
        renderer.drawText(detailsLabel, {x + inset, lowest - 4.0f * s - enablesHeight - line}, 199.3f);
}
