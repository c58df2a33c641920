#pragma once
// The message table as the card tests read it: main message n reads "M<n>" in colour (n mod 256, 1, 2,
// 255), item type n "Item<n>", damage type n "Dmg<n>" in colour (10 + n, 20, 30, 255), liquid n
// "Liquid<n>", tool type n "Tool<n>", weapon type n "Weapon<n>", resource type n "Res<n>", ability
// effect n "Effect<n>", the component type texts 4, 12, 33 and 47 and container types 0 to 3. Each
// table is put back as it was. Lines are read as drawn: mark-up taken off and see-through text left
// out.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Kelvane/text/Markup.h"
#include "Kelvane/text/TextLabel.h"
#include "Kelvane/util/TextUtils.h"
#include "data/texts/MessageDatabase.h"

class CardMessages
{
  public:
    CardMessages()
    {
        db.messages.resize(std::max<std::size_t>(db.messages.size(), 700));
        for (int id = 0; id < 700; ++id)
            db.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel("M" + std::to_string(id), messageColour(id), 0);
        for (int id = 0; id < 26; ++id) {
            db.itemTypes[id] = Kelvane::TextLabel("Item" + std::to_string(id), Kelvane::WHITE, 0);
            db.weaponTypes[id] = "Weapon" + std::to_string(id);
            db.resourceTypes[id] = "Res" + std::to_string(id);
            db.toolTypes[id] = "Tool" + std::to_string(id);
        }
        for (int id = 0; id < 10; ++id) {
            db.damageTypes[id] = Kelvane::TextLabel("Dmg" + std::to_string(id), damageColour(id), 0);
            db.liquids[id] = Kelvane::TextLabel("Liquid" + std::to_string(id), Kelvane::Color(40, 50, 60 + id, 255), 0);
        }
        for (int id = 0; id < 120; ++id)
            db.abilityEffects[id] = "Effect" + std::to_string(id);
        db.componentTypeNames = {{4, "Armor"}, {12, "Container"}, {33, "Light Source"}, {47, "Owner"}};
        db.containerTypes = {{0, "None"}, {1, "Liquid Container"}, {2, "Backpack"}, {3, "Stash"}};
    }

    ~CardMessages()
    {
        db.messages = messages;
        db.itemTypes = itemTypes;
        db.weaponTypes = weaponTypes;
        db.resourceTypes = resourceTypes;
        db.toolTypes = toolTypes;
        db.damageTypes = damageTypes;
        db.liquids = liquids;
        db.abilityEffects = abilityEffects;
        db.componentTypeNames = componentTypeNames;
        db.containerTypes = containerTypes;
        db.actionPlanDescriptions = actionPlanDescriptions;
    }

    CardMessages(const CardMessages&) = delete;
    CardMessages& operator=(const CardMessages&) = delete;

    static Kelvane::Color messageColour(int id) { return {id % 256, 1, 2, 255}; }
    static Kelvane::Color damageColour(int id) { return {10 + id, 20, 30, 255}; }

    MessageDatabase& db = MessageDatabase::instance();

  private:
    const std::vector<Kelvane::TextLabel> messages = db.messages;
    const std::map<int, Kelvane::TextLabel> itemTypes = db.itemTypes;
    const std::map<int, std::string> weaponTypes = db.weaponTypes;
    const std::map<int, std::string> resourceTypes = db.resourceTypes;
    const std::map<int, std::string> toolTypes = db.toolTypes;
    const std::map<int, Kelvane::TextLabel> damageTypes = db.damageTypes;
    const std::map<int, Kelvane::TextLabel> liquids = db.liquids;
    const std::map<int, std::string> abilityEffects = db.abilityEffects;
    const std::map<int, std::string> componentTypeNames = db.componentTypeNames;
    const std::map<int, std::string> containerTypes = db.containerTypes;
    const std::map<std::string, std::string> actionPlanDescriptions = db.actionPlanDescriptions;
};

// The text as a player sees it: without mark-up and without the characters drawn see-through (the
// invisible copies that keep two columns level), line breaks kept.
inline std::string shownText(const std::string& marked)
{
    std::string plain = marked;
    Kelvane::ColorRanges ranges;
    std::vector<Kelvane::TextLink> links;
    Kelvane::parseMarkup(plain, Kelvane::WHITE, ranges, links);
    std::string shown;
    Kelvane::Color colour = Kelvane::WHITE;
    auto next = ranges.begin();
    for (std::size_t i = 0; i < plain.size(); ++i) {
        for (; next != ranges.end() && next->first <= static_cast<int>(i); ++next)
            colour = next->second;
        if (plain[i] == '\n' || colour.a != 0)
            shown += plain[i];
    }
    return shown;
}

inline std::vector<std::string> shownLines(const Kelvane::TextLabel& label)
{
    return Kelvane::splitString(shownText(label.text), '\n');
}

inline std::size_t lineBreaks(const Kelvane::TextLabel& label)
{
    return static_cast<std::size_t>(std::count(label.text.begin(), label.text.end(), '\n'));
}

// The colour a shown piece of text is drawn in; the default white when it is not found.
inline Kelvane::Color colourOfText(const std::string& marked, const std::string& piece)
{
    std::string plain = marked;
    Kelvane::ColorRanges ranges;
    std::vector<Kelvane::TextLink> links;
    Kelvane::parseMarkup(plain, Kelvane::WHITE, ranges, links);
    const std::size_t at = plain.find(piece);
    Kelvane::Color colour = Kelvane::WHITE;
    for (const auto& [from, c] : ranges)
        if (at != std::string::npos && from <= static_cast<int>(at))
            colour = c;
    return colour;
}
