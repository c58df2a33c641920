/*
 * While the look key is held, shows cards for the layers stacked on the tile under the mouse;
 * until that has happened once, a hint naming the key is shown instead. input moves layerOffset
 * through the stack, drawWorld turns the tile into a screen anchor using the world camera, and
 * drawUI draws from that anchor, so drawWorld has to run before drawUI in a frame. drawCards goes
 * from the top layer down, gives the selected layer a full card and its direct neighbours short
 * ones, and counts the layers further off. The card texts are rebuilt for each drawing, so only
 * the offset, the anchor and the hint flag carry over.
 */
#include "ui/tooltips/TileTooltip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Background.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Stackable.h"
#include "components/Value.h"
#include "components/Weight.h"
#include "core/Tutorial.h"
#include "core/drawing/HighlightMarker.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/drawing/RevealAllTiles.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/input/KeyBindings.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CardWindow.h"
#include "ui/tooltips/CreatureInsight.h"
#include "ui/tooltips/EntityDetails.h"
#include "ui/tooltips/EntityTooltip.h"
#include "ui/tooltips/TileText.h"
#include "ui/tooltips/TileTooltipSections.h"

namespace {

constexpr GameplayKey kTooltipLookKey = 66;
constexpr int kLookTutorial = 4;
// Races with a passive of this kind eat corpses: an item's worth as food is what they see.
constexpr int kCorpseFoodPassive = 18;
constexpr std::uint32_t kTabKey = 9;
constexpr int kTileCardImage = 15;
constexpr int kTileRuleImage = 17;
constexpr int kTileSlotImage = 4;
constexpr int kTileBlankImage = 1;
constexpr int kCounterFont = 7;
constexpr int kCounterColour = 1;
constexpr int kLowerLevelMessage = 279;
constexpr int kLevelsMessage = 195;
constexpr int kLookHintMessage = 290;
constexpr Kelvane::Color kTileNameColour{220, 220, 220, 255};
const Kelvane::Rect kTileWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);
// Means that no card has been placed yet. Comparing it with == is exact because the value is only
// copied, never computed.
const glm::vec2 kNoCounter{-1000.0f, -1000.0f};

// Null when there is no player entity or it has no Player component; tooltipAllowed and drawWorld
// both accept that.
const Player* tooltipPlayerState(const Manager& manager)
{
    const int player = playerEntityId;
    return player != 0 && manager.has<Player>(player) ? &manager.getComponent<Player>(player) : nullptr;
}

// Normal play and the building menu let the player look.
bool tooltipAllowed(const Player* state)
{
    return state != nullptr && (state->state == PlayerState::Normal || state->state == PlayerState::BuildingMenu);
}

// The frame the map shows of the layer: the one the layer holds, else the glyph's running one.
const GlyphFrame* tileCardFrame(const Glyph& glyph, const TileLayer& layer)
{
    // This test comes first, so a glyph without frames is never asked for its current one. A
    // negative index, or one past the end, falls through to the running frame.
    if (glyph.frames.empty())
        return nullptr;
    if (layer.frameIndex >= 0 && static_cast<std::size_t>(layer.frameIndex) < glyph.frames.size())
        return &glyph.frames[static_cast<std::size_t>(layer.frameIndex)];
    return &glyph.getCurrentFrame();
}

// What the map draws of a layer: a portrait, a glyph frame that is not see-through, or the coloured
// ground of a tile (grass and floors have no glyph of their own).
bool hasVisiblePicture(const Glyph& glyph, const TileLayer& layer, const Background& ground)
{
    // Layers that fail this test are passed over in drawCards before any counting, so they are
    // missing from the cards and from both counters.
    if (!glyph.layers.empty())
        return true;
    const GlyphFrame* frame = tileCardFrame(glyph, layer);
    return (frame != nullptr && frame->color.a != 0) || ground.color.a != 0;
}

// The sizes of the cards at interface scale u.
struct TileCardScale
{
    // At u = 3 the picture is 52 pixels, the inset 2, the cell 56, the width 450 and the wrap 408.
    // tileScale is rounded up to a whole number, so at u = 4 it is already 2 and the picture jumps
    // to 104. The width does not go below 450.
    explicit TileCardScale(float u, float lineHeight)
        : u(u), lineHeight(lineHeight), tileScale(std::ceil(u / 3.0f)), inset(std::ceil(u / 1.5f)),
          picture(std::floor(52.0f * tileScale)), cell(std::floor(2.0f * inset + picture)), m3(std::floor(3.0f * u)),
          m7(std::floor(7.0f * u)), width(std::floor(150.0f * std::max(u, 3.0f))),
          wrap(static_cast<int>(width - 2.0f * m7))
    {
    }

