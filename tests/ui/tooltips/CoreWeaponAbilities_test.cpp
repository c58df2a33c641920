// The core abilities that strike with the weapon in hand, with the knives and the club a new character
// holds, new and worn down: each card says the damage its blow then deals.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SourceTree.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "data/abilities/AbilityReader.h"
#include "data/entities/EntityTemplates.h"
#include "data/stats/StatsTestSupport.h"
#include "systems/abilities/AbilityTestSupport.h"
#include "ui/tooltips/AbilityDescription.h"

namespace {

std::filesystem::path coreFile(const std::string& folder, const std::string& name)
{
    return sourceRoot() / "data" / "mods" / "core_2" / folder / (name + ".json");
}

class CoreWeaponAbilities : public AbilityWorld
{
  protected:
    void SetUp() override
    {
        AbilityWorld::SetUp();
        std::map<std::string, nlohmann::json> weapons;
        for (const char* name : {"Skinning_Knife", "Iron_Dagger", "Knotted_Club"}) {
            std::ifstream in(coreFile("entities", name));
            const nlohmann::json definition = nlohmann::json::parse(in);
            weapons[definition.at("id").get<std::string>()] = definition;
        }
        EntityDatabase::instance().loadDefinitions(weapons);
    }

    static Ability coreAbility(const std::string& name)
    {
        std::ifstream in(coreFile("abilities", "core_2_" + name));
        Ability ability = readAbility(nlohmann::json::parse(in));
        ability.description = "::damage";
        return ability;
    }

    // The least and the most the card says the blow deals.
    std::pair<int, int> shown(int caster, const Ability& ability)
    {
        const std::string text = buildAbilityDescription(manager, caster, ability, true);
        const std::size_t dash = text.find(" - ");
        EXPECT_NE(dash, std::string::npos) << text;
        return {std::stoi(text.substr(0, dash)), std::stoi(text.substr(dash + 3))};
    }
};

// A Grask of a few days whose start club had worn down read "A knife where it hurts most, for 136 - 142
// damage": the core weapons added a point of damage for every percent of durability lost, 66 on the
// club's 2 - 5. A worn weapon strikes as its card says a new one does, and every blow lands within
// what the card of its ability says.
TEST_F(CoreWeaponAbilities, EachCardSaysWhatItsBlowDealsWithAWeaponNewOrWorn)
{
    const char* abilities[] = {"Backstab", "Power_Strike", "Crushing_Blow", "Rending_Bite"};
    const char* weapons[] = {"core_2_Skinning_Knife", "core_2_Iron_Dagger", "core_2_Knotted_Club"};
    for (const char* name : abilities) {
        const Ability ability = coreAbility(name);
        for (const char* weapon : weapons) {
            SCOPED_TRACE(std::string(name) + " with " + weapon);
            const int caster = spawnBeing({1, 1, 0}, attributes(12, 10, 11, 10, 10));
            give<Equipment>(caster);
            const int held = EntityDatabase::instance().createEntity(weapon, Kelvane::noPosition, manager, 0, 0);
            ASSERT_NE(held, 0);
            manager.getComponent<Equipment>(caster).slot(EquipmentSlot::RightHand) = static_cast<std::uint32_t>(held);
            give<AbilityUser>(caster).weapon = held;
            Durability& durability = manager.getComponent<Durability>(held);
            const std::pair<int, int> fresh = shown(caster, ability);
            EXPECT_GT(fresh.second, 0);
            for (const int left : {durability.maximum, durability.maximum / 3, 2}) {
                SCOPED_TRACE(left);
                durability.current = left;
                const std::pair<int, int> card = shown(caster, ability);
                EXPECT_EQ(card, fresh) << "worn to " << left << " of " << durability.maximum;
                const int target = spawnBeing({2, 2, 0});
                setHealth(target, 100000.0f, 100000.0f);
                for (int blow = 0; blow < 30; ++blow) {
                    durability.current = left;
                    // The blow's own number: an effect beside it (a Crushing Blow's broken armour) tells its own.
                    EntityTemplates::instance().damageNumbers.clear();
                    use(caster, ability, target, {manager.getComponent<Position2D>(target).grid()});
                    ASSERT_FALSE(EntityTemplates::instance().damageNumbers.empty()) << "blow " << blow;
                    const int dealt = EntityTemplates::instance().damageNumbers.front().amount;
                    EXPECT_LE(dealt, std::max(card.second, 1)) << "blow " << blow;
                }
            }
        }
    }
}

} // namespace
