/*
 * Turns two random draws into an enchantment and writes it onto an item. generateArtifact filters
 * the item, draws one number for the prefix and one for the suffix, and maps each to a tier
 * through rarityWeights. rollPart or rollArtifact then picks a fitting entry with
 * pickArtifactEntry and sets the item's name and rarity, and applyAndKeep applies the entry and
 * records it on crafted items. Tiers are drawn from the item engine, entries from the global one.
 */
#include "data/artifacts/ArtifactGenerator.h"

#include <algorithm>
#include <string>

#include "Kelvane/log/Logger.h"
#include "components/Armor.h"
#include "components/Craftable.h"
#include "components/Durability.h"
#include "components/Item.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Sight.h"
#include "components/Stackable.h"
#include "components/Statistics.h"
#include "components/Weapon.h"
#include "components/Weight.h"
#include "data/artifacts/ArtifactData.h"
#include "data/artifacts/ArtifactEntry.h"
#include "data/artifacts/ItemTypeNames.h"
#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

// Tiers count from 1 along the weights, so 4 is the first position after the three prefix and
// suffix tiers.
constexpr int kArtifactTier = 4;
constexpr int kArtifactQuality = 4;
// Bounds the search in pickArtifactEntry, which would otherwise never end for an item that no
// entry fits.
constexpr int kPickAttempts = 100;
constexpr int kWeaponItemType = 13;

bool isEmptyData(const json& data)
{
    return data.is_null() || ((data.is_object() || data.is_array()) && data.empty());
}

// The first tier whose weight exceeds what is left of the draw; 0 when the draw falls past them all.
int tierOf(const std::vector<double>& weights, double draw)
{
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // With weights 0.5, 0.3, 0.15 and 0.05, a draw of 0.75 leaves 0.25 after tier 1, which is
        // below 0.3, so the result is tier 2.
        if (weights[i] > draw)
            return static_cast<int>(i) + 1;
        draw -= weights[i];
    }
    return 0;
}

// Ensures that Name and Item exist, since the roll functions fetch both without checking.
bool qualifies(const Kelvane::Manager& manager, int item)
{
    if (manager.has<Stackable>(item) || !manager.has<Name>(item) || !manager.has<Item>(item))
        return false;
    const Name& name = manager.getComponent<Name>(item);
    if (!name.prefix.empty() && !name.suffix.empty())
        return false;
    const int type = manager.getComponent<Item>(item).itemType;
    return type < 15 || type > 21;
}

struct ItemTraits
{
    int itemType;
    int weaponType;
    bool hasWeight;
    bool hasDurability;
};

// Needs one text that names the item's type and none that rules the item out, so an empty list
// fits nothing. "head", "torso" and "legs" are drawn anew on each call, so an entry can fail in
// one attempt and fit in the next.
bool fitsOnly(const json& only, const ItemTraits& item)
{
    bool matched = false;
    for (const json& value : only) {
        const std::string text = jsonText(value, "only");
        if (itemTypeFromName(text) == item.itemType)
            matched = true;
        const int weaponType = weaponTypeFromName(text);
        // 9 means that the text names no weapon kind. For a sword (weapon type 1), "weapon" passes
        // here, while "axe" gives 0 and rejects the item.
        if (item.itemType == kWeaponItemType && weaponType != 9 && weaponType != item.weaponType)
            return false;
        if ((text == "weight" && !item.hasWeight) || (text == "durability" && !item.hasDurability))
            return false;
    }
    return matched;
}

bool passesExcept(const json& except, const ItemTraits& item)
{
    for (const json& value : except) {
        const std::string text = jsonText(value, "except");
        if (itemTypeFromName(text) == item.itemType)
            return false;
        if (item.itemType == kWeaponItemType && weaponTypeFromName(text) == item.weaponType)
            return false;
        // The reverse of fitsOnly: here having the component rejects the item.
        if ((text == "weight" && item.hasWeight) || (text == "durability" && item.hasDurability))
            return false;
    }
    return true;
}

// Appends one weight and takes it out of `remaining`. A missing key appends nothing, so tiers are
// numbered by the ranges present.
void readRange(const json& element, std::string_view key, int level, double& remaining,
               std::vector<double>& weights)
{
    const json* range = findMember(element, key);
    if (!range)
        return;
    // A base of 0.01 with 0.001 per level gives 0.02 at level 10. The cap keeps the total within
    // 1: when 0.1 remains, a grown 0.3 is cut to 0.1.
    const double grown = readDouble(*range, "base") + level * readDouble(*range, "per_level");
    const double weight = std::min(grown, remaining);
    weights.push_back(weight);
    remaining = std::max(0.0, remaining - weight);
}

// Refers into `data` or to a static null, so the result outlives the call; pickArtifactEntry
// treats null as an empty list.
const json& tierList(const json& data, std::string_view key, int tier)
{
    static const json none;
    const json* tiers = findMember(data, key);
    if (!tiers)
        return none;
    const json* list = findMember(*tiers, std::to_string(tier));
    return list ? *list : none;
}

std::uint32_t rebuiltComponentsOf(const Kelvane::Manager& manager, int item)
{
    return (manager.has<Armor>(item) ? PartAdded::armor : 0) | (manager.has<Weapon>(item) ? PartAdded::weapon : 0) |
           (manager.has<Statistics>(item) ? PartAdded::statistics : 0) |
           (manager.has<Sight>(item) ? PartAdded::sight : 0) | (manager.has<Moveable>(item) ? PartAdded::moveable : 0);
}

