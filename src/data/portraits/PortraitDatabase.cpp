/*
 * Keeps portrait parts by type, works out which of them a race, subrace and sex may use, and
 * composes layered portraits from them. selectParts finds or builds the selection for a key and
 * makes it current; partOfType and randomPortrait read from it. A new part or a clear drops the
 * built selections, so selectParts has to run again before partOfType. For a random portrait,
 * PortraitComposer picks one combination per list and carries hair and skin colours from early
 * lists to later ones.
 */
#include "data/portraits/PortraitDatabase.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

#include "Kelvane/util/Random.h"

namespace {

namespace T = PortraitPartType;
using List = PortraitSelection::List;

bool sameRestrictions(const PortraitPart& a, const PortraitPart& b)
{
    return a.name == b.name && a.lifeStages == b.lifeStages && a.sex == b.sex && a.races == b.races &&
           a.subraces == b.subraces && a.entities == b.entities;
}

// One of the part's colours, drawn from the global engine; white, without a draw, when it has none.
Kelvane::Color ownColor(const PortraitPart& part)
{
    if (part.colors.empty())
        return Kelvane::WHITE;
    const int last = static_cast<int>(part.colors.size()) - 1;
    return part.colors[static_cast<std::size_t>(Kelvane::randomInt(0, last))];
}

// The size must be at least 1, which choose ensures. With 5000000000 combinations the bound
// becomes 2147483647, so the highest index asked for is 2147483646.
std::uint64_t randomIndex(std::uint64_t size)
{
    // Lists past the int range are only reachable up to its end; no real mod comes near.
    const auto bound = std::min<std::uint64_t>(size, std::numeric_limits<std::int32_t>::max());
    return static_cast<std::uint64_t>(Kelvane::randomInt(0, static_cast<std::int32_t>(bound) - 1));
}

// Gathers at most one layer per part type. It refers to a selection it does not own, so no
// selection may be added to the database's vector while a composer is in use: growth could move
// the one it reads.
class PortraitComposer
{
  public:
    explicit PortraitComposer(const PortraitSelection& selection) : selection(selection) {}

    std::optional<PortraitCombination> choose(List list) const
    {
        const std::uint64_t size = selection.size(list);
        if (size == 0)
            return std::nullopt;
        return selection.combination(list, randomIndex(size));
    }

    // A type that already has a layer keeps it.
    void place(int type, const PortraitPart& part, Kelvane::Color color)
    {
        layers.try_emplace(type, PortraitLayer{part.tileIndex, part.name, color, type});
    }

    // The first part with colours decides for the whole combination with a single draw. If no part
    // has any, the hair is placed white and matchHair may still choose a colour later.
    void hair(const PortraitCombination& combination)
    {
        for (const auto& [type, part] : combination) {
            if (!part.colors.empty()) {
                hairColor = ownColor(part);
                break;
            }
        }
        for (const auto& [type, part] : combination)
            place(type, part, hairColor);
    }

    // Each part keeps its own colour, and the last one that has colours sets the skin. Parts with
    // colours A, none and B are placed as A, white and B, and skinColor ends as B.
    void body(const PortraitCombination& combination)
    {
        for (const auto& [type, part] : combination) {
            const Kelvane::Color own = ownColor(part);
            place(type, part, own);
            if (!part.colors.empty())
                skinColor = own;
        }
    }

    void skin(const PortraitCombination& combination)
    {
        for (const auto& [type, part] : combination)
            place(type, part, skinColor);
    }

    void eyes(const PortraitCombination& combination)
    {
        for (const auto& [type, part] : combination) {
            // The draw is made for a coloured background part too, although skinColor replaces its
            // result, so it still moves the global engine on.
            const Kelvane::Color own = ownColor(part);
            place(type, part, type == T::eyesBackground ? skinColor : own);
        }
    }

    // Brows and beards follow the hair; they choose the hair colour when the hair had none.
    void matchHair(const PortraitCombination& combination)
    {
        for (const auto& [type, part] : combination) {
            // White stands for no colour chosen yet. If the first part has no colours and the
            // second draws brown, the first is placed white, the second brown, and later calls use
            // brown as well.
            if (hairColor == Kelvane::WHITE && !part.colors.empty())
                hairColor = ownColor(part);
            place(type, part, hairColor);
        }
    }

