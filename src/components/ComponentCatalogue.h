/*
 * Describes each component type in one compile-time table, so a type id leads to its names and
 * save form without a component being built. Position carries the id: findComponentType subtracts
 * 1 and indexes, and a static_assert beside it stops the build when an entry is out of order. A
 * new type therefore needs its enumerator, the count and its entry changed together. With too few
 * entries the array's tail is zero-filled and that assertion fails; with too many the initialiser
 * does not compile. The table is inline constexpr, so the program shares one copy and pointers
 * into it stay valid.
 */
#pragma once
// The catalogue of the 74 component types: class name, the key under which an entity definition names
// the component, and what its save line carries. Save names are not here: they come from the loaded
// message texts.

#include <array>
#include <string_view>

#include "components/ComponentType.h"

// Separates two cases that both lack field text: a NameOnly component still leaves a line in the
// save, which records that the entity has it, while a None component leaves no trace. Collidable
// is NameOnly and keeps the empty serialize() of Component; MouseOvered is the one None entry. The
// value has to agree with the class: a type whose serialize() writes fields belongs under Data, as
// Consumer and Container do.
enum class SaveTextKind {
    Data,     // the line carries fields
    NameOnly, // the line is the save name and an empty text
    None,     // never written
};

// Entries are filled by position, and three neighbouring members are all std::string_view, so
// swapping className, definitionKey and enclosingKey in an entry still compiles. The GlyphTop
// entry uses every member: its key "random_top" is looked for inside "glyph", and its save line
// carries fields. The views point at string literals, which live as long as the program, so
// copying an entry is cheap and leaves nothing dangling.
struct ComponentTypeInfo
{
    // Cast to int, this must equal the entry's index plus 1. Consumer stands eleventh in the
    // table, at index 10, and so has id 11.
    ComponentType type;
    // The class name and the definition key cannot be derived from each other by a change of case:
    // Dialogue has the key "dialogues" and GlyphTop has "random_top".
    std::string_view className;
    // Empty for the types only the game makes at run time, which definitions cannot create.
    std::string_view definitionKey;
    // The definition key whose data holds this one's key ("random_top" sits inside "glyph").
    std::string_view enclosingKey;
    // Independent of definitionKey: Effects is Data and Player is NameOnly, though neither has a
    // key. A type that definitions cannot create may still have to be saved.
    SaveTextKind saveText;
};