    // Members are initialised in this order, whatever the constructor's list says: picture reads
    // tileScale, cell reads inset and picture, wrap reads width and m7. Moving one ahead of what
    // it reads would use an unset value.
    float u, lineHeight, tileScale, inset, picture, cell, m3, m7, width;
    int wrap;
};

// One card's texts, built afresh each frame.
struct TileCardTexts
{
    Kelvane::TextLabel name;
    Kelvane::TextLabel details;
    // The right-hand column: drawn from the same height as details, but placed at the card's right
    // inner edge.
    Kelvane::TextLabel values;
    bool item = false;
    // Height the card sets aside for an item's weight and value line; zero for anything else.
    float extra = 0.0f;
};

// Each card gets its title, and an item also its count, rarity colour and extra height. The
// details are built only for the selected layer, since the other cards show a name and a picture
// alone.
TileCardTexts buildTileCard(Manager& manager, const TileLayer& layer, const Name& name, bool selected,
                            const TileCardScale& k, const Race& race, const Kelvane::GridPosition& tile)
{
    TileCardTexts card;
    std::string title = cardText(name.getFullName());
    if (GlobalSettings::instance().debugEnabled)
        title += " (" + cardText(name.definitionId) + ")";
    card.name = Kelvane::TextLabel(title, kTileNameColour, 0);
    const int entity = layer.entityId;
    card.item = manager.has<Item>(entity);
    if (card.item) {
        if (manager.has<Stackable>(entity) && manager.getComponent<Stackable>(entity).count > 1)
            card.name.text = fmt::format("{} x{}", card.name.text, manager.getComponent<Stackable>(entity).count);
        card.name.color = rarityColour(manager.getComponent<Item>(entity).rarity);
        card.extra = weightValueLineHeight(manager, entity, k.u, k.lineHeight);
    }
    if (!selected)
        return card;

    const std::string description = cardDescriptionOf(name, layer.name);
    card.details = buildTileText(manager, layer, description, k.wrap, race);
    // The column starts with the same description in an invisible colour and with the same wrap
    // width. It therefore takes up as many lines as the visible description, and the values that
    // follow stay level with their captions. Text and wrap width must match those given to
    // buildTileText.
    card.values = Kelvane::TextLabel(cardText(description), kInvisibleText, 2);
    card.values.wrapWidth = k.wrap;
    // The order of these calls is the order of the lines on the card.
    appendCompanyLine(manager, entity, card.details);
    appendOccupationLine(manager, entity, card.details);
    // An item that also has Equipment takes the item branch only.
    if (card.item)
        buildEntityDetails(manager, entity, card.details, card.values,
                           race.hasPassiveEffect(kCorpseFoodPassive), race.id);
    else if (entity != 0 && manager.has<Equipment>(entity))
        buildEquipmentLines(manager, entity, card.details);
    appendCreatureInsightLines(manager, entity, card.details);
    appendActiveEffectsLines(manager, entity, card.details);
    appendCurrentActionLine(manager, entity, card.details, true);
    // Adds a notice when the tile lies below the level being viewed.
    if (tile.z < RegionMap::instance().currentLevel.z) {
        card.details.appendLine("");
        const Kelvane::TextLabel& below = MessageDatabase::instance().getMessage(kLowerLevelMessage);
        card.details.appendColorLine(cardText(below.text), below.color);
    }
    return card;
}

} // namespace

// The null test must come before the key test, which dereferences the input manager. input relies
// on a true result to use the pointer without testing it again.
bool TileTooltip::looking() const
{
    return manager->inputManager != nullptr && RegionMap::instance().mouseTile != Kelvane::noPosition &&
           KeyBindings::instance().isHeld(kTooltipLookKey, *manager->inputManager);
}

void TileTooltip::input()
{
    // Letting go of the key, or moving the mouse off the map, returns the selection to the top
    // layer.
    if (!looking()) {
        layerOffset = 0;
        return;
    }
    Kelvane::InputManager& keys = *manager->inputManager;
    Tutorial::instance().activateSubject(kLookTutorial, false);
    const int layers = RegionMap::instance().layerCount(RegionMap::instance().mouseTile);
    // The offset wraps at both ends: with 4 layers, up from 0 gives 3 and down from 3 gives 0.
    // With no layers both directions end at 0.
    if (keys.isKeyPressed(Kelvane::WHEEL_UP)) {
        if (--layerOffset < 0)
            layerOffset = std::max(0, layers - 1);
    } else if (keys.isKeyPressed(Kelvane::WHEEL_DOWN) || keys.isKeyPressed(kTabKey)) {
        if (++layerOffset > layers - 1)
            layerOffset = 0;
    }
    // Both wheel keys are consumed on every call while looking, pressed or not, so that code
    // reading them later does not also react to the scrolling.
    keys.consumeKey(Kelvane::WHEEL_UP);
    keys.consumeKey(Kelvane::WHEEL_DOWN);
}