    void own(const PortraitCombination& combination)
    {
        for (const auto& [type, part] : combination)
            place(type, part, ownColor(part));
    }

    std::vector<PortraitLayer> result() const
    {
        // The map is ordered by type, so hair (10), body (6) and face (9) placed in that order
        // come out as 6, 9, 10.
        std::vector<PortraitLayer> list;
        for (const auto& [type, layer] : layers)
            list.push_back(layer);
        return list;
    }

  private:
    const PortraitSelection& selection;
    std::map<int, PortraitLayer> layers;
    Kelvane::Color hairColor = Kelvane::WHITE;
    Kelvane::Color skinColor = Kelvane::WHITE;
};

} // namespace

PortraitDatabase& PortraitDatabase::instance()
{
    static PortraitDatabase& database = []() -> PortraitDatabase& {
        static PortraitDatabase created;
        // The callback reaches the database through instance(), so it must not be called before
        // this initialiser has finished: entering it again would be undefined behaviour.
        Glyph::setPartIndexSource([](std::string_view name) { return instance().getPartIndex(name); });
        return created;
    }();
    return database;
}

void PortraitDatabase::addPart(int type, const PortraitPart& part)
{
    std::vector<PortraitPart>& list = partsByType[type];
    for (const PortraitPart& held : list) {
        if (sameRestrictions(held, part))
            return;
    }
    list.push_back(part);
    // Names are shared by all types here: the same name added with cell 5 under one type and then
    // cell 8 under another gives 8.
    partIndexByName.insert_or_assign(part.name, part.tileIndex);
    selections.clear();
    currentSelection = -1;
    // If this stayed 1, selectParts would return early for the old key although no selection is
    // current.
    keyValid = 0;
}

void PortraitDatabase::clear()
{
    partsByType.clear();
    partIndexByName.clear();
    selections.clear();
    currentSelection = -1;
    keyValid = 0;
}

int PortraitDatabase::getPartIndex(std::string_view name) const
{
    auto found = partIndexByName.find(name);
    return found == partIndexByName.end() ? -1 : found->second;
}

// An empty set or a sex of 0 means no restriction. A part tied to entities never fits, and one
// limited to kid or elder is out because only the adult stage is asked for.
bool PortraitDatabase::partFits(const std::string& race, const std::string& subrace, int sex,
                                const PortraitPart& part)
{
    return part.entities.empty() && (part.races.empty() || part.races.contains(race)) &&
           (part.subraces.empty() || part.subraces.contains(subrace)) && (part.sex == 0 || part.sex == sex) &&
           (part.lifeStages.empty() || part.lifeStages.contains(LifeStage::adult));
}

PortraitPartPools PortraitDatabase::fittingParts(const std::string& race, const std::string& subrace,
                                                 int sex) const
{
    PortraitPartPools pools;
    for (const auto& [type, parts] : partsByType) {
        for (const PortraitPart& part : parts) {
            if (partFits(race, subrace, sex, part))
                pools[type].push_back(part);
        }
    }
    return pools;
}

// Two shortcuts come before a build: the key of the last call, then a search of the selections
// already held. Starting empty, asking for keys A, B and A again gives indexes 0, 1 and 0 with two
// builds.
void PortraitDatabase::selectParts(const std::string& race, const std::string& subrace, int sex)
{
    if (keyValid == 1 && keyRace == race && keySubrace == subrace && keySex == sex)
        return;
    keyRace = race;
    keySubrace = subrace;
    keySex = sex;
    keyValid = 1;
    for (std::size_t i = 0; i < selections.size(); ++i) {
        const PortraitSelection& held = selections[i];
        if (held.valid == 1 && held.race == race && held.subrace == subrace && held.sex == sex) {
            currentSelection = static_cast<int>(i);
            return;
        }
    }
    selections.push_back(buildPortraitSelection(race, subrace, sex, fittingParts(race, subrace, sex)));
    currentSelection = static_cast<int>(selections.size()) - 1;
}

