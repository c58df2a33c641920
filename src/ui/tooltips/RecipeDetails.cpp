/*
 * Writes the text of a recipe card into two labels that are drawn over each other, the body and a
 * column for values. Whatever the recipe part adds to the body is matched in the column by an
 * invisible copy or an empty line, so both labels reach the product's details at the same height.
 * The recipe part therefore has to be written before those details. Each helper appends its own
 * block, and the blocks for tools, biomes and grounds vanish when they have nothing to list.
 */
#include "ui/tooltips/RecipeDetails.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/log/Logger.h"
#include "Kelvane/text/TextLabel.h"
#include "components/Crafter.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/WorldLocks.h"
#include "data/json/JsonRead.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "ui/items/GameTimeTexts.h"
#include "ui/tooltips/CardColumns.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/DefinitionDetails.h"
#include "ui/tooltips/DefinitionReads.h"

namespace {

constexpr int kRecipeText = 6;
constexpr int kRecipeDescription = 13;
constexpr int kRecipeHeading = 17;
constexpr int kRecipeHere = 2;
constexpr int kRecipeToolAtHand = 3;
constexpr int kRecipeToolMissing = 4;

// A run on the body's current line, and its unseen copy in the column.
void appendRecipeRun(CardColumns& out, const std::string& text, Kelvane::Color colour)
{
    // Both labels must receive the same characters and have the same wrap width, or they would
    // break at different places and the values further down would slip off their lines.
    out.left.appendColorText(text, colour);
    out.right.appendColorText(text, kInvisibleText);
}

void appendRecipeHeading(CardColumns& out, const std::string& text)
{
    out.left.appendColorLine(text, cardColour(kRecipeHeading));
    out.right.appendColorLine(text, kInvisibleText);
}

// `missing` holds tool types. When it is empty, all the recipe's tools get the colour for tools at
// hand.
void appendTools(CardColumns& out, const CardFields& craftable, const std::vector<int>& missing)
{
    const std::vector<int> tools = craftable.wholes("tools");
    if (tools.empty())
        return;
    // The trailing space separates the heading from the tools, which continue on the same line.
    appendRecipeHeading(out, cardMessage(104) + " ");
    for (const int tool : tools) {
        const bool lacking = std::find(missing.begin(), missing.end(), tool) != missing.end();
        appendRecipeRun(out,
                        cardText(MessageDatabase::instance().getToolType(tool)) + (tool == tools.back() ? " " : ", "),
                        cardColour(lacking ? kRecipeToolMissing : kRecipeToolAtHand));
    }
}

// The name of the definition a recipe uses up; its id, logged once, when no definition has that id.
std::string materialName(const std::string& id, const std::string& recipe)
{
    // A definition whose name is absent or not a string ends in the same fallback as an unknown
    // id. The result is raw text; the caller escapes it.
    const nlohmann::json* name = findMember(EntityDatabase::instance().getDefinitionJson(id), "name");
    if (name != nullptr && name->is_string())
        return name->get<std::string>();
    if (firstReport("recipe material " + id))
        Kelvane::getLogger("errors.log")->error("Unable to find definition {}, used up by recipe {}.", id, recipe);
    return id;
}

// Unlike the tools, this heading is written even when nothing is used up. Materials and kinds of
// material share its line: each list ends in a space instead of a comma, so two materials and one
// kind read like "Iron x2, Wood x1 Fuel x3 ".
void appendRequirements(CardColumns& out, const CardFields& craftable)
{
    appendRecipeHeading(out, cardMessage(105) + " ");
    const Kelvane::Color text = cardColour(kRecipeText);
    const std::vector<CardFields> resources = craftable.sections("resources");
    for (const CardFields& entry : resources) {
        const std::string id = entry.text("id").value_or("");
        const bool last = id == resources.back().text("id").value_or("");
        appendRecipeRun(out,
                        fmt::format("{} x{}{}", cardText(materialName(id, craftable.definitionId())),
                                    entry.whole("amount").value_or(0), last ? " " : ", "),
                        text);
    }
    const std::vector<CardFields> kinds = craftable.sections("resource_types");
    for (const CardFields& entry : kinds) {
        const int id = entry.whole("id").value_or(0);
        const bool last = id == kinds.back().whole("id").value_or(0);
        appendRecipeRun(out,
                        fmt::format("{} x{}{}", cardText(MessageDatabase::instance().getResourceType(id)),
                                    entry.whole("amount").value_or(0), last ? " " : ", "),
                        text);
    }
}

// The biome of the region the map is in, or 0 when the map's index points at no region.
int currentBiome()
{
    const RegionMap& map = RegionMap::instance();
    // The history's tasks may be writing the world's regions.
    WorldReadLock guard(regionListLock());
    const WorldRegions& world = map.worldRegions;
    // The negative test comes first because the cast would turn -1 into a huge unsigned number.
    // Size check and read happen under one lock, so the list cannot shrink between them.
    if (map.regionIndex < 0 || static_cast<std::size_t>(map.regionIndex) >= world.regions.size())
        return 0;
    return world.getRegion(map.regionIndex).biome;
}

// A restriction line: its caption in the heading colour, then the names; the column takes it unseen.
void appendRestriction(CardColumns& out, int caption, const std::string& shown, const std::string& plain)
{
    // `shown` may carry colour tags; `plain` is the same text without them, since a tag in the
    // column would make its names visible over the body's.
    out.left.appendColorLine(cardMessage(caption) + ": ", cardColour(kRecipeHeading));
    out.left.append(shown);
    out.right.appendColorLine(fmt::format("{}: {}", cardMessage(caption), plain), kInvisibleText);
}

void appendBiomes(CardColumns& out, const CardFields& craftable)
{
    const std::vector<int> biomes = craftable.wholes("biomes");
    if (biomes.empty())
        return;
    // Looked up once before the loop, so the region lock is taken once and all names are compared
    // with the same biome.
    const int here = currentBiome();
    std::string shown;
    std::string plain;
    for (const int biome : biomes) {
        // Decided before the name is added, so the first name gets no comma. The separator stays
        // outside the colour tag: with the second of two biomes current, only that name is
        // coloured, and `plain` holds both names without tags.
        const std::string separator = shown.empty() ? "" : ", ";
        const std::string name = biomeName(biome);
        shown += separator;
        if (biome == here)
            shown += Kelvane::colorTag(cardColour(kRecipeHere)) + name + "[/color]";
        else
            shown += name;
        plain += separator + name;
    }
    appendRestriction(out, 587, shown, plain);
}

void appendBackgrounds(CardColumns& out, const CardFields& craftable)
{
    // The names are gathered before the caption is written, so a list in which no id turns out to
    // be a ground leaves no empty caption behind.
    std::string names;
    for (const std::string& ground : craftable.texts("backgrounds")) {
        const CardFields definition(EntityDatabase::instance().getDefinitionJson(ground));
        // Only grounds count; any other id names nothing a thing could be made on.
        if (!definition.hasComponent("background"))
            continue;
        names += (names.empty() ? "" : ", ") + cardText(definition.text("name").value_or(ground));
    }
    // No name is coloured here, so one string serves both labels.
    if (!names.empty())
        appendRestriction(out, 588, names, names);
}

void appendTimes(CardColumns& out, const CardFields& craftable, float craftingTime, const CrafterEntry& cooldownEnd)
{
    out.left.appendColorLine(cardMessage(69) + ": ", cardColour(kRecipeHeading));
    out.left.append(fmt::format("{:.1f}", craftingTime));
    // A time line is matched by an empty line in the column, which keeps the line counts equal
    // without copying the text.
    out.right.appendLine("");
    const int cooldown = craftable.whole("cooldown").value_or(0);
    if (cooldown <= 0)
        return;
    const WorldClock& clock = WorldClock::instance();
    // One positive part is enough: an end on day 3 at minute 0 still counts as running. With all
    // parts at zero the recipe's full cooldown is shown instead.
    const bool running = cooldownEnd.minute > 0.0f || cooldownEnd.day > 0 || cooldownEnd.year > 0;
    out.left.appendColorLine(cardMessage(272) + ": ", cardColour(kRecipeHeading));
    out.left.append(cardText(running ? formatTimeUntil(cooldownEnd, clock)
                                     : formatGameDuration(static_cast<float>(cooldown), clock)));
    out.right.appendLine("");
}

} // namespace

