/*
 * Turns the names used in asset files into the numeric ids that the registry's tables are keyed
 * by, using tables fixed at compile time. A lookup picks one table, for sounds by the group name,
 * and scans it from the front for an exact match. Each kind of asset numbers its ids separately:
 * 33 is the logo among interface images, button_enter among tile sheets and button_click among
 * sounds. Other code uses some of these numbers directly, such as 23 for the buildings sheet in
 * AssetRegistry.cpp, so an id must keep its meaning. Nothing here changes at run time, so calls
 * may come in any order.
 */
#include "data/assets/AssetNames.h"

#include <algorithm>
#include <array>

#include "data/assets/AssetRegistry.h"

namespace {

// One row of a name table. It is a plain aggregate, so the tables can be constexpr and written as
// brace lists with the id first and the name second.
struct NamedId
{
    // At least 1 in all the tables below, because idOf answers 0 for a name it does not find; a
    // row with id 0 would look the same as a missing one.
    std::int32_t id;
    // Views a string literal, which lives as long as the program, so a row owns no text and
    // copying one is cheap.
    std::string_view name;
};

// Returns the id of the first row whose name equals the one asked for. The comparison is exact, so
// "grass" gives 1 in walkKeys while "Grass" gives 0. The scan goes row by row, so the rows need no
// particular order, and of two rows with the same name only the earlier one could be reached. The
// table size is a template parameter, which lets one body serve tables from 2 to 108 rows.
template <std::size_t N> std::int32_t idOf(const std::array<NamedId, N>& table, std::string_view name)
{
    auto found =
        std::find_if(table.begin(), table.end(), [name](const NamedId& entry) { return entry.name == name; });
    // end() lies past the last row and must not be read, so a miss is answered before found->id is
    // touched.
    return found == table.end() ? 0 : found->id;
}

// The position of a row is not its id: 18 is unused, so the ids run from 1 to 17 and from 19 to
// 71, and the eighteenth row is animation_heard with id 19. The 70 in the type must equal the
// number of rows. A larger number would leave zeroed rows at the end, and a smaller one does not
// compile. A new sheet therefore needs an unused id, a row and a raised count.
constexpr std::array<NamedId, 70> tileSheetNames{{{1, "glyph32"},
                                                  {2, "buttons_plus_minus"},
                                                  {3, "actions"},
                                                  {4, "gold_exchange"},
                                                  {5, "abilities"},
                                                  {6, "items"},
                                                  {7, "menu_screen_background"},
                                                  {8, "resistance_eq_icons"},
                                                  {9, "editor_icons"},
                                                  {10, "tile_border_anim_32"},
                                                  {11, "entity_editor_icons"},
                                                  {12, "eq_slots"},
                                                  {13, "particles32"},
                                                  {14, "damage_over_time"},
                                                  {15, "tile_transitions"},
                                                  {16, "sight"},
                                                  {17, "sundial"},
                                                  {19, "animation_heard"},
                                                  {20, "world_tiles"},
                                                  {21, "world_tiles_overlay"},
                                                  {22, "item_type_icons"},
                                                  {23, "buildings"},
                                                  {24, "buildings_borders"},
                                                  {25, "settlement_base_resource_icons"},
                                                  {26, "map_travel_path"},
                                                  {27, "menu_tabs"},
                                                  {28, "menu_tabs_icons"},
                                                  {29, "keyboard_small"},
                                                  {30, "buttons"},
                                                  {31, "buttons2"},
                                                  {32, "map_button_icons"},
                                                  {33, "button_enter"},
                                                  {34, "select_arrow"},
                                                  {35, "passive_skills"},
                                                  {36, "weapon_swap_buttons"},
                                                  {37, "resource_types"},
                                                  {38, "sex"},
                                                  {39, "portraits"},
                                                  {40, "horizontal_arrows"},
                                                  {41, "portrait_borders"},
                                                  {42, "skills"},
                                                  {43, "amplifiers"},
                                                  {44, "pillars_flame"},
                                                  {45, "amplifier_slots"},
                                                  {46, "region_exit"},
                                                  {47, "minimap_target"},
                                                  {48, "damage_numbers"},
                                                  {49, "building_selection_border"},
                                                  {50, "building_resource_border"},
                                                  {51, "building_search_border"},
                                                  {52, "move_dots"},
                                                  {53, "menu_buttons"},
                                                  {54, "exit_menu_buttons"},
                                                  {55, "statistics"},
                                                  {56, "game_modes"},
                                                  {57, "unknown_resource"},
                                                  {58, "action_round_frames"},
                                                  {59, "world_markers"},
                                                  {60, "aging"},
                                                  {61, "world_tiles_locations"},
                                                  {62, "amplifier_backgrounds"},
                                                  {63, "dices"},
                                                  {64, "portrait_animated_border"},
                                                  {65, "question_tooltip"},
                                                  {66, "sailing"},
                                                  {67, "sleeping"},
                                                  {68, "repeat_trade"},
                                                  {69, "building_groups"},
                                                  {70, "building_groups_border"},
                                                  {71, "stackers"}}};

// The ids have many gaps, such as 7, 8, 16 and 35 to 41, and reach 173 with only 108 rows, so
// neither the position nor the count tells which id is free. The rows stand in ascending order of
// id, which makes a repeated id easy to spot, though the lookup does not rely on it. Ids 1 and 33
// are also written as constants in AssetLoading.cpp, for the blank background and the logo, and
// must change there too if they change here.
constexpr std::array<NamedId, 108> uiImageNames{{{1, "blank_background"},
                                                 {2, "blank_border"},
                                                 {3, "topbar_progress_background"},
                                                 {4, "itemslot"},
                                                 {5, "itemslot_bg"},
                                                 {6, "itemslot_bg_light"},
                                                 {9, "split_stack_background"},
                                                 {10, "ability_bar_background"},
                                                 {11, "ability_slot_empty"},
                                                 {12, "ability_slot_frame"},
                                                 {13, "ability_slot_hover"},
                                                 {14, "tooltip_bg_ability"},
                                                 {15, "tooltip_bg_item"},
                                                 {17, "tooltip_separator"},
                                                 {18, "split_stack_scroll"},
                                                 {19, "split_stack_scrollbar"},
                                                 {20, "inventory_weight_background"},
                                                 {21, "inventory_weight_icon"},
                                                 {22, "item_rarity_no_item"},
                                                 {23, "item_rarity_normal"},
                                                 {24, "item_rarity_uncommon"},
                                                 {25, "item_rarity_rare"},
                                                 {26, "item_rarity_epic"},
                                                 {27, "item_rarity_mythic"},
                                                 {28, "eq_char_items_frame"},
                                                 {29, "eq_char_background"},
                                                 {30, "eq_background"},
                                                 {31, "eq_box_separator"},
                                                 {32, "top_ornament"},
                                                 {33, "logo"},
                                                 {34, "loot_box"},
                                                 {42, "minimap_frame"},
                                                 {45, "minimap_sundial_frame"},
                                                 {46, "minimap_sundial_sculpture"},
                                                 {50, "left_arrow_normal"},
                                                 {51, "left_arrow_hover"},
                                                 {52, "left_arrow_pressed"},
                                                 {53, "right_arrow_normal"},
                                                 {54, "right_arrow_hover"},
                                                 {55, "right_arrow_pressed"},
                                                 {60, "player_icon_frame"},
                                                 {63, "base_bar"},
                                                 {64, "casting_bar"},
                                                 {65, "casting_bar_fill"},
                                                 {66, "casting_bar_icon_mask"},
                                                 {67, "resource_background"},
                                                 {72, "menu_background"},
                                                 {73, "menu_ornament"},
                                                 {77, "chat_background"},
                                                 {78, "chat_channel_normal"},
                                                 {79, "chat_channel_hover"},
                                                 {80, "chat_channel_select"},
                                                 {81, "chat_slider_rail"},
                                                 {82, "chat_slider_normal"},
                                                 {83, "chat_slider_hover"},
                                                 {91, "options_half_segment_slider_frame"},
                                                 {92, "options_half_segment_slider_fill"},
                                                 {93, "checkbox_normal"},
                                                 {94, "checkbox_hover"},
                                                 {95, "checkbox_selected"},
                                                 {100, "options_small_slider_normal"},
                                                 {101, "options_small_slider_hover"},
                                                 {102, "input_background"},
                                                 {109, "options_header_full"},
                                                 {110, "options_slider_rail"},
                                                 {118, "segment_split"},
                                                 {119, "editor_menu_top"},
                                                 {123, "unknown_ability"},
                                                 {124, "announcement_background"},
                                                 {127, "tweet"},
                                                 {129, "tolvren_logo"},
                                                 {130, "patreon_logo"},
                                                 {133, "notification_background"},
                                                 {134, "twitter_follow"},
                                                 {135, "discord"},
                                                 {141, "world_map_border"},
                                                 {142, "game_menu_background"},
                                                 {143, "game_menu_window"},
                                                 {144, "settlement_base_resource"},
                                                 {145, "ui_box_separator"},
                                                 {146, "base_portrait_border"},
                                                 {147, "table_border"},
                                                 {148, "skill_level_box"},
                                                 {149, "skill_level_box_hover"},
                                                 {150, "skill_level_box_selected"},
                                                 {151, "dark_background"},
                                                 {152, "skill_border"},
                                                 {153, "skill_hover"},
                                                 {154, "skill_selected"},
                                                 {155, "slider_rail"},
                                                 {156, "slider_normal"},
                                                 {157, "slider_hover"},
                                                 {158, "slider_selected"},
                                                 {159, "action_separator"},
                                                 {160, "portrait_border_world"},
                                                 {161, "building_border"},
                                                 {162, "building_recipes_border"},
                                                 {163, "start_menu_background"},
                                                 {164, "skill_progress_border"},
                                                 {165, "skill_progress_bar"},
                                                 {166, "death_screen"},
                                                 {167, "bounty_poster"},
                                                 {168, "itemslot_bg_stolen"},
                                                 {169, "youtube"},
                                                 {170, "settlement_management_bar"},
                                                 {171, "settlement_management_frame"},
                                                 {172, "building_lock_background"},
                                                 {173, "building_lock"}}};

// This table and the seven after it, up to eventKeys, share one range of ids, because
// soundTypeFromKey returns the number without its group. An id may therefore stand in only one of
// them, or two different sounds would become one type. Together they use 1 to 17, 19 to 38 and 43
// to 71. The id after snow already belongs to open_backpack, and mist sits at 54.
constexpr std::array<NamedId, 10> walkKeys{{
    {1, "grass"},
    {2, "dirt"},
    {3, "wood"},
    {4, "stone"},
    {5, "water"},
    {6, "sand"},
    {7, "mud"},
    {8, "ice"},
    {9, "snow"},
    {54, "mist"},
}};

// Each screen has two rows, with an even id for opening and the next odd id for closing, so the
// map opens with 14 and closes with 15.
constexpr std::array<NamedId, 8> screenKeys{{
    {10, "open_backpack"},
    {11, "close_backpack"},
    {12, "open_journal"},
    {13, "close_journal"},
    {14, "open_map"},
    {15, "close_map"},
    {16, "open_crafting"},
    {17, "close_crafting"},
}};

// The same keys return in dropKeys and pickupKeys with other ids, so a key means nothing without
// its group: armor is 19 here, 22 when dropped and 26 when picked up.
constexpr std::array<NamedId, 3> equipKeys{{{19, "armor"}, {20, "cloth"}, {21, "weapon"}}};
// Unlike equipKeys this has a row for other, so that key gives 25 in the group "drop" but 0 in the
// group "equip".
constexpr std::array<NamedId, 4> dropKeys{{{22, "armor"}, {23, "cloth"}, {24, "weapon"}, {25, "other"}}};
// Holds the keys of dropKeys in the same order, with each id four higher: armor goes from 22 to 26
// and other from 25 to 29.
constexpr std::array<NamedId, 4> pickupKeys{{{26, "armor"}, {27, "cloth"}, {28, "weapon"}, {29, "other"}}};
// eat_resource stands apart at 51, since the ids from 32 to 38 that follow drink are used by
// eventKeys and uiKeys.
constexpr std::array<NamedId, 3> foodKeys{{{30, "eat"}, {31, "drink"}, {51, "eat_resource"}}};
// Both ids lie in gaps of eventKeys: 33 between blood_drink and levelup, 55 between rest_burn and
// location_discovery.
constexpr std::array<NamedId, 2> uiKeys{{{33, "button_click"}, {55, "tab_change"}}};

// The ids are not contiguous. They jump from 38 to 43, and 33, 51, 54 and 55 belong to the ui,
// food and walk tables. The numbers 39 to 42 stand in none of the eight sound tables. The highest
// sound id is 71, so a sound added after it can take 72 without touching another group.
constexpr std::array<NamedId, 32> eventKeys{{
    {32, "blood_drink"},
    {34, "levelup"},
    {35, "death"},
    {36, "rest"},
    {37, "sleep"},
    {38, "craft"},
    {43, "recipe_gain"},
    {44, "salvage"},
    {45, "arrow_break"},
    {46, "tutorial_ping"},
    {47, "clean_up"},
    {48, "drag"},
    {49, "open_door"},
    {50, "close_door"},
    {52, "break"},
    {53, "rest_burn"},
    {56, "location_discovery"},
    {57, "location_found"},
    {58, "trade"},
    {59, "build"},
    {60, "open_chest"},
    {61, "close_chest"},
    {62, "fill"},
    {63, "clear_container"},
    {64, "climb"},
    {65, "jump_down"},
    {66, "throw"},
    {67, "pass_wall"},
    {68, "crime"},
    {69, "no_stamina"},
    {70, "build_place"},
    {71, "sea_travel"},
}};

// These ids are the slots of music.generalMusic. main_menu has to stay 3, because loadCoreAssets
// stores the intro track under that number, and a track with the same id from an asset file then
// replaces it in applyMusic.
constexpr std::array<NamedId, 4> generalMusicNames{
    {{1, "death"}, {2, "level_up"}, {3, "main_menu"}, {4, "theme"}}};

// These ids key the cursor table that applyGraphics checks before it calls cursorLoader. Each
// shape has a normal row and an invalid one whose id is one higher: 1 and 2 for regular, 3 and 4
// for grabby.
constexpr std::array<NamedId, 4> cursorNames{{
    {1, "regular"},
    {2, "regular_invalid"},
    {3, "grabby"},
    {4, "grabby_invalid"},
}};

// Sorted by key, not by type, so header with type 19 comes before link with type 10, and a key
// that begins another one, such as link before link_highlight, goes first. A new key has to be put
// in its sorted place to keep the order the header promises. Types 8, 9, 16 and 17 have no key
// here; AssetRegistry.cpp holds built-in colours for them.
constexpr std::array<ColorKey, 15> colorKeyTable{{
    {"basic", 1},
    {"dark_success", 3},
    {"error", 4},
    {"header", 19},
    {"item_description", 13},
    {"item_selected", 18},
    {"link", 10},
    {"link_highlight", 11},
    {"link_selected", 12},
    {"recipe_available_full", 15},
    {"recipe_unavailable", 14},
    {"success", 2},
    {"tip", 5},
    {"tooltip", 6},
    {"tooltip_highlight", 7},
}};

} // namespace

