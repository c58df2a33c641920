#pragma once
// What a creature's mind remembers: whom it has noticed, seen, fights and likes. Allies, enemies,
// behaviours and allowed production come from the definition and are not saved.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "components/Component.h"

struct ArtificialIntelligence : Component
{
    ArtificialIntelligence() = default;
    ArtificialIntelligence(std::vector<std::string> allies, std::vector<std::string> enemies);

    // The candidates of the melee and unarmed plans: visible enemies, hostile entities and the target.
    std::set<std::uint32_t> getEnemies() const;
    // Whether the entity is in the hostility set (enemies seen) or the attacked-by set (`hostile`).
    bool countsAsEnemy(int entity) const;
    // Behaviour 0 always runs; behaviour 1 runs when no ally is in sight.
    bool isCoward() const;

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const ArtificialIntelligence&) const = default;

    // Tags and races named as allies and enemies.
    std::vector<std::string> allies;
    std::vector<std::string> enemies;
    // Entity id -> world-clock minute it was last noticed; it counts as noticed for 30 minutes after.
    std::unordered_map<std::uint32_t, float> awareness;
    // Those that attacked it or its family, and a former controller.
    std::set<std::uint32_t> hostile;
    // The three visible sets are refilled by every field-of-view pass.
    std::set<std::uint32_t> visible;
    std::set<std::uint32_t> visibleEnemies;
    // An entity it is set against; 0 when none.
    int target = 0;
    std::set<std::uint32_t> visibleFriends;
    std::set<int> behaviors;
    std::set<std::string> allowProduction;
    // Times in a row it waited in front of a creature that would not make way.
    int bumpCount = 0;
};

template <>
struct Kelvane::ComponentTypeId<ArtificialIntelligence>
    : ComponentTypeIdOf<ComponentType::ArtificialIntelligence>
{
};
