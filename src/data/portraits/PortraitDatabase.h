#pragma once
// Every portrait part the mods brought, and the portraits composed from them: the selections that
// character creation pages through and the random portraits of new characters. Parts stay for the
// life of the process; loading the mods again adds only parts that are not there yet.
//
// Main thread only: no lock is taken.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvane/util/ModuleRandom.h"
#include "components/Glyph.h"
#include "data/portraits/PortraitPart.h"
#include "data/portraits/PortraitSelection.h"

class PortraitDatabase
{
  public:
    // Also answers the part indexes of the portrait layers that Glyph reads from saves.
    static PortraitDatabase& instance();

    PortraitDatabase() = default;
    PortraitDatabase(const PortraitDatabase&) = delete;
    PortraitDatabase& operator=(const PortraitDatabase&) = delete;

    // A part equal to one of its type in name and restrictions (colours and cell aside) is not added
    // again. A new part makes the built selections stale, so they are dropped and built again on use.
    void addPart(int type, const PortraitPart& part);
    // Forgets every part and selection, as before the first load.
    void clear();
    // The cell of the part last added under the name; -1 when there is none.
    int getPartIndex(std::string_view name) const;
    // Whether the part may be used for a new adult character of that race, subrace and sex.
    static bool partFits(const std::string& race, const std::string& subrace, int sex,
                         const PortraitPart& part);

    // Makes the selection of the key current, building it the first time.
    void selectParts(const std::string& race, const std::string& subrace, int sex);
    // Combination n of the current selection's list led by `leadType` (10 hair, 9 face, 12 ears,
    // 17 eyes, 18 brows, 23 nose, 19 mouths, 24 accessories, 6 body, 21 facial hair, 7 clothes,
    // 1 background); the empty combination for any other type. Throws std::out_of_range when no
    // selection is current or n is past the list.
    PortraitCombination partOfType(int leadType, std::uint64_t n) const;
    // The list of a lead type; listCount for any other type.
    static PortraitSelection::List listOfLeadType(int leadType);

    // The layers in ascending part type. A part naming the entity id is its whole portrait.
    std::vector<PortraitLayer> randomPortrait(const std::string& entityId, const std::string& race,
                                              const std::string& subrace, int sex);

    // Index into selections; -1 while none is current.
    int currentSelection = -1;
    std::vector<PortraitSelection> selections;
    std::map<std::string, int, std::less<>> partIndexByName;
    std::map<int, std::vector<PortraitPart>> partsByType;

  private:
    PortraitPartPools fittingParts(const std::string& race, const std::string& subrace, int sex) const;

    std::string keyRace;
    std::string keySubrace;
    int keySex = 0;
    int keyValid = 0;
    // The accessory chance has always drawn from an engine of its own; a new world puts it back to its
    // start, and the history's groups and a region's first visit draw from their own instead, so what
    // people a world's making gives them never hangs on the portraits made before it in the process.
    Kelvane::ModuleRandom accessoryEngine;
};
