/*
 * Holds one map setting while it is edited and writes it into a mod on request. newRecord or open
 * starts a session by resetting the record, the copy of what the file holds, the refusal marks and
 * the unsaved flag. The setters then compare each value with the record and raise the unsaved flag
 * only on a real difference; all but the name also advance the shape revision. save checks its
 * conditions in turn, writes a copy, and only after a successful write updates the edited record,
 * the file copy and the registry.
 */
#include "editors/procedural/ProceduralEditState.h"

#include <algorithm>
#include <utility>

#include <spdlog/spdlog.h>

#include "Kelvane/util/TextUtils.h"
#include "data/mods/LoaderSupport.h"
#include "data/world/WorldDatabase.h"
#include "editors/procedural/ProceduralSettingsFile.h"

int highestStoredSettingsId()
{
    int highest = 0;
    for (const auto& [biome, list] : WorldDatabase::instance().mapSettings) {
        for (const ProceduralMapSettings& held : list)
            highest = std::max(highest, held.id);
    }
    return highest;
}

void ProceduralEditState::newRecord(int biome)
{
    settings = ProceduralMapSettings();
    settings.biome = biome;
    fileHolds = ProceduralMapSettings();
    changeSeen.clear();
    editedIndex = 0;
    // Taking the maximum with the old value means the mark never falls, so an id given out earlier
    // by this object is not reused even if the registry no longer holds it.
    highestIndex = std::max(highestIndex, highestStoredSettingsId());
    pairRefused = {};
    unsaved = false;
    // Advanced even when the new values equal the old ones, so whoever follows the revision sees
    // that another record is loaded.
    ++shapeRevision;
}

void ProceduralEditState::open(const ProceduralMapSettings& stored)
{
    settings = stored;
    fileHolds = stored;
    changeSeen.clear();
    editedIndex = stored.id;
    highestIndex = std::max({highestIndex, highestStoredSettingsId(), stored.id});
    pairRefused = {};
    unsaved = false;
    ++shapeRevision;
}

void ProceduralEditState::setName(const std::string& name)
{
    const std::string cut = cutSettingsName(name);
    // The shortened name is compared, so typing past the cut does not mark the record as unsaved.
    if (cut == settings.name)
        return;
    settings.name = cut;
    unsaved = true;
}

std::string& ProceduralEditState::tileField(Tile tile)
{
    // Casting const away is legal because this overload runs only on a non-const object; the
    // switch then exists once.
    return const_cast<std::string&>(std::as_const(*this).tileField(tile));
}

const std::string& ProceduralEditState::tileField(Tile tile) const
{
    switch (tile) {
    case UndergroundBackground:
        return settings.underground_background;
    case UndergroundWall:
        return settings.underground_wall;
    case River:
        return settings.river;
    case Road:
        return settings.road;
    case Bridge:
        return settings.bridge;
    case HillWall:
        return settings.hill_wall;
    case SlopeUp:
        return settings.hill_slope_up;
    case SlopeDown:
        return settings.hill_slope_down;
    // Background lands here, as does TileCount, which is no tile of its own.
    default:
        return settings.background;
    }
}

void ProceduralEditState::setTile(Tile tile, const std::string& definitionId)
{
    std::string& field = tileField(tile);
    if (field == definitionId)
        return;
    field = definitionId;
    markShapeChanged();
}

int ProceduralEditState::pairLimit(SettingsPair which)
{
    return which == SettingsPair::HillSize ? kHillSizeLimit : kAmountLimit;
}

bool ProceduralEditState::setPair(SettingsPair which, int minimum, int maximum)
{
    const int limit = pairLimit(which);
    // Clamping comes before the comparison: -3 and 5 become 0 and 5 and are accepted, and two
    // values above the limit both become the limit and pass.
    minimum = std::clamp(minimum, 0, limit);
    maximum = std::clamp(maximum, 0, limit);
    bool& refused = pairRefused[static_cast<std::size_t>(which)];
    refused = minimum > maximum;
    if (refused)
        return false;
    std::pair<int, int>& pair = which == SettingsPair::HillSize     ? settings.hill_size
                                : which == SettingsPair::HillAmount ? settings.hill_amount
                                                                    : settings.slope_amount;
    // An unchanged pair still clears an earlier refusal above, but asks for no new preview or
    // save.
    if (pair != std::pair{minimum, maximum}) {
        pair = {minimum, maximum};
        markShapeChanged();
    }
    return true;
}

void ProceduralEditState::setEntities(std::vector<MapEntityDensity> entities)
{
    // The four-iterator form also compares lengths, so an added or removed entry counts as a
    // change, and so does a new order.
    const bool same = std::equal(entities.begin(), entities.end(), settings.entities.begin(), settings.entities.end(),
                                 [](const MapEntityDensity& a, const MapEntityDensity& b) {
                                     return a.index == b.index && a.density == b.density;
                                 });
    if (same)
        return;
    settings.entities = std::move(entities);
    markShapeChanged();
}

void ProceduralEditState::markShapeChanged()
{
    ++shapeRevision;
    unsaved = true;
}

ProceduralSaveOutcome ProceduralEditState::save(const std::string& modsFolder, const std::string& modName)
{
    // The default outcome has saved false and message -1, so callers must read the message to tell
    // this from a failure. A record without a biome keeps its unsaved flag.
    if (!unsaved || settings.biome < 1)
        return {};
    if (!isEditableMod(modName))
        return {false, ProceduralEditorText::NoMod, {}};
    if (!Kelvane::holdsLetterOrDigit(settings.name))
        return {false, ProceduralEditorText::NeedsName, {}};
    // Another program's change to the file is work too: the first save names it, the next writes over it.
    if (std::optional<std::string> outside = settingsChangedOutside(modsFolder, modName, fileHolds);
        outside && *outside != changeSeen) {
        // The text is remembered, so a different outside change before the next try stops the save
        // again.
        changeSeen = *outside;
        return {false, ProceduralEditorText::ChangedOutside,
                modsFolder + "/" + modName + "/procedural_maps/" + fileHolds.sourceFile};
    }
    ProceduralMapSettings written = settings;
    // A stored record keeps its id. A new one goes one above both marks: with 7 here and 9 in the
    // registry it gets 10. The id is set on the copy, so a failed write leaves the record new.
    written.id = editedIndex > 0 ? editedIndex : std::max(highestIndex, highestStoredSettingsId()) + 1;
    const SettingsWrite outcome = writeSettingsFile(modsFolder, modName, written);
    if (!outcome.written) {
        spdlog::warn("The map setting \"{}\" is not saved into mod {}: {}", settings.name, modName, outcome.reason);
        return {false, ProceduralEditorText::WriteFailed, outcome.reason};
    }
    settings = std::move(written);
    fileHolds = settings;
    changeSeen.clear();
    editedIndex = settings.id;
    highestIndex = std::max(highestIndex, settings.id);
    unsaved = false;
    WorldDatabase::instance().addMapSettings(settings);
    return {true, -1, {}};
}
