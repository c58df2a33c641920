#pragma once
// The keys under which a definition's "equipment" lists what its creatures are given: one per worn
// slot the game fills, in the order it fills them, and "backpack" for what they carry.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "components/Equipment.h"

inline constexpr std::string_view kBackpackEquipmentKey = "backpack";

inline constexpr std::array<std::pair<std::string_view, EquipmentSlot>, 16> kWornEquipmentKeys{{
    {"head_armor", EquipmentSlot::HeadArmor},
    {"head_cloth", EquipmentSlot::HeadCloth},
    {"amulet", EquipmentSlot::Amulet},
    {"cape", EquipmentSlot::Cape},
    {"ammo", EquipmentSlot::Ammo},
    {"right_hand", EquipmentSlot::RightHand},
    {"left_hand", EquipmentSlot::LeftHand},
    {"torso_cloth", EquipmentSlot::TorsoCloth},
    {"torso_armor", EquipmentSlot::TorsoArmor},
    {"gloves", EquipmentSlot::Gloves},
    {"belt", EquipmentSlot::Belt},
    {"ring1", EquipmentSlot::Ring1},
    {"ring2", EquipmentSlot::Ring2},
    {"legs_armor", EquipmentSlot::LegsArmor},
    {"legs_cloth", EquipmentSlot::LegsCloth},
    {"boots", EquipmentSlot::Boots},
}};

// Slot number -1 is the backpack; a slot the game fills from no key gives the empty text.
constexpr std::string_view equipmentDefinitionKey(int slotNumber)
{
    if (slotNumber == -1)
        return kBackpackEquipmentKey;
    for (const auto& [key, slot] : kWornEquipmentKeys)
        if (static_cast<int>(slot) == slotNumber)
            return key;
    return {};
}

constexpr bool isEquipmentDefinitionKey(std::string_view key)
{
    if (key == kBackpackEquipmentKey)
        return true;
    for (const auto& entry : kWornEquipmentKeys)
        if (entry.first == key)
            return true;
    return false;
}

// The keys of a definition's "equipment" object under which its creatures are given nothing: neither
// a slot the game fills nor the backpack, nor the lists of disabled and custom slots.
std::vector<std::string> equipmentKeysNeverGiven(const nlohmann::json& definition);
