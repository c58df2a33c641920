/*
 * Builds the look of items and their slots from layers set apart by small steps in depth, higher
 * ones on top. Over a base depth, a slot puts its frame at +0 and its border at +0.1, while an
 * item entity puts wear and production at +0.6, its picture at +0.7 and its count at +0.8, so both
 * can share one base. Items come either as entities, read through their components, or as JSON
 * definitions, whose fields are checked before use.
 */
#include "ui/items/ItemSlots.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "components/Durability.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/Name.h"
#include "components/Producer.h"
#include "components/Stackable.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"

namespace {

constexpr int kItemShownBlankImage = 1;
constexpr int kItemShownFrameImage = 5;
constexpr int kItemShownLightFrameImage = 6;
constexpr int kItemShownStolenFrameImage = 168;
constexpr int kItemShownNoItemBorder = 22;
// Borders of rarities 0 (normal) to 4 (mythic) follow one another.
constexpr int kItemShownFirstRarityBorder = 23;
constexpr int kItemShownUnknownImage = 123;
constexpr int kItemShownCoinSheet = 25;
constexpr int kItemShownCoinTile = 2;
constexpr int kItemShownLostDurabilityColour = 9;
constexpr int kItemShownValueFont = 3;
const Kelvane::Rect kItemShownWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);
const Kelvane::Color kItemShownProductionColour(87, 68, 32, 200);
const Kelvane::Color kItemShownDimmed(255, 255, 255, 150);
const Kelvane::Color kItemShownBorderPlain(255, 255, 255, 225);

// The share of the way to its nearest product; 0 without progress.
float productionShare(const Producer& producer)
{
    // A time of 0 or less falls back to 100, which keeps the division below defined. With a time
    // of 200 and progress of 50 and 120, the shares are 0.25 and 0.6 and the result is 0.6. It is
    // not capped at 1 here; the caller does that.
    const float time = producer.time > 0.0f ? producer.time : 100.0f;
    float share = 0.0f;
    for (const auto& [product, progress] : producer.progress)
        share = std::max(share, progress / time);
    return share;
}

} // namespace

void drawItemImage(const nlohmann::json& definition, Kelvane::Renderer& renderer,
                   const Kelvane::Rect& destination, float depth, Kelvane::Color colour,
                   const Kelvane::Rect& clip)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    // Both lookups give end() for a definition that is no object, so the test below turns it away
    // before anything is dereferenced.
    const auto item = definition.is_object() ? definition.find("item") : definition.end();
    const auto id = definition.is_object() ? definition.find("id") : definition.end();
    // The id picks the tile sheet and the image picks the tile in it, so both must be readable; a
    // miss on either falls through to the unknown picture.
    if (item != definition.end() && item->is_object() && id != definition.end() && id->is_string()) {
        const auto image = item->find("image");
        if (image != item->end() && image->is_number_integer()) {
            renderer.drawTile(destination, assets.getItemTileSheet(id->get<std::string>()), image->get<int>(),
                              depth, s, colour, clip);
            return;
        }
    }
    renderer.drawTexture(destination, assets.getUiImage(kItemShownUnknownImage), depth, colour,
                         kItemShownWholeTexture, s, clip);
}

int itemTileOf(Manager& manager, std::uint32_t item)
{
    const int entity = static_cast<int>(item);
    if (entity == 0 || !manager.has<Item>(entity))
        return -1;
    if (manager.has<LightSource>(entity)) {
        const LightSource& light = manager.getComponent<LightSource>(entity);
        // A negative litImage means the light has no lit picture, so the item's ordinary one is
        // shown.
        if (light.lit && light.litImage >= 0)
            return light.litImage;
    }
    return manager.getComponent<Item>(entity).image;
}