// Entry i describes type id i + 1.
inline constexpr std::array<ComponentTypeInfo, kComponentTypeCount> componentCatalogue{{
    {ComponentType::AbilityUser, "AbilityUser", "ability_user", "", SaveTextKind::Data},
    {ComponentType::Achievements, "Achievements", "", "", SaveTextKind::Data},
    {ComponentType::Actor, "Actor", "actor", "", SaveTextKind::NameOnly},
    {ComponentType::Armor, "Armor", "armor", "", SaveTextKind::Data},
    {ComponentType::ArtificialIntelligence, "ArtificialIntelligence", "artificial_intelligence", "",
     SaveTextKind::Data},
    {ComponentType::Background, "Background", "background", "", SaveTextKind::NameOnly},
    {ComponentType::BlockLight, "BlockLight", "block_light", "", SaveTextKind::NameOnly},
    {ComponentType::Bounty, "Bounty", "bounty", "", SaveTextKind::Data},
    {ComponentType::Builder, "Builder", "", "", SaveTextKind::Data},
    {ComponentType::Collidable, "Collidable", "collidable", "", SaveTextKind::NameOnly},
    {ComponentType::Consumer, "Consumer", "consumer", "", SaveTextKind::Data},
    {ComponentType::Container, "Container", "container", "", SaveTextKind::Data},
    {ComponentType::Controlled, "Controlled", "", "", SaveTextKind::Data},
    {ComponentType::Craftable, "Craftable", "craftable", "", SaveTextKind::Data},
    {ComponentType::Crafter, "Crafter", "crafter", "", SaveTextKind::Data},
    {ComponentType::DamageApplier, "DamageApplier", "damage_applier", "", SaveTextKind::Data},
    {ComponentType::Dialogue, "Dialogue", "dialogues", "", SaveTextKind::NameOnly},
    {ComponentType::Durability, "Durability", "durability", "", SaveTextKind::Data},
    {ComponentType::Effects, "Effects", "", "", SaveTextKind::Data},
    {ComponentType::Equipment, "Equipment", "equipment", "", SaveTextKind::Data},
    {ComponentType::ExperienceGainer, "ExperienceGainer", "experience_gainer", "", SaveTextKind::Data},
    {ComponentType::Fighter, "Fighter", "fighter", "", SaveTextKind::Data},
    {ComponentType::Food, "Food", "food", "", SaveTextKind::Data},
    {ComponentType::Fuel, "Fuel", "fuel", "", SaveTextKind::Data},
    {ComponentType::Glyph, "Glyph", "glyph", "", SaveTextKind::Data},
    {ComponentType::GlyphTop, "GlyphTop", "random_top", "glyph", SaveTextKind::Data},
    {ComponentType::Health, "Health", "health", "", SaveTextKind::Data},
    {ComponentType::Height, "Height", "height", "", SaveTextKind::Data},
    {ComponentType::Humanoid, "Humanoid", "humanoid", "", SaveTextKind::Data},
    {ComponentType::InProgress, "InProgress", "", "", SaveTextKind::Data},
    {ComponentType::Item, "Item", "item", "", SaveTextKind::Data},
    {ComponentType::KnownByPlayer, "KnownByPlayer", "", "", SaveTextKind::Data},
    {ComponentType::LightSource, "LightSource", "light_source", "", SaveTextKind::Data},
    {ComponentType::LiquidSource, "LiquidSource", "liquid_source", "", SaveTextKind::Data},
    {ComponentType::LocationObjective, "LocationObjective", "location_objective", "", SaveTextKind::NameOnly},
    {ComponentType::MapConnector, "MapConnector", "map_connector", "", SaveTextKind::Data},
    {ComponentType::Member, "Member", "", "", SaveTextKind::Data},
    {ComponentType::MinimapPixel, "MinimapPixel", "minimap_pixel", "", SaveTextKind::NameOnly},
    {ComponentType::MouseOvered, "MouseOvered", "", "", SaveTextKind::None},
    {ComponentType::MoveAnimation, "MoveAnimation", "", "", SaveTextKind::NameOnly},
    {ComponentType::Moveable, "Moveable", "moveable", "", SaveTextKind::Data},
    {ComponentType::Name, "Name", "name", "", SaveTextKind::Data},
    {ComponentType::OnDestruction, "OnDestruction", "on_destruction", "", SaveTextKind::Data},
    {ComponentType::OnEnter, "OnEnter", "on_enter", "", SaveTextKind::Data},
    {ComponentType::Openable, "Openable", "openable", "", SaveTextKind::Data},
    {ComponentType::OverlayZone, "OverlayZone", "overlay_zone", "", SaveTextKind::Data},
    {ComponentType::Ownership, "Ownership", "", "", SaveTextKind::Data},
    {ComponentType::Party, "Party", "", "", SaveTextKind::Data},
    {ComponentType::Persona, "Persona", "persona", "", SaveTextKind::Data},
    {ComponentType::Player, "Player", "", "", SaveTextKind::NameOnly},
    {ComponentType::Position2D, "Position2D", "position_2d", "", SaveTextKind::Data},
    {ComponentType::Producer, "Producer", "producer", "", SaveTextKind::Data},
    {ComponentType::RandomResource, "RandomResource", "random_resource", "", SaveTextKind::Data},
    {ComponentType::Relations, "Relations", "relations", "", SaveTextKind::Data},
    {ComponentType::Resource, "Resource", "resource", "", SaveTextKind::NameOnly},
    {ComponentType::Resurrector, "Resurrector", "resurrector", "", SaveTextKind::Data},
    {ComponentType::RestingPlace, "RestingPlace", "resting_place", "", SaveTextKind::Data},
    {ComponentType::Seen, "Seen", "seen", "", SaveTextKind::NameOnly},
    {ComponentType::Shake, "Shake", "", "", SaveTextKind::NameOnly},
    {ComponentType::Sight, "Sight", "sight", "", SaveTextKind::Data},
    {ComponentType::Skills, "Skills", "skills", "", SaveTextKind::Data},
    {ComponentType::Stackable, "Stackable", "stackable", "", SaveTextKind::Data},
    {ComponentType::Stamina, "Stamina", "stamina", "", SaveTextKind::Data},
    {ComponentType::Statistics, "Statistics", "statistics", "", SaveTextKind::Data},
    {ComponentType::Summon, "Summon", "", "", SaveTextKind::NameOnly},
    {ComponentType::Tags, "Tags", "tags", "", SaveTextKind::Data},
    {ComponentType::Temporary, "Temporary", "temporary", "", SaveTextKind::Data},
    {ComponentType::Tool, "Tool", "tool", "", SaveTextKind::Data},
    {ComponentType::TransformLiquid, "TransformLiquid", "transform_liquid", "", SaveTextKind::Data},
    {ComponentType::Usable, "Usable", "usable", "", SaveTextKind::Data},
    {ComponentType::Value, "Value", "value", "", SaveTextKind::Data},
    {ComponentType::Water, "Water", "water", "", SaveTextKind::Data},
    {ComponentType::Weapon, "Weapon", "weapon", "", SaveTextKind::Data},
    {ComponentType::Weight, "Weight", "weight", "", SaveTextKind::Data},
}};

// nullptr outside 1..kComponentTypeCount.
const ComponentTypeInfo* findComponentType(int typeId);
