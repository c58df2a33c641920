/*
 * Turns the text names of crimes, equipment slots and tag options into their enum values, passed
 * on as plain ints. Each public function hands its own constant table and its own fallback to the
 * shared lookUp, which scans the table from the front. An unknown name is not an error here: the
 * caller gets the fallback and decides what it means.
 */
#include "data/mods/loaders/CharacterNames.h"

#include <array>
#include <utility>

#include "components/Equipment.h"
#include "data/character/CharacterTypes.h"

namespace {

// Returns the value of the first entry equal to the name, so a repeated name would hide the later
// one. The result is an int rather than the enum so that `missing` can lie outside the enum's
// values.
template <class Table> int lookUp(const Table& table, std::string_view name, int missing)
{
    for (const auto& [entryName, value] : table) {
        if (entryName == name)
            return static_cast<int>(value);
    }
    return missing;
}

// The size is part of the type and must match the list: an entry too many does not compile, while
// one too few leaves a blank pair whose empty name would match empty input.
constexpr std::array<std::pair<std::string_view, CrimeType>, 7> crimeNames{{
    {"pickpocket", CrimeType::Pickpocket},
    {"robbery", CrimeType::Robbery},
    {"vandalism", CrimeType::Vandalism},
    {"assault", CrimeType::Assault},
    {"murder", CrimeType::Murder},
    {"forbidden", CrimeType::Forbidden},
    {"stealing", CrimeType::Stealing},
}};

// The two extra weapon slots have no name here.
constexpr std::array<std::pair<std::string_view, EquipmentSlot>, 17> slotNames{{
    {"head_armor", EquipmentSlot::HeadArmor},
    {"head_cloth", EquipmentSlot::HeadCloth},
    {"amulet", EquipmentSlot::Amulet},
    {"cape", EquipmentSlot::Cape},
    {"ammo", EquipmentSlot::Ammo},
    {"torso_armor", EquipmentSlot::TorsoArmor},
    {"torso_cloth", EquipmentSlot::TorsoCloth},
    {"left_hand", EquipmentSlot::LeftHand},
    {"right_hand", EquipmentSlot::RightHand},
    {"gloves", EquipmentSlot::Gloves},
    {"ring_1", EquipmentSlot::Ring1},
    {"ring_2", EquipmentSlot::Ring2},
    {"belt", EquipmentSlot::Belt},
    {"legs_armor", EquipmentSlot::LegsArmor},
    {"legs_cloth", EquipmentSlot::LegsCloth},
    {"boots", EquipmentSlot::Boots},
    {"bag", EquipmentSlot::Bag},
}};

// A new tag option needs an entry here as well, since readTags drops a name that this table does
// not hold.
constexpr std::array<std::pair<std::string_view, TagOption>, 9> tagOptionNames{{
    {"player_tag", TagOption::PlayerTag},
    {"sleep_in_bed", TagOption::SleepInBed},
    {"damaging_healing", TagOption::DamagingHealing},
    {"immune_to_fear", TagOption::ImmuneToFear},
    {"cover_from_weather", TagOption::CoverFromWeather},
    {"unique_entity", TagOption::UniqueEntity},
    {"no_fatigue", TagOption::NoFatigue},
    {"is_corpse", TagOption::IsCorpse},
    {"ritual_birth", TagOption::RitualBirth},
}};

} // namespace

// An unknown crime is reported as CrimeType::None, so callers can't tell it from no crime at all.
int crimeTypeFromName(std::string_view name)
{
    return lookUp(crimeNames, name, static_cast<int>(CrimeType::None));
}

// For example, "ring_2" gives Ring2, while "ring_3" runs through the table and gives -1, which
// readCustomSlot stores as it is.
int equipSlotFromName(std::string_view name)
{
    return lookUp(slotNames, name, -1);
}

// readTags keeps results from 0 up, so the fallback has to stay negative.
int tagOptionFromName(std::string_view name)
{
    return lookUp(tagOptionNames, name, -1);
}