void drawItemInSlot(Manager& manager, std::uint32_t item, Kelvane::Renderer& renderer,
                    const Kelvane::Rect& slot, const Kelvane::Rect& clip, float depth, bool dimmed,
                    int countOffset, bool hideCount)
{
    const int entity = static_cast<int>(item);
    if (entity == 0 || !manager.has<Item>(entity))
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const float u = std::ceil(s / 2.0f);
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& blank = assets.getUiImage(kItemShownBlankImage);

    if (manager.has<Stackable>(entity) && !hideCount) {
        // A stack of 12 with an offset of 5 shows 7. Nothing clamps the difference, so the caller
        // must keep the offset within the count.
        Kelvane::TextLabel count(std::to_string(manager.getComponent<Stackable>(entity).count - countOffset),
                                 Kelvane::WHITE, 2);
        count.parseMarkup = false;
        renderer.drawText(count, {std::floor(slot.x() + slot.width - u), std::floor(slot.y())}, depth + 0.8f,
                          0.0f, 0.0f, {-1.0f, -1.0f}, clip);
    }

    const std::string definition =
        manager.has<Name>(entity) ? manager.getComponent<Name>(entity).definitionId : std::string();
    renderer.drawTile(slot, assets.getItemTileSheet(definition), itemTileOf(manager, item), depth + 0.7f, s,
                      dimmed ? kItemShownDimmed : Kelvane::WHITE, clip);

    // A maximum of 0 only comes from a damaged save: such an item shows no wear rather than a division.
    if (manager.has<Durability>(entity)) {
        const Durability& durability = manager.getComponent<Durability>(entity);
        if (durability.maximum > 0) {
            // With 30 of 40 left in a slot 40 high, kept is 0.75 and lost is 10, a strip rising
            // from the slot's lower edge. The clamp keeps the strip inside the slot when the
            // current value is above the maximum or below 0.
            const float kept = std::clamp(
                static_cast<float>(durability.current) / static_cast<float>(durability.maximum), 0.0f, 1.0f);
            const float lost = std::floor(slot.height - kept * slot.height);
            renderer.drawTexture(Kelvane::Rect(slot.x(), slot.y(), slot.width, lost), blank, depth + 0.6f,
                                 assets.getColor(kItemShownLostDurabilityColour), kItemShownWholeTexture,
                                 1.0f, clip);
        }
    }

    // The bar follows the product nearest to completion and stops at the slot's top.
    if (manager.has<Producer>(entity)) {
        const float share = productionShare(manager.getComponent<Producer>(entity));
        // A share of 0.6 fills 24 of a slot 40 high, also from the lower edge up.
        if (share > 0.0f)
            renderer.drawTexture(
                Kelvane::Rect(slot.x(), slot.y(), slot.width, std::min(share, 1.0f) * slot.height), blank,
                depth + 0.6f, kItemShownProductionColour, kItemShownWholeTexture, s, clip);
    }
}

void drawItemSlot(Kelvane::Renderer& renderer, const Kelvane::Rect& slot, const Kelvane::Rect& clip,
                  float depth, bool hovered, bool lightFrame, int rarity, bool stolen)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float u = std::ceil(s / 2.0f);
    const AssetRegistry& assets = AssetRegistry::instance();
    // Stolen wins over lightFrame, so a stolen item keeps its frame whatever the caller asks for.
    const int frame =
        stolen ? kItemShownStolenFrameImage : (lightFrame ? kItemShownLightFrameImage : kItemShownFrameImage);
    // Rarity 2 gives 23 + 2 = 25, while -1 or 5 gives 22.
    const int border =
        rarity >= 0 && rarity <= 4 ? kItemShownFirstRarityBorder + rarity : kItemShownNoItemBorder;
    // Both pictures are looked up before anything is queued, so a missing one leaves no half slot.
    const Kelvane::Texture& frameImage = assets.getUiImage(frame);
    const Kelvane::Texture& borderImage = assets.getUiImage(border);
    renderer.drawTexture(slot, frameImage, depth, Kelvane::WHITE, kItemShownWholeTexture, u, clip);
    // The border reaches 2u past the slot on each side, hence 4u more in width and height. At
    // scale 3, u is 2, so a slot 40 wide at x 100 gets a border 48 wide at x 96.
    const Kelvane::Rect grown(std::floor(slot.x() - 2.0f * u), std::floor(slot.y() - 2.0f * u),
                              std::floor(slot.width + 4.0f * u), std::floor(slot.height + 4.0f * u));
    renderer.drawTexture(grown, borderImage, depth + 0.1f, hovered ? Kelvane::WHITE : kItemShownBorderPlain,
                         kItemShownWholeTexture, u, clip);
}

void drawIconValueBox(Kelvane::Renderer& renderer, const Kelvane::Rect& placement, const Kelvane::Rect& clip,
                      float depth, int value, Kelvane::Color textColour)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float u = std::ceil(s / 2.0f);
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& frame = assets.getUiImage(kItemShownFrameImage);
    const int previousFont = renderer.currentFont;
    // The font is switched before its height is read, since that height sizes the box and centres
    // the number. The font found on entry is put back at the end, so the caller's later text is
    // unaffected.
    renderer.setCurrentFont(kItemShownValueFont);
    const float fh = static_cast<float>(renderer.getFontHeight());

    // The placement's own height is ignored.
    const Kelvane::Rect box(placement.x(), placement.y(), placement.width, std::floor(fh + 2.0f * s));
    renderer.drawTexture(box, frame, depth, Kelvane::WHITE, kItemShownWholeTexture, u, clip);
    const float d = std::floor(10.0f * u);
    // At scale 2, u is 1 and d is 10: in a box 60 wide at x 100 the coin sits at x 148 and the
    // number is anchored at 146.
    const Kelvane::Rect icon(std::floor(box.x() + box.width - s - d),
                             std::floor(box.y() + box.height / 2.0f - d / 2.0f), d, d);
    renderer.drawTile(icon, assets.getTileSheet(kItemShownCoinSheet), kItemShownCoinTile, depth + 0.1f, u,
                      Kelvane::WHITE, clip);
    Kelvane::TextLabel number(std::to_string(value), textColour, 2);
    number.parseMarkup = false;
    renderer.drawText(number, {std::floor(icon.x() - s), std::floor(icon.y() + d / 2.0f - fh / 2.0f)},
                      depth + 0.2f, 0.0f, 0.0f, {-1.0f, -1.0f}, clip);
    renderer.setCurrentFont(previousFont);
}
