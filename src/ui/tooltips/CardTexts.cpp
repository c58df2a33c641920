/*
 * Turns ids from the mods' tables into escaped names and colours for the card builders. Lookups of
 * component, container and biome names share one fallback, which shows a stock message and logs
 * the missing entry through firstReport.
 */
#include "ui/tooltips/CardTexts.h"

#include <set>
#include <stdexcept>
#include <utility>

#include "Kelvane/log/Logger.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/texts/MessageDatabase.h"

namespace {

constexpr int kUnknownTextMessage = 100;

// `what` is both the log text and the key for logging once, so it must contain the id: "biome text
// 7" and "biome text 8" are reported separately.
std::string unknownCardText(const std::string& what)
{
    if (firstReport(what))
        Kelvane::getLogger("errors.log")->error("Unable to determine {}; the mods name none.", what);
    return cardMessage(kUnknownTextMessage);
}

} // namespace

std::string cardMessage(int id)
{
    return cardText(MessageDatabase::instance().getMessage(id).text);
}

Kelvane::Color cardColour(int type)
{
    return AssetRegistry::instance().getColor(type);
}

Kelvane::Color cardMessageColour(int id)
{
    return MessageDatabase::instance().getMessage(id).color;
}

CardDamageType cardDamageType(int type)
{
    Kelvane::TextLabel entry = MessageDatabase::instance().getDamageType(type);
    const Kelvane::Color colour = entry.pulseColor();
    return {cardText(entry.text), colour};
}

Kelvane::Color rarityColour(int rarity)
{
    const std::vector<Kelvane::Color>& colours = AssetRegistry::instance().rarityColors;
    // The sign is tested before the cast, since a negative rarity would turn into a huge index.
    if (rarity >= 0 && static_cast<std::size_t>(rarity) < colours.size())
        return colours[static_cast<std::size_t>(rarity)];
    return {200, 200, 200, 255};
}

std::string componentTypeCaption(int id)
{
    // This lookup reports a missing id by throwing, whereas the two below search their maps with
    // find and leave them unchanged.
    try {
        return cardText(MessageDatabase::instance().getComponentTypeText(id, false));
    } catch (const std::out_of_range&) {
        return unknownCardText("component type text " + std::to_string(id));
    }
}

std::string containerTypeName(int type)
{
    const std::map<int, std::string>& names = MessageDatabase::instance().containerTypes;
    if (const auto found = names.find(type); found != names.end())
        return cardText(found->second);
    return unknownCardText("container type text " + std::to_string(type));
}

std::string biomeName(int biome)
{
    const std::map<int, std::string>& names = MessageDatabase::instance().biomes;
    if (const auto found = names.find(biome); found != names.end())
        return cardText(found->second);
    return unknownCardText("biome text " + std::to_string(biome));
}

std::string familyNameOf(int family)
{
    FactionRegistry& factions = FactionRegistry::instance();
    // Must be taken before the lookup. The name is copied into the returned string before the
    // guard is released, so the caller holds no reference into the registry.
    WorldReadLock guard(factions.lock);
    return std::as_const(factions).getFamily(family).name;
}

bool firstReport(const std::string& key)
{
    // Main thread only, like every card builder.
    static std::set<std::string> reported;
    // insert reports true only when the key was not yet in the set, so asking also marks it as
    // reported.
    return reported.insert(key).second;
}