// The result is the key used in AssetRegistry::tileSheets. For example "buildings" gives 23, the
// sheet that registerBuildingTileSheet copies for a building. The ids 1, 5, 6, 23, 35, 39, 42, 43,
// 61 and 71 also stand in baseSheetIds, so renumbering one of these rows means changing that list
// as well.
std::int32_t AssetRegistry::tileSheetIdFromName(std::string_view name)
{
    return idOf(tileSheetNames, name);
}

// The result is the key used in AssetRegistry::uiImages and asked for in getUiImage. "logo" gives
// 33, the slot that loadCoreAssets fills before a mod's file is read.
std::int32_t AssetRegistry::uiImageIdFromName(std::string_view name)
{
    return idOf(uiImageNames, name);
}

// The group chooses the table, and the key is looked up in that table alone. "food" with
// "eat_resource" gives 51, while "events" with "eat_resource" gives 0 although the key exists
// elsewhere. A new group needs a table with ids unused by the other sound tables and a branch
// here; without the branch its keys would give 0.
std::int32_t soundTypeFromKey(std::string_view group, std::string_view key)
{
    if (group == "walk")
        return idOf(walkKeys, key);
    if (group == "screens")
        return idOf(screenKeys, key);
    if (group == "equip")
        return idOf(equipKeys, key);
    if (group == "drop")
        return idOf(dropKeys, key);
    if (group == "pickup")
        return idOf(pickupKeys, key);
    if (group == "food")
        return idOf(foodKeys, key);
    if (group == "ui")
        return idOf(uiKeys, key);
    if (group == "events")
        return idOf(eventKeys, key);
    // An unknown group ends in the same 0 as an unknown key of a known group, so the caller cannot
    // tell the two apart from the result.
    return 0;
}

// "main_menu" gives 3 and "menu" gives 0, since a part of a name does not match.
std::int32_t generalMusicIdFromName(std::string_view name)
{
    return idOf(generalMusicNames, name);
}

// The name has to match in full, so "grabby" gives 3 and not the id of "grabby_invalid", which
// merely begins the same way.
std::int32_t cursorIdFromName(std::string_view name)
{
    return idOf(cursorNames, name);
}

std::span<const ColorKey> colorKeys()
{
    // The span points straight into the constexpr table, which lasts for the whole run, so a
    // caller may keep it; the elements are const and cannot be changed through it.
    return colorKeyTable;
}