void TileTooltip::drawWorld(Kelvane::Renderer&, Kelvane::Camera2D& camera)
{
    const Player* state = tooltipPlayerState(*manager);
    HighlightMarker& marker = HighlightMarker::instance();
    if (!looking()) {
        // While the action ring is open on a tile, the targeting owns the marker.
        if (marker.emphasised && (state == nullptr || state->menuTarget == Kelvane::noPosition))
            marker.emphasised = false;
        return;
    }
    if (!tooltipAllowed(state))
        return;
    const Kelvane::GridPosition& tile = RegionMap::instance().mouseTile;
    const glm::vec2 size(GlobalSettings::instance().tileDimensions);
    const Kelvane::Rect& view = camera.view;
    // 4 pixels left of the tile's right edge and 4 below its middle.
    const float worldX = static_cast<float>(tile.x) * size.x + size.x - 4.0f;
    const float worldY = static_cast<float>(tile.y) * size.y + size.y - (size.y / 2.0f + 4.0f);
    // Scales the world point about the centre of the view. For a world x of 700 and a view
    // starting at 0, 800 wide, at scale 2: (700 - 400) * 2 + 400 = 1000. drawCards hangs the first
    // card from this point.
    anchor = {(worldX - (view.width / 2.0f + view.x())) * camera.scale + view.width / 2.0f,
              (worldY - (view.height / 2.0f + view.y())) * camera.scale + view.height / 2.0f};
    // Runs only on the first frame of looking, since the flag then stays set until the key is
    // released. It can lower the alpha to 0.2 but does not raise a fainter one.
    if (!marker.emphasised) {
        marker.emphasised = true;
        if (marker.alpha > 0.2f)
            marker.alpha = 0.2f;
    }
}

void TileTooltip::drawUI(Kelvane::Renderer& renderer)
{
    const Kelvane::GridPosition& tile = RegionMap::instance().mouseTile;
    if (tile == Kelvane::noPosition || !tooltipAllowed(tooltipPlayerState(*manager)))
        return;
    if (looking()) {
        drawCards(renderer, tile);
        // None of these methods clears the flag, so one look is enough to end the hint.
        hintDismissed = true;
    } else if (!hintDismissed) {
        drawHint(renderer, tile);
    }
}

