/*
 * Lays out and draws the recipe cards of three screens through one routine, with a kind that
 * selects sizes, title, picture and whether there is a weight and value row. The details are
 * written into the labels first, because the body's measured height decides the card's height and
 * thereby its place. The shared frame is drawn next and returns where things ended up after its
 * window rules. Picture and row are drawn last, at those returned places.
 */
#include "ui/tooltips/RecipeTooltip.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "components/Crafter.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/DefinitionReads.h"
#include "ui/tooltips/DefinitionTooltip.h"
#include "ui/tooltips/ItemCardFrame.h"
#include "ui/tooltips/RecipeDetails.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kRecipeCardText = 6;
constexpr int kRecipeCardRuleImage = 17;
constexpr int kRecipeTitleMessage = 397;

// Selects the frame's sizes, the title's form, the picture's source and scale, the gap on
// flipping, and the presence of the weight and value row.
enum class RecipeCardKind { Item, Construction, Taught };

// A picture cell of a sheet and the colour it is drawn in.
struct RecipePicture
{
    // Null means there is nothing to draw, and the card keeps an empty frame.
    const Kelvane::TileSheet* sheet = nullptr;
    int cell = 0;
    Kelvane::Color colour = Kelvane::WHITE;
};

RecipePicture itemPicture(const CardFields& fields)
{
    const CardFields item = fields.section("item");
    // A definition without an "item" section takes its image number from "glyph"; without a number
    // there either, cell 0 is used.
    const CardFields source = item.present() ? item : fields.section("glyph");
    return {&AssetRegistry::instance().getItemTileSheet(fields.definitionId()), source.whole("image").value_or(0)};
}

RecipePicture constructionPicture(const CardFields& fields)
{
    // The first frame alone is used. Without frames the returned picture has no sheet, so nothing
    // is drawn in its place.
    const std::vector<CardFields> frames = fields.section("glyph").sections("frames");
    if (frames.empty())
        return {};
    return {&AssetRegistry::instance().getGlyphTileSheet(fields.definitionId()), frames.front().whole("index").value_or(0)};
}

// The skills screen's picture: what could be read of the first frame before a fault, logged once for the
// definition. A ground, drawn by its colour alone, has no glyph to show.
RecipePicture taughtPicture(const nlohmann::json& definition, const std::string& id)
{
    if (findMember(definition, "glyph") == nullptr)
        return {};
    // The sheet is set before the parsing starts, so a fault further on still leaves a picture:
    // cell 0 in white if the frame or its index fails, the right cell in white if the colour does.
    RecipePicture picture{&AssetRegistry::instance().getGlyphTileSheet(id)};
    try {
        const nlohmann::json& frame = requireMember(requireMember(definition, "glyph"), "frames").at(0);
        picture.cell = jsonInt(requireMember(frame, "index"), "index");
        const nlohmann::json& colour = requireMember(frame, "color");
        const auto channel = [&](std::size_t i) {
            // Clamped before the narrowing, which would otherwise wrap: 300 becomes 255 instead of
            // 44, and -5 becomes 0 instead of 251.
            return static_cast<std::uint8_t>(std::clamp(jsonInt(colour.at(i), "color"), 0, 255));
        };
        // The colour is assigned after all three channels have been read, so a list that is too
        // short leaves it white rather than half filled.
        picture.colour = Kelvane::Color(channel(0), channel(1), channel(2), 255);
    } catch (const std::exception& error) {
        if (firstReport("recipe glyph " + id))
            Kelvane::getLogger("")->error("Unable to draw glyph of recipe {}. Cause: {}", id, error.what());
    }
    return picture;
}

