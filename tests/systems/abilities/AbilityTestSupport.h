#pragma once
// A battlefield for abilities: the fighting world (two level maps of grass, the core mod's texts, the
// world clock at minute 100) with helpers that build abilities and apply them.

#include <deque>
#include <string>
#include <vector>

#include "components/AbilityUser.h"
#include "components/Name.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/combat/CombatTestSupport.h"

inline Ability abilityWith(std::vector<AbilityEffect> effects, int target = 0, float duration = 0.0f)
{
    Ability ability;
    ability.id = "test_ability";
    ability.name = "Test Ability";
    ability.effects = std::move(effects);
    ability.target = target;
    ability.duration = duration;
    return ability;
}

inline AbilityEffect rangeModifier(EffectKind kind, int low, int high)
{
    return {kind, EffectValue::ofPair(low, high)};
}

// Whether the marked-up line opens a link: "[link=" not escaped as "[[".
inline bool opensLink(const std::string& line)
{
    for (std::size_t at = line.find("[link="); at != std::string::npos; at = line.find("[link=", at + 1)) {
        if (at == 0 || line[at - 1] != '[')
            return true;
    }
    return false;
}

class AbilityWorld : public CombatWorld
{
  protected:
    // The battlefield lies in the player's sight, so what a use does is told in the log; a test of a use
    // out of sight hides its tiles.
    void SetUp() override
    {
        CombatWorld::SetUp();
        revealLevel();
    }

    static void revealLevel()
    {
        for (int x = 0; x < kLevelSide; ++x)
            for (int y = 0; y < kLevelSide; ++y)
                RegionMap::instance().levelAt(0)->stackAt({x, y, 0}).front().visible = true;
    }

    // Applies the ability from `caster` at the target's tile (or `tiles` when given).
    bool use(int caster, const Ability& ability, int target, std::vector<Kelvane::GridPosition> tiles = {},
             const std::string& source = {})
    {
        if (tiles.empty() && target != 0 && manager.has<Position2D>(target))
            tiles.push_back(manager.getComponent<Position2D>(target).grid());
        std::deque<int> revenge;
        return AbilityProcessor::applyEffects(manager, caster, ability, target, tiles, revenge, source);
    }

    float healthOf(int entity) { return manager.getComponent<Health>(entity).current; }

    void setHealth(int entity, float current, float maximum = 100.0f)
    {
        Health& health = manager.getComponent<Health>(entity);
        health.maximum = maximum;
        health.current = current;
    }

    std::vector<std::string> logLines() const
    {
        std::vector<std::string> lines;
        for (const auto& line : MessageLog::instance().lines)
            lines.push_back(line.text);
        return lines;
    }
};