void TileTooltip::drawCards(Kelvane::Renderer& renderer, const Kelvane::GridPosition& tile)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const TileCardScale k(settings.getUiScale(), static_cast<float>(renderer.getFontHeight()));
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& background = assets.getUiImage(kTileCardImage);
    const Kelvane::Texture& rule = assets.getUiImage(kTileRuleImage);
    const Kelvane::Texture& slot = assets.getUiImage(kTileSlotImage);
    const Kelvane::Texture& blank = assets.getUiImage(kTileBlankImage);
    const float tileWidth = static_cast<float>(settings.tileDimensions.x);
    const float windowWidth = settings.resolutionSize().x;
    const int player = playerEntityId;
    const Race& race = CharacterDatabase::instance().getRaceById(
        manager->has<Humanoid>(player) ? manager->getComponent<Humanoid>(player).race : std::string());
    const EntityDatabase& entities = EntityDatabase::instance();

    const LayerStack& layers = RegionMap::instance().tileAt(tile);
    const int count = static_cast<int>(layers.size());
    // The selected layer has index window - 1, and window and window - 2 are its neighbours. With
    // 6 layers and an offset of 2, window is 4: layer 3 gets the full card, 4 and 2 the short
    // ones, 5 counts as above, and 1 and 0 as below.
    const int window = count - layerOffset;
    int above = 0;
    int below = 0;
    bool stop = false;
    float stackY = 0.0f;
    glm::vec2 abovePlace = kNoCounter;
    glm::vec2 belowPlace = kNoCounter;
    float aboveRight = 0.0f;
    float belowRight = 0.0f;
    // The last layer is the top one, so going backwards places each card under the one before.
    for (int i = count - 1; i >= 0; --i) {
        const TileLayer& layer = layers[static_cast<std::size_t>(i)];
        const Name& name = entities.getName(layer, *manager);
        const Glyph& glyph = entities.getGlyph(layer, *manager);
        const Background& ground = entities.getBackground(layer, *manager);
        if ((!layer.visible && !revealAllTiles) || layer.moving || !hasVisiblePicture(glyph, layer, ground))
            continue;
        if (i < window - 2) {
            ++below;
            continue;
        }
        if (i > window) {
            ++above;
            continue;
        }
        // Tested after the two counters, so the layers further down are still counted once the
        // window has no room for more cards.
        if (stop)
            continue;
        const bool selected = i == window - 1;
        TileCardTexts texts = buildTileCard(*manager, layer, name, selected, k, race, tile);
        // A short card at scale 3 is 18 + 56 = 74 pixels high, plus the extra height of an item.
        float height = 2.0f * k.m3 + k.cell + texts.extra;
        const float ruleHeight = static_cast<float>(rule.height);
        if (selected)
            height += ruleHeight + renderer.measureText(texts.details).y + 2.0f * k.m3;

        // stackY is the distance from the anchor down to the last card's lower edge, so the first
        // card has its top at the anchor.
        float bottom = anchor.y - stackY - height;
        // The card's right edge is set one tile width left of the anchor. If that still passes the
        // window's right side it moves to 2 pixels left of the anchor, and if it starts off the
        // left side it goes to a fixed margin.
        float left = anchor.x - tileWidth - k.width;
        if (left + k.width > windowWidth)
            left = anchor.x - 2.0f - k.width;
        else if (left < 0.0f)
            left = std::floor(4.0f * k.u);
        // A card that would reach too far down is set near the window's bottom and becomes the
        // last one drawn.
        if (bottom < 16.0f * k.u) {
            bottom = std::floor(7.0f * k.u);
            stop = true;
        }
        // The fitted rectangle can differ in position and height, so left, bottom and top are read
        // again from it; using the earlier values would separate the contents from the background.
        const CardFit fit = fitCardToWindow(Kelvane::Rect(left, bottom, k.width, height));
        const Kelvane::Rect& card = fit.card;
        left = card.x();
        bottom = card.y();
        const float top = bottom + card.height;
        const float right = left + k.width;
        const float x0 = left + k.m7;
        const float y0 = top - k.m3 - k.cell;
        const Kelvane::Rect inner(x0, bottom, k.width - 2.0f * k.m7, card.height);

        renderer.drawTexture(card, background, 199.0f, Kelvane::WHITE, kTileWholeTexture, k.inset);
        drawCardText(renderer, texts.name,
                     {std::floor(x0 + k.cell + 4.0f * k.u), std::floor(y0 + k.cell / 2.0f - k.lineHeight / 2.0f)},
                     199.4f, inner);
        renderer.drawTexture(Kelvane::Rect(x0, y0, k.cell, k.cell), slot, 199.2f, Kelvane::WHITE, kTileWholeTexture,
                             k.inset);
        const Kelvane::Rect picture(x0 + k.inset, y0 + k.inset, k.picture, k.picture);
        // A portrait is drawn alone. Other layers combine the ground colour with their glyph
        // frame, if they have one.
        if (!glyph.layers.empty()) {
            drawGlyphLayers(renderer, glyph, picture, 199.3f, Kelvane::WHITE, Kelvane::Rect(), true);
        } else {
            if (const GlyphFrame* frame = tileCardFrame(glyph, layer))
                renderer.drawTile(picture, assets.getGlyphTileSheet(layer.name), frame->cell, 199.3f, k.tileScale,
                                  frame->color);
            // Drawn after the frame but at depth 199.1 against 199.3, so the colour lies behind
            // the glyph.
            if (ground.color.a != 0)
                renderer.drawTexture(picture, blank, 199.1f, ground.color, kTileWholeTexture, 1.0f);
        }
        if (selected) {
            // Placed from the top down: margin, cell, margin, then the rule. The details start one
            // margin and one line lower, because text is positioned by its lower edge.
            const float ruleY = top - 2.0f * k.m3 - ruleHeight - k.cell;
            renderer.drawTexture(Kelvane::Rect(x0, ruleY, k.width - 2.0f * k.m7, k.u), rule, 199.1f, Kelvane::WHITE,
                                 kTileWholeTexture, k.u);
            const float textY = std::floor(ruleY - k.m3 - k.lineHeight);
            // A card cut to the window gives up the last lines of its details.
            const float floorY = bottom + texts.extra;
            drawCardText(renderer, texts.details, {std::floor(x0), textY}, 199.4f, inner, floorY);
            drawCardText(renderer, texts.values, {std::floor(x0 + k.width - 2.0f * k.m7), textY}, 199.4f, inner,
                         floorY);
            if (texts.item) {
                // Finds the last line of details that is really shown. With lines of 20, 6 lines,
                // textY 300 and floorY 240, three steps fit, so lastLine is 240; with room to
                // spare it is 300 - 5 * 20 = 200, the last of the six. The maximum with zero
                // covers a card too low for even the first line.
                const float lines = renderer.measureText(texts.details).y / k.lineHeight;
                const float shown = std::min(lines - 1.0f, std::floor((textY - floorY) / k.lineHeight));
                const float lastLine = textY - std::max(0.0f, shown) * k.lineHeight;
                drawWeightValueLine(*manager, renderer, layer.entityId, {std::floor(x0), lastLine},
                                    {std::floor(x0 + k.width - 2.0f * k.m7), lastLine}, 199.4f);
            }
        }

        // The next card hangs under this one, wherever the window rules put it.
        stackY = anchor.y - bottom;
        const glm::vec2 over(std::floor(right - 22.0f * k.u), std::floor(top + 2.0f * k.u));
        // Keeps the highest place for the upper counter and, below, the lowest for the other. The
        // window rules may shift single cards, so the first and last drawn need not be the
        // outermost. The right edge is kept along with the place because the counter is cut there.
        if (abovePlace == kNoCounter || over.y > abovePlace.y) {
            abovePlace = over;
            aboveRight = right;
        }
        const glm::vec2 under(std::floor(right - 22.0f * k.u), std::floor(bottom - 7.0f * k.u));
        if (belowPlace == kNoCounter || under.y < belowPlace.y) {
            belowPlace = under;
            belowRight = right;
        }
    }

    // The caller's font is put back after the counters. The line height is read again inside the
    // lambda because k.lineHeight was measured with the earlier font.
    const int font = renderer.currentFont;
    renderer.setCurrentFont(kCounterFont);
    const float windowHeight = settings.resolutionSize().y;
    const auto drawCounter = [&](int layersOutside, glm::vec2 place, float right) {
        // With no card drawn there is nothing to count from.
        if (layersOutside <= 0 || place == kNoCounter)
            return;
        Kelvane::TextLabel counter(std::to_string(layersOutside) + " " + cardMessage(kLevelsMessage),
                                   cardColour(kCounterColour), 0);
        // Cut at the card's edge and kept inside the window.
        const float lineHeight = static_cast<float>(renderer.getFontHeight());
        // The upper bound is held at zero or more because std::clamp is undefined when its bounds
        // are reversed, as they would be in a window lower than one line. place is a copy, so the
        // clamping does not reach the caller's value.
        place.y = std::clamp(place.y, 0.0f, std::max(0.0f, windowHeight - lineHeight));
        drawCardText(renderer, counter, place, 199.0f, Kelvane::Rect(place.x, 0.0f, std::max(1.0f, right - place.x), windowHeight));
    };
    drawCounter(above, abovePlace, aboveRight);
    drawCounter(below, belowPlace, belowRight);
    renderer.setCurrentFont(font);
}

void TileTooltip::drawHint(Kelvane::Renderer& renderer, const Kelvane::GridPosition& tile)
{
    // The emptiness test guards back(), which is the same top layer drawCards starts from. No hint
    // appears over a tile whose top layer is not visible.
    const LayerStack& layers = RegionMap::instance().tileAt(tile);
    if (layers.empty() || !layers.back().visible)
        return;
    // The copy keeps the message's colour and settings, while its text is replaced by the one with
    // the key's name filled in.
    Kelvane::TextLabel hint = MessageDatabase::instance().getMessage(kLookHintMessage);
    hint.text = formatCardMessage(kLookHintMessage, KeyBindings::instance().keyName(kTooltipLookKey));
    const glm::vec2 pointer = manager->inputManager ? manager->inputManager->pointer : glm::vec2(0.0f);
    const float windowHeight = GlobalSettings::instance().resolutionSize().y;
    // The pointer's y is measured from the top and drawing from the bottom, so in a window 1080
    // high a pointer at 100 gives 980.
    const glm::vec2 at = keepTextInWindow(renderer, hint, {pointer.x, windowHeight - pointer.y});
    renderer.drawText(hint, at, 199.0f, 0.0f, -100.0f, {-1.0f, -1.0f});
}
