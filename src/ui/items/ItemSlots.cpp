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

constexpr int kItemSlotBlankImage = 1;
constexpr int kItemSlotSlotImage = 5;
constexpr int kItemSlotLightSlotImage = 6;
constexpr int kItemSlotStolenSlotImage = 168;
constexpr int kItemSlotNoRarityImage = 22;
constexpr int kItemSlotFirstRarityImage = 23;
constexpr int kItemSlotUnknownImage = 123;
constexpr int kItemSlotLostDurabilityColour = 9;
const Kelvane::Color kItemSlotProductionColour(87, 68, 32, 200);
const Kelvane::Rect kItemSlotWhole(0.0f, 0.0f, 1.0f, 1.0f);

float slotScale()
{
    return GlobalSettings::instance().getUiScale();
}

} // namespace

void drawItemImage(const nlohmann::json& definition, Kelvane::Renderer& renderer,
                   const Kelvane::Rect& destination, float depth, Kelvane::Color colour,
                   const Kelvane::Rect& clip)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = slotScale();
    const auto item = definition.find("item");
    const auto id = definition.find("id");
    if (item != definition.end() && item->is_object() && id != definition.end() && id->is_string()) {
        const auto image = item->find("image");
        const int tile = image != item->end() && image->is_number_integer() ? image->get<int>() : 0;
        renderer.drawTile(destination, assets.getItemTileSheet(id->get<std::string>()), tile, depth, s,
                          colour, clip);
        return;
    }
    renderer.drawTexture(destination, assets.getUiImage(kItemSlotUnknownImage), depth, colour, kItemSlotWhole,
                         s, clip);
}

void drawItemInSlot(Manager& manager, int item, Kelvane::Renderer& renderer, const Kelvane::Rect& slot,
                    const Kelvane::Rect& clip, float depth, bool dimmed, int countOffset, bool hideCount)
{
    if (item == 0 || !manager.entities.contains(item) || !manager.has<Item>(item))
        return;
    const float s = slotScale();
    const float u = std::ceil(s / 2.0f);
    const AssetRegistry& assets = AssetRegistry::instance();
    if (manager.has<Stackable>(item) && !hideCount) {
        Kelvane::TextLabel count(std::to_string(manager.getComponent<Stackable>(item).count - countOffset),
                                 Kelvane::WHITE, 2);
        renderer.drawText(count, {std::floor(slot.x() + slot.width - u), std::floor(slot.y())}, depth + 0.8f,
                          0.0f, -100.0f, {-1.0f, -1.0f}, clip);
    }
    int tile = manager.getComponent<Item>(item).image;
    if (manager.has<LightSource>(item)) {
        const LightSource& light = manager.getComponent<LightSource>(item);
        if (light.lit && light.litImage >= 0)
            tile = light.litImage;
    }
    const std::string definition =
        manager.has<Name>(item) ? manager.getComponent<Name>(item).definitionId : "";
    renderer.drawTile(slot, assets.getItemTileSheet(definition), tile, depth + 0.7f, s,
                      dimmed ? Kelvane::Color(255, 255, 255, 150) : Kelvane::WHITE, clip);
    if (manager.has<Durability>(item)) {
        const Durability& durability = manager.getComponent<Durability>(item);
        if (durability.maximum > 0) {
            const float lost =
                std::floor(slot.height - static_cast<float>(durability.current) /
                                             static_cast<float>(durability.maximum) * slot.height);
            if (lost > 0.0f)
                renderer.drawTexture(Kelvane::Rect(slot.x(), slot.y(), slot.width, lost),
                                     assets.getUiImage(kItemSlotBlankImage), depth + 0.6f,
                                     assets.getColor(kItemSlotLostDurabilityColour), kItemSlotWhole, 1.0f,
                                     clip);
        }
    }
    if (manager.has<Producer>(item)) {
        const Producer& producer = manager.getComponent<Producer>(item);
        const float time = producer.time > 0.0f ? producer.time : 100.0f;
        float ratio = 0.0f;
        for (const auto& [product, progress] : producer.progress)
            ratio = std::max(ratio, progress / time);
        if (ratio > 0.0f)
            renderer.drawTexture(
                Kelvane::Rect(slot.x(), slot.y(), slot.width, std::min(ratio, 1.0f) * slot.height),
                assets.getUiImage(kItemSlotBlankImage), depth + 0.6f, kItemSlotProductionColour,
                kItemSlotWhole, s, clip);
    }
}

void drawItemSlot(Kelvane::Renderer& renderer, const Kelvane::Rect& slot, const Kelvane::Rect& clip,
                  float depth, bool hovered, bool lightFrame, int rarity, bool stolen)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float u = std::ceil(slotScale() / 2.0f);
    const int frame =
        stolen ? kItemSlotStolenSlotImage : (lightFrame ? kItemSlotLightSlotImage : kItemSlotSlotImage);
    renderer.drawTexture(slot, assets.getUiImage(frame), depth, Kelvane::WHITE, kItemSlotWhole, u, clip);
    const int border =
        rarity >= 0 && rarity <= 4 ? kItemSlotFirstRarityImage + rarity : kItemSlotNoRarityImage;
    const Kelvane::Rect grown(std::floor(slot.x() - 2.0f * u), std::floor(slot.y() - 2.0f * u),
                              std::floor(slot.width + 4.0f * u), std::floor(slot.height + 4.0f * u));
    renderer.drawTexture(grown, assets.getUiImage(border), depth + 0.1f,
                         hovered ? Kelvane::WHITE : Kelvane::Color(255, 255, 255, 225), kItemSlotWhole, u,
                         clip);
}