PortraitSelection::List PortraitDatabase::listOfLeadType(int leadType)
{
    switch (leadType) {
    case T::hairBaseShort:
        return PortraitSelection::hair;
    case T::baseFace:
        return PortraitSelection::face;
    case T::ears:
        return PortraitSelection::ears;
    case T::eyes:
        return PortraitSelection::eyes;
    case T::brows:
        return PortraitSelection::brows;
    case T::nose:
        return PortraitSelection::nose;
    case T::mouths:
        return PortraitSelection::mouths;
    case T::accessories:
        return PortraitSelection::accessories;
    case T::baseBody:
        return PortraitSelection::body;
    case T::beard:
        return PortraitSelection::facialHair;
    case T::clothesBeneath:
        return PortraitSelection::clothes;
    case T::background:
        return PortraitSelection::background;
    default:
        return PortraitSelection::listCount;
    }
}

PortraitCombination PortraitDatabase::partOfType(int leadType, std::uint64_t n) const
{
    const List list = listOfLeadType(leadType);
    // This comes before the check for a current selection, so an unknown type yields the empty
    // combination even when nothing is selected.
    if (list == PortraitSelection::listCount)
        return {};
    if (currentSelection < 0 || static_cast<std::size_t>(currentSelection) >= selections.size())
        throw std::out_of_range("invalid vector subscript");
    return selections[static_cast<std::size_t>(currentSelection)].combination(list, n);
}

// The order of the steps carries the colours: hair before brows and facial hair, body before face,
// ears, eyes, nose and mouths. The first layer of a type stays, so the order also decides which
// list wins a type that two of them hold.
std::vector<PortraitLayer> PortraitDatabase::randomPortrait(const std::string& entityId,
                                                            const std::string& race,
                                                            const std::string& subrace, int sex)
{
    if (!entityId.empty()) {
        // Types are walked in ascending order, so of several parts naming the entity the one with
        // the lowest type is used. The current selection is not changed on this path.
        for (const auto& [type, parts] : partsByType) {
            for (const PortraitPart& part : parts) {
                if (part.entities.contains(entityId))
                    return {PortraitLayer{part.tileIndex, part.name, ownColor(part), type}};
            }
        }
    }
    selectParts(race, subrace, sex);
    PortraitComposer composer(selections[static_cast<std::size_t>(currentSelection)]);
    if (auto hair = composer.choose(PortraitSelection::hair))
        composer.hair(*hair);
    if (auto body = composer.choose(PortraitSelection::body))
        composer.body(*body);
    for (List list : {PortraitSelection::face, PortraitSelection::ears}) {
        if (auto combination = composer.choose(list))
            composer.skin(*combination);
    }
    if (auto eyes = composer.choose(PortraitSelection::eyes))
        composer.eyes(*eyes);
    if (auto brows = composer.choose(PortraitSelection::brows))
        composer.matchHair(*brows);
    for (List list : {PortraitSelection::nose, PortraitSelection::mouths}) {
        if (auto combination = composer.choose(list))
            composer.skin(*combination);
    }
    // Testing the size first keeps accessoryEngine from advancing when there is nothing to give.
    if (selections[static_cast<std::size_t>(currentSelection)].size(PortraitSelection::accessories) > 0) {
        // Sex 2 gets two tries: a 0.7 fails the first and a 0.03 then passes the second, which for
        // even draws makes 0.5 + 0.5 * 0.05 = 0.525. Any other sex draws once, against 0.05.
        bool passed = sex == 2 && accessoryEngine.unit() < 0.5;
        if (!passed)
            passed = accessoryEngine.unit() < 0.05;
        if (passed) {
            if (auto accessories = composer.choose(PortraitSelection::accessories))
                composer.own(*accessories);
        }
    }
    if (auto facialHair = composer.choose(PortraitSelection::facialHair))
        composer.matchHair(*facialHair);
    for (List list : {PortraitSelection::clothes, PortraitSelection::background}) {
        if (auto combination = composer.choose(list))
            composer.own(*combination);
    }
    return composer.result();
}
