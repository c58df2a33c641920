#pragma once
// The ids that the names and keys of a mod's "assets.json" stand for. Every lookup gives 0 for a
// name that has no id; the loader skips such entries. Tile sheet and interface image names are
// AssetRegistry::tileSheetIdFromName and AssetRegistry::uiImageIdFromName.

#include <cstdint>
#include <span>
#include <string_view>

// `group` is the object the key sits in: "walk", "equip", "drop", "pickup", "food", "ui",
// "events" or "screens".
std::int32_t soundTypeFromKey(std::string_view group, std::string_view key);

// "death" 1, "level_up" 2, "main_menu" 3, "theme" 4.
std::int32_t generalMusicIdFromName(std::string_view name);

// "regular" 1, "regular_invalid" 2, "grabby" 3, "grabby_invalid" 4.
std::int32_t cursorIdFromName(std::string_view name);

struct ColorKey
{
    std::string_view key;
    std::int32_t type;
};

// The fifteen "gui_colors" keys with their colour types, in byte-wise order of the keys.
std::span<const ColorKey> colorKeys();
