#pragma once
// The option lists of the entity editor's boxes, read from the registries once when the panels are
// built, so that no panel walks a registry per frame or per row. An entry without the text its list
// shows is left out and logged once; one broken mod never stops the panels. The texts are escaped
// for the boxes' mark-up. Panels keep a pointer to the lists: the cache outlives them.

#include <map>
#include <string>

class EditorOptions
{
  public:
    std::map<int, std::string> itemTypes;
    std::map<std::string, std::string> dialogues;
    std::map<std::string, std::string> abilities;
    std::map<std::string, std::string> tags;
    // Damage type number to name; 8 is every type without an entry of its own.
    std::map<int, std::string> damageTypes;
    // Entity definition id to its "name".
    std::map<std::string, std::string> entities;
    std::map<int, std::string> weaponTypes;
    std::map<std::string, std::string> animations;
    // Equipment slot number (from -1) to the slot's name and to the key under "equipment" that the
    // game fills the slot from; the texts' own slot ids that the game reads under another key (the
    // backpack's "none", the rings' "ring_1") are still read as their slot.
    std::map<int, std::string> equipmentSlotNames;
    std::map<int, std::string> equipmentSlotKeys;
    std::map<std::string, int> equipmentSlotAliases;
    // Item definition id to its name and "item"."type".
    struct Item
    {
        std::string name;
        int type = -1;
    };
    std::map<std::string, Item> items;
    // The same items by name alone.
    std::map<std::string, std::string> itemNames;
    std::map<std::string, std::string> customSlots;
    std::map<std::string, std::string> skills;
    // Milestone id to its name and the id of its skill.
    struct Milestone
    {
        std::string name;
        std::string skill;
    };
    std::map<std::string, Milestone> milestones;
    std::map<std::string, std::string> races;
    std::map<int, std::string> behaviors;
    std::map<std::string, std::string> productionActions;
    std::map<int, std::string> toolTypes;
    std::map<int, std::string> resourceTypes;
    // Biome ids 1 to 18 with the names the player sees; the unused ids show "None".
    std::map<int, std::string> biomes;
    // Tile definition id to its name, for where a recipe may be made.
    std::map<std::string, std::string> backgrounds;
    // Definitions that can be crafted, by name: what a readable recipe teaches.
    std::map<std::string, std::string> recipes;

    // Races and animations whose id is a whole number, by that number: the game reads "change_to_race"
    // and "trigger_animation" as numbers, so only these can be chosen there.
    std::map<int, std::string> numberedRaces;
    std::map<int, std::string> numberedAnimations;
    // The definitions that are map connectors, by id.
    std::map<std::string, std::string> mapConnectors;
    // Weather id to its name; of two weathers with one id, the first.
    std::map<std::string, std::string> weathers;

    static EditorOptions fromRegistries();
};
