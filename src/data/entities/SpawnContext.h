#pragma once
// What one spawn carries from component to component: the target, the definition and the arguments.

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "data/entities/EntityDatabase.h"

struct SpawnPlan;

struct SpawnContext
{
    EntityDatabase& database;
    Kelvane::Manager& manager;
    // Held while components are added; the equipment reader releases it around nested spawns.
    ManagerLock& lock;
    const SpawnPlan& plan;
    const nlohmann::json& definition;
    const std::string& definitionId;
    Kelvane::GridPosition position;
    int region;
    int entity;
    int gender;
    const IngredientMap& ingredientOverride;

    const EntityServices& services() const { return database.services(); }
    template <class T> bool has() const { return manager.hasComponent(entity, Kelvane::componentTypeId<T>); }
    template <class T> T& get() const { return manager.getComponent<T>(entity); }
    template <class T> void add(const T& component) const { manager.addComponent(entity, component); }
    // Components built for this spawn alone move into the storage instead of being copied.
    template <class T>
    requires(!std::is_lvalue_reference_v<T>) void add(T&& component) const
    {
        manager.addComponent(entity, std::move(component));
    }
};

using ComponentBuilder = void (*)(SpawnContext&);

// Reads into the plan, once per definition, what the key's builder takes from there. Throws as the
// builder would.
using ComponentPreparer = void (*)(SpawnPlan&);

// The builder of a component key; null for keys that give no component.
ComponentBuilder findComponentBuilder(std::string_view key);
// Null for keys whose builders read nothing from the plan.
ComponentPreparer findComponentPreparer(std::string_view key);
// The "craftable" key: the ingredient map of a spawned craftable.
void buildCraftable(SpawnContext& context);