// A crafted item's numbers are rebuilt after each load; what the entry did to them is kept with the
// item so the rebuild can do it again.
void applyAndKeep(Kelvane::Manager& manager, int item, const json& entry)
{
    // Must be taken before the entry is applied, or the components it adds could not be told from
    // those the item had.
    const std::uint32_t before = rebuiltComponentsOf(manager, item);
    applyArtifactEntry(manager, item, entry);
    if (!manager.has<Craftable>(item))
        return;
    Craftable& craftable = manager.getComponent<Craftable>(item);
    // Keeps just the newly set bits: an item with a Weapon that gains Sight records sight alone.
    craftable.partsAdded |= rebuiltComponentsOf(manager, item) & ~before;
    craftable.rolledParts.push_back(rebuiltKeysOf(entry).dump());
}

// A prefix (or suffix) of tier `tier`: renames that part of the item and raises its quality to the tier.
void rollPart(Kelvane::Manager& manager, int item, const ItemTraits& traits, std::string_view key, int tier,
              bool prefix)
{
    // Null when the tier has no list or nothing fits; without a name the item stays as it was.
    const json entry =
        pickArtifactEntry(manager, item, traits.itemType, tierList(ArtifactData::instance().data, key, tier),
                          traits.weaponType);
    const json* name = findMember(entry, "name");
    if (!name)
        return;
    std::string text = jsonText(*name, "name");
    Name& itemName = manager.getComponent<Name>(item);
    (prefix ? itemName.prefix : itemName.suffix) = std::move(text);
    int& rarity = manager.getComponent<Item>(item).rarity;
    // Never lowers the rarity: a tier 1 suffix after a tier 3 prefix leaves 3.
    rarity = std::max(rarity, tier);
    applyAndKeep(manager, item, entry);
}

void rollArtifact(Kelvane::Manager& manager, int item, const ItemTraits& traits)
{
    const json* artifacts = findMember(ArtifactData::instance().data, "artifacts");
    const json entry =
        pickArtifactEntry(manager, item, traits.itemType, artifacts ? *artifacts : json(), traits.weaponType);
    const json* name = findMember(entry, "name");
    if (!name)
        return;
    manager.getComponent<Name>(item).name = jsonText(*name, "name");
    Item& itemRecord = manager.getComponent<Item>(item);
    itemRecord.rarity = kArtifactQuality;
    itemRecord.image = readInt(entry, "image", itemRecord.image);
    applyAndKeep(manager, item, entry);
}

} // namespace

Kelvane::GlobalRandomEngine& itemRandomEngine()
{
    static Kelvane::GlobalRandomEngine engine;
    return engine;
}

std::vector<double> rarityWeights(int level)
{
    std::vector<double> weights;
    const json* roll = findMember(ArtifactData::instance().data, "rarity_roll");
    if (!roll || !roll->is_array())
        return weights;
    double remaining = 1.0;
    // Starts at the last element so that it takes its share before the others can use up the
    // interval; the reverse below restores the order in which tierOf counts.
    for (auto element = roll->rbegin(); element != roll->rend(); ++element) {
        readRange(*element, "prefix", level, remaining, weights);
        readRange(*element, "artifact", level, remaining, weights);
    }
    std::reverse(weights.begin(), weights.end());
    return weights;
}

// Draws with replacement, so it can return null although a fitting entry exists: if one entry in
// 100 fits, a hundred uniform draws miss it about 37% of the time.
json pickArtifactEntry(Kelvane::Manager& manager, int item, int itemType, const json& list, int weaponType)
{
    if (!list.is_array() || list.empty())
        return nullptr;
    // Read from the item now, so a suffix is matched against the weight and durability the prefix
    // left.
    const ItemTraits traits{itemType, weaponType, manager.has<Weight>(item), manager.has<Durability>(item)};
    const int last = static_cast<int>(list.size()) - 1;
    for (int attempt = 0; attempt < kPickAttempts; ++attempt) {
        const json& candidate = list[static_cast<std::size_t>(Kelvane::randomInt(0, last))];
        const json* only = findMember(candidate, "only");
        if (only && !fitsOnly(*only, traits))
            continue;
        const json* except = findMember(candidate, "except");
        if (except && !passesExcept(*except, traits))
            continue;
        return candidate;
    }
    return nullptr;
}

void generateArtifact(Kelvane::Manager& manager, int item, int level)
{
    if (isEmptyData(ArtifactData::instance().data) || !qualifies(manager, item))
        return;
    const ItemTraits traits{manager.getComponent<Item>(item).itemType,
                            manager.has<Weapon>(item) ? manager.getComponent<Weapon>(item).weaponType : 9,
                            manager.has<Weight>(item), manager.has<Durability>(item)};
    // Both numbers are drawn before any tier is known, so each item that gets this far takes two
    // draws from the engine.
    const double prefixDraw = Kelvane::randomDouble(itemRandomEngine());
    const double suffixDraw = Kelvane::randomDouble(itemRandomEngine());
    // A failure in the suffix leaves an already applied prefix in place.
    try {
        const std::vector<double> weights = rarityWeights(level);
        const int prefixTier = tierOf(weights, prefixDraw);
        const int suffixTier = tierOf(weights, suffixDraw);
        // One draw is enough, and the artifact then replaces both the prefix and the suffix roll.
        if (prefixTier >= kArtifactTier || suffixTier >= kArtifactTier) {
            rollArtifact(manager, item, traits);
            return;
        }
        if (prefixTier > 0)
            rollPart(manager, item, traits, "prefixes", prefixTier, true);
        if (suffixTier > 0)
            rollPart(manager, item, traits, "suffixes", suffixTier, false);
    } catch (const DataReadError& error) {
        Kelvane::getLogger("errors.log")
            ->error("Unable to apply the artifact data to item {}. Cause: {}", item, error.what());
    }
}