void buildRecipeDetails(const nlohmann::json& definition, Kelvane::TextLabel& body, Kelvane::TextLabel& column,
                        const std::vector<int>& missingTools, float craftingTime, const CrafterEntry& cooldownEnd)
{
    const CardFields fields(definition);
    // `out` writes to the same two labels as `body` and `column`, so calls through either name
    // continue the same text.
    CardColumns out{body, column};
    const std::string description = cardText(fields.text("description").value_or(""));
    body.appendColorText(description, cardColour(kRecipeDescription));
    column.appendColorText(description, kInvisibleText);
    out.blank();

    const CardFields craftable = fields.section("craftable");
    appendTools(out, craftable, missingTools);
    appendRequirements(out, craftable);
    appendBiomes(out, craftable);
    appendBackgrounds(out, craftable);
    appendTimes(out, craftable, craftingTime, cooldownEnd);

    // Here the column stops being a mere copy: the product's values go into it visibly, beside the
    // body lines the calls above have kept level.
    buildDefinitionDetails(definition, body, column, RegionMap::instance().worldChanges.craftingDurabilityInfinite, {});
    // Items list their tools among their details; other products here.
    if (fields.has("tool") && !fields.has("item")) {
        out.blank();
        // One line per tool type the product serves as, with its quality in brackets, such as "Saw
        // (80%)"; an entry without a quality shows 0%.
        for (const CardFields& tool : fields.sections("tool"))
            appendRecipeHeading(out, fmt::format("{} ({}%)",
                                                 cardText(MessageDatabase::instance().getToolType(
                                                     tool.whole("id").value_or(0))),
                                                 tool.whole("quality").value_or(0)));
    }
}
