/*
 * Gathers the component headers and lists the component types in one compile-time pack, then
 * checks that list during compilation. The list holds types, not objects, so a template can take
 * it apart by deduction, as idsFollowTheList does. Two assertions tie it to the rest of the
 * program: its length must equal kComponentTypeCount, and each type's own id must agree with its
 * place. Adding, removing or moving a type in the list alone therefore stops the build instead of
 * shifting ids unnoticed.
 */
#pragma once
// The game's component types in registration order: type id = 1 + place in the list.

#include <cstddef>
#include <utility>

#include "components/AbilityUser.h"
#include "components/Achievements.h"
#include "components/Actor.h"
#include "components/Armor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Background.h"
#include "components/BlockLight.h"
#include "components/Bounty.h"
#include "components/Builder.h"
#include "components/Collidable.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Controlled.h"
#include "components/Craftable.h"
#include "components/Crafter.h"
#include "components/DamageApplier.h"
#include "components/Dialogue.h"
#include "components/Durability.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/ExperienceGainer.h"
#include "components/Fighter.h"
#include "components/Food.h"
#include "components/Fuel.h"
#include "components/Glyph.h"
#include "components/GlyphTop.h"
#include "components/Health.h"
#include "components/Height.h"
#include "components/Humanoid.h"
#include "components/InProgress.h"
#include "components/Item.h"
#include "components/KnownByPlayer.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/LocationObjective.h"
#include "components/MapConnector.h"
#include "components/Member.h"
#include "components/MinimapPixel.h"
#include "components/MouseOvered.h"
#include "components/MoveAnimation.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/OnDestruction.h"
#include "components/OnEnter.h"
#include "components/Openable.h"
#include "components/OverlayZone.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/RandomResource.h"
#include "components/Relations.h"
#include "components/Resource.h"
#include "components/RestingPlace.h"
#include "components/Resurrector.h"
#include "components/Seen.h"
#include "components/Shake.h"
#include "components/Sight.h"
#include "components/Skills.h"
#include "components/Stackable.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "components/Summon.h"
#include "components/Tags.h"
#include "components/Temporary.h"
#include "components/Tool.h"
#include "components/TransformLiquid.h"
#include "components/Usable.h"
#include "components/Value.h"
#include "components/Water.h"
#include "components/Weapon.h"
#include "components/Weight.h"

// An empty struct that carries nothing but its type arguments, so a value of it can be passed just
// to let a function deduce T, without constructing a component. The order of the arguments
// matters. It is nearly alphabetical but not quite: Resurrector is 56th and RestingPlace 57th, so
// sorting the list would break the id check.
template <typename... T> struct ComponentTypeList
{
    static constexpr int size = sizeof...(T);
};

using RegisteredComponents = ComponentTypeList<
    AbilityUser, Achievements, Actor, Armor, ArtificialIntelligence, Background, BlockLight, Bounty, Builder,
    Collidable, Consumer, Container, Controlled, Craftable, Crafter, DamageApplier, Dialogue, Durability,
    Effects, Equipment, ExperienceGainer, Fighter, Food, Fuel, Glyph, GlyphTop, Health, Height, Humanoid,
    InProgress, Item, KnownByPlayer, LightSource, LiquidSource, LocationObjective, MapConnector, Member,
    MinimapPixel, MouseOvered, MoveAnimation, Moveable, Name, OnDestruction, OnEnter, Openable, OverlayZone,
    Ownership, Party, Persona, Player, Position2D, Producer, RandomResource, Relations, Resource, Resurrector,
    RestingPlace, Seen, Shake, Sight, Skills, Stackable, Stamina, Statistics, Summon, Tags, Temporary, Tool,
    TransformLiquid, Usable, Value, Water, Weapon, Weight>;

namespace RegisteredComponentsCheck {

// The parameters are unnamed because only their types are used: one supplies the component types,
// the other the indices from 0 up. The fold walks both packs in step, so they must be equally long
// to compile.
template <typename... T, std::size_t... I>
constexpr bool idsFollowTheList(ComponentTypeList<T...>, std::index_sequence<I...>)
{
    // Indices count from 0 and ids from 1: Armor, fourth in the list, has I = 3 and needs id 4. Id
    // 0 stays free, and Manager::deserializeEntity skips a line whose type comes back as 0.
    return ((Kelvane::componentTypeId<T> == static_cast<int>(I) + 1) && ...);
}

// Stops the build when a type joins or leaves the list and the count is not changed with it.
static_assert(RegisteredComponents::size == kComponentTypeCount);
static_assert(idsFollowTheList(RegisteredComponents{}, std::make_index_sequence<kComponentTypeCount>{}),
              "a component type's id must be 1 + its place in the registration order");

} // namespace RegisteredComponentsCheck