Kelvane::Rect drawRecipeCard(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor, const nlohmann::json& definition,
                             RecipeCardKind kind, const std::vector<int>& missingTools, float craftingTime,
                             const CrafterEntry& cooldownEnd)
{
    const HoverCard hoverCard(renderer, anchor);
    if (!hoverCard.shown())
        return Kelvane::Rect();
    const CardFields fields(definition);
    const float a = GlobalSettings::instance().getUiScale();
    // Whole-number scales for the pictures, rounded up so they never reach 0 at a positive
    // interface scale. At scale 3, `h` is 2 and `t` is 1, which makes an item's picture 64 wide
    // and a construction's 32.
    const float h = std::ceil(a * 0.5f);
    const float t = std::ceil(a / 3.0f);
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const float p4 = std::floor(4.0f * a);
    const float p7 = std::floor(7.0f * a);
    // Below scale 3 the card stops shrinking: scale 2 still gives 450, scale 4 gives 600.
    const float width = std::floor(std::max(a, 3.0f) * 150.0f);

    const int wrap = static_cast<int>(width - 2.0f * p7);
    // The column is drawn in the body's colour: the product's own values stand in it.
    Kelvane::TextLabel body("", cardColour(kRecipeCardText), 0);
    // Body and column need the same wrap width, because the details rely on both breaking their
    // lines at the same places.
    body.wrapWidth = wrap;
    Kelvane::TextLabel column("", cardColour(kRecipeCardText), 2);
    column.wrapWidth = wrap;
    buildRecipeDetails(definition, body, column, missingTools, craftingTime, cooldownEnd);
    const std::string name = cardText(fields.text("name").value_or(fields.definitionId()));
    Kelvane::TextLabel title = kind == RecipeCardKind::Taught
                                   ? Kelvane::TextLabel(cardMessage(kRecipeTitleMessage) + ": " + name, cardColour(kRecipeCardText), 0)
                                   : Kelvane::TextLabel(name, rarityColour(0), 0);

    ItemCardShape shape;
    shape.scale = a;
    shape.contentWidth = width;
    shape.frameScale = h;
    // In each case the frame is the picture plus the inset on both sides. At scale 3 an item has
    // 64 + 2 * 4 = 72 and a taught recipe 48 + 2 * 2 = 52. A kind without a case would keep sizes
    // of 0.
    switch (kind) {
    case RecipeCardKind::Item:
        shape.frameSize = std::floor(36.0f * h);
        shape.pictureSize = std::floor(32.0f * h);
        shape.pictureInset = 2.0f * h;
        shape.titleGap = 10.0f * a;
        break;
    case RecipeCardKind::Construction:
        shape.frameSize = std::floor(36.0f * t);
        shape.pictureSize = std::floor(32.0f * t);
        shape.pictureInset = 2.0f * t;
        shape.titleGap = 10.0f * a;
        break;
    case RecipeCardKind::Taught:
        shape.frameSize = std::floor(2.0f * h + std::floor(16.0f * a));
        shape.pictureSize = std::floor(16.0f * a);
        shape.pictureInset = h;
        shape.titleGap = 3.0f * a;
        break;
    }
    shape.ruleRoom = static_cast<float>(AssetRegistry::instance().getUiImage(kRecipeCardRuleImage).height) * a;
    shape.ruleThickness = a;
    const bool row = kind != RecipeCardKind::Taught;
    // Room is reserved under the same condition that later draws the row; the two have to stay in
    // step, or the card gets a gap or the row falls outside it.
    shape.rowHeight = row ? definitionRowHeight(definition, a, lineHeight) : 0.0f;
    // The title has no term of its own because it stands beside the frame. The column is not
    // measured either, as its lines run level with the body's.
    const float height =
        std::floor(shape.ruleRoom + 4.0f * p4 + shape.frameSize + renderer.measureText(body).y + shape.rowHeight);
    const float x0 = std::floor(2.0f * a) + anchor.x() + anchor.width;
    const float y0 = std::floor(2.0f * a) + anchor.y() + anchor.height;
    Kelvane::Rect card(x0, std::floor(5.0f * a + y0 - height), width, height);
    if (card.x() + card.width > GlobalSettings::instance().resolutionSize().x) {
        // Flipped to the anchor's left. Items and constructions keep a further ten units of
        // distance: at scale 3 their left edge is 486 left of the anchor, that of a taught recipe
        // 456. The lift of five units above applies to the unflipped place only.
        const float left = kind == RecipeCardKind::Taught ? std::floor(anchor.x() - 2.0f * a - width)
                                                          : anchor.x() - 2.0f * a - (10.0f * a + width);
        card = Kelvane::Rect(left, y0 - height, width, height);
    }
    // y grows upwards, so a negative y means the foot is below the window. The sum puts it fifteen
    // units above the edge: at scale 3, a y of -20 becomes -20 + 65 = 45.
    if (card.y() < 0.0f)
        card = Kelvane::Rect(card.x(), card.y() + std::floor(15.0f * a - card.y()), width, height);
    shape.card = card;

    // From here on `placed` counts, not `shape.card`, since the frame may still move the card.
    const PlacedItemCard placed = drawItemCardFrame(renderer, shape, body, column, title);
    const RecipePicture picture = kind == RecipeCardKind::Item           ? itemPicture(fields)
                                  : kind == RecipeCardKind::Construction ? constructionPicture(fields)
                                                                         : taughtPicture(definition, fields.definitionId());
    // Has to be the factor `pictureSize` was built from in the switch above, so that tile and
    // picture slot agree in size.
    const float pictureScale = kind == RecipeCardKind::Item ? h : (kind == RecipeCardKind::Construction ? t : a);
    if (picture.sheet != nullptr)
        renderer.drawTile(placed.picture, *picture.sheet, picture.cell, 199.3f, pictureScale, picture.colour);
    if (row)
        drawWeightValueRow(renderer, definition, placed.rowLeft, placed.rowRight, 199.4f, {});
    return placed.card;
}

} // namespace

// The one entry point that hands on a cooldown end, so the only card that can show the time left.
Kelvane::Rect drawRecipeTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor,
                                const nlohmann::json& definition, const std::vector<int>& missingTools,
                                float craftingTime, const CrafterEntry& cooldownEnd)
{
    return drawRecipeCard(renderer, anchor, definition, RecipeCardKind::Item, missingTools, craftingTime, cooldownEnd);
}

// Takes the crafting time before the missing tools, the reverse of the other two entry points. The
// empty cooldown end makes the details show the full cooldown.
Kelvane::Rect drawCraftTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor,
                               const nlohmann::json& definition, float craftingTime,
                               const std::vector<int>& missingTools)
{
    return drawRecipeCard(renderer, anchor, definition, RecipeCardKind::Construction, missingTools, craftingTime, {});
}

// The taught kind puts a caption before the name and leaves out the weight and value row; like the
// construction card it shows the full cooldown.
Kelvane::Rect drawSkillRecipeTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor,
                                     const nlohmann::json& definition, const std::vector<int>& missingTools,
                                     float craftingTime)
{
    return drawRecipeCard(renderer, anchor, definition, RecipeCardKind::Taught, missingTools, craftingTime, {});
}
