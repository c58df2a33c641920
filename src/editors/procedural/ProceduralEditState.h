#pragma once
// The procedural map setting being edited, apart from any widget: the record as last written (so the
// file and the record never differ), which values were refused, and what a change asks for (a new
// preview, a save). The editor screen feeds it the form's values.

#include <array>
#include <string>
#include <vector>

#include "data/world/ProceduralMapSettings.h"

struct ProceduralSaveOutcome
{
    bool saved = false;
    // The message text telling why nothing was written, -1 when saved or when nothing needed saving.
    int message = -1;
    std::string detail;
};

// The three minimum–maximum pairs of a record.
enum class SettingsPair { HillSize = 0, HillAmount = 1, SlopeAmount = 2 };

class ProceduralEditState
{
  public:
    // The record's tile entities, in the form's order.
    enum Tile : int {
        Background,
        UndergroundBackground,
        UndergroundWall,
        River,
        Road,
        Bridge,
        HillWall,
        SlopeUp,
        SlopeDown,
        TileCount
    };

    // A new record of the biome (0 for none); the highest id in use is looked up again.
    void newRecord(int biome);
    // Edits the stored record as it is; opening writes nothing.
    void open(const ProceduralMapSettings& stored);

    void setName(const std::string& name);
    void setTile(Tile tile, const std::string& definitionId);
    // Values beyond the pair's range are brought into it; a minimum above the maximum is refused and
    // marked, and the record keeps its last good pair. False when refused.
    bool setPair(SettingsPair which, int minimum, int maximum);
    void setEntities(std::vector<MapEntityDensity> entities);

    // Writes the record into the mod when there is something to write and the mod may be edited. A
    // failed write leaves the registry as it was and keeps the record waiting for the next try.
    ProceduralSaveOutcome save(const std::string& modsFolder, const std::string& modName);

    std::string& tileField(Tile tile);
    const std::string& tileField(Tile tile) const;
    static int pairLimit(SettingsPair which);

    ProceduralMapSettings settings;
    // Id of the stored record being edited; 0 until a new record is first saved.
    int editedIndex = 0;
    // The largest id among the stored records and those written in this run.
    int highestIndex = 0;
    // Counts changes of the values that shape the map; the preview follows it, not the name.
    unsigned shapeRevision = 0;
    // A change is waiting to be written.
    bool unsaved = false;
    std::array<bool, 3> pairRefused{};

  private:
    void markShapeChanged();
    // The record as its file in the mod holds it, when opened or last written; what another program
    // wrote there instead, once a save has named it.
    ProceduralMapSettings fileHolds;
    std::string changeSeen;
};

// The largest record id the registry holds over all biomes, 0 for none.
int highestStoredSettingsId();
