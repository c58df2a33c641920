// Every component of the attribute, body, identity, society and control groups: writing and reading
// back gives an equal component, and writing that again gives the same text.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "components/Achievements.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Bounty.h"
#include "components/Builder.h"
#include "components/Controlled.h"
#include "components/Crafter.h"
#include "components/ExperienceGainer.h"
#include "components/Fighter.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Relations.h"
#include "components/Sight.h"
#include "components/Skills.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "components/Summon.h"
#include "components/Temporary.h"

namespace {

// Size of the long lists in the rows labelled many. As a namespace constant it can be used in the
// lambdas without a capture.
constexpr std::size_t many = 2000;

// Gives distinct texts, so none of them collapse in a set or map: a count of 3 and the stem skill
// give skill0, skill1 and skill2. The numbers are not padded, so sorted containers put skill10
// before skill2.
std::vector<std::string> numberedTexts(std::size_t count, std::string_view stem)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i)
        texts.push_back(fmt::format("{}{}", stem, i));
    return texts;
}

// Each type has a default row, or an empty one, and further rows that move its fields off their
// defaults, since a field the writer forgot only shows when its value differs from the default.
std::vector<RoundTrip> attributeCases()
{
    return {
        roundTrip("Statistics default", Statistics{}),
        roundTrip("Statistics typical", with<Statistics>([](Statistics& s) {
                      s.strength = 12, s.endurance = 9, s.dexterity = 14, s.intelligence = 7,
                      s.willpower = 11;
                      s.unspentStatPoints = 3, s.hearing = -2, s.sneaking = 5, s.magicPower = 4;
                      // The whole part of -0.53 is zero, so the sign is lost if a reader handles
                      // the whole part and the fraction separately.
                      s.healthRegen = 2.5f, s.healthRegenTick = -0.53f, s.bleed = 1, s.poison = 2, s.burn = 3;
                  })),
        roundTrip("Statistics extremes", with<Statistics>([](Statistics& s) {
                      // Floats near 83886.07 lie 1/128 apart, about 0.0078, which is still finer
                      // than a hundredth. A value with two decimals therefore reads back as the
                      // same float.
                      s.strength = intMin, s.burn = intMax, s.healthRegen = 83886.07f,
                      s.healthRegenTick = -83886.07f;
                  })),
        roundTrip("Health default", Health{}),
        roundTrip("Health typical", with<Health>([](Health& h) {
                      // Both fields get one value, here and in the row at zero, so equality also
                      // holds when reading derives the previous value from the current one.
                      h.current = h.previousCurrent = 7, h.maximum = 20, h.regeneration = 2,
                      h.savedValue = uintMax;
                  })),
        roundTrip("Health at zero", with<Health>([](Health& h) {
                      h.current = h.previousCurrent = 0, h.maximum = 0, h.regeneration = -3;
                  })),
        roundTrip("Stamina default", Stamina{}),
        roundTrip("Stamina typical", with<Stamina>([](Stamina& s) {
                      // 41.25 and 60.5 are exact in binary, while the 0.53 below is not and comes
                      // back equal only if the text rounds to the same float.
                      s.stamina = s.previousStamina = 41.25f, s.maxStamina = 120, s.fatigue = 60.5f;
                      s.maxFatigue = 90, s.regeneration = 0.53f;
                  })),
        roundTrip("Stamina built", Stamina(150.0f, 80.0f, 1.5f)),
        roundTrip("Skills empty", Skills{}),
        roundTrip("Skills typical", with<Skills>([](Skills& s) {
                      // A skill is spread over three maps that share its id. The rows here fill
                      // all three for each id, and a new row should do the same.
                      s.levels = {{"archery", 3}, {"smithing", 0}, {"lore", -1}};
                      s.maxLevels = {{"archery", 12}, {"smithing", 11}, {"lore", 10}};
                      s.experience = {{"archery", 40}, {"smithing", 0}, {"lore", 2}};
                      s.unlockedMilestones = {"first_blood", "apprentice"};
                      // The milestone named empty has no entries, yet its key must come back with
                      // an empty list instead of vanishing.
                      s.milestoneEntries = {{"master", {{1, 2, true}, {-3, 4, false}}}, {"empty", {}}};
                      s.note = awkward;
                  })),
        roundTrip("Skills many", with<Skills>([](Skills& s) {
                      for (const std::string& id : numberedTexts(many, "skill")) {
                          s.levels[id] = 5, s.maxLevels[id] = 20, s.experience[id] = 100;
                          s.milestoneEntries[id] = {{1, 1, true}};
                      }
                      // Needs a name, because begin and end must come from the same vector; two
                      // calls would give iterators into different ones.
                      const std::vector<std::string> ids = numberedTexts(many, "milestone");
                      s.unlockedMilestones.insert(ids.begin(), ids.end());
                  })),
        roundTrip("Skills separators in ids", with<Skills>([](Skills& s) {
                      s.levels[awkward] = 2, s.maxLevels[awkward] = 10, s.experience[awkward] = 5;
                      s.unlockedMilestones = {awkward};
                      // The magnitude of intMin is one more than intMax, so a reader that parses
                      // the digits as an int before applying the sign would overflow.
                      s.milestoneEntries[awkward] = {{intMin, intMax, true}};
                  })),
        roundTrip("ExperienceGainer default", ExperienceGainer{}),
        roundTrip("ExperienceGainer built", ExperienceGainer(7, 1234)),
        roundTrip("ExperienceGainer typical", with<ExperienceGainer>([](ExperienceGainer& e) {
                      // 2147483648 is 2 to the 31st, the first value a signed 32-bit read cannot
                      // hold. The negative experience checks the opposite case, a field that needs
                      // its sign.
                      e.experience = -5, e.level = 0, e.counter1 = uintMax, e.counter2 = 2147483648u;
                      e.counter3 = 3, e.counter4 = 4, e.counter5 = 5, e.counter6 = 6;
                      // The blank name stands between two others, so a reader that skips empty
                      // pieces would lose it and shift the names behind it.
                      e.names = {"Ann", "", awkward};
                  })),
        roundTrip("ExperienceGainer many names",
                  with<ExperienceGainer>([](ExperienceGainer& e) { e.names = numberedTexts(many, "name"); })),
        roundTrip("Fighter default", Fighter{}),
        roundTrip("Fighter no attacks", with<Fighter>([](Fighter& f) { f.attackNames.clear(); })),
        roundTrip("Fighter typical", with<Fighter>([](Fighter& f) {
                      f.value1 = intMin, f.value2 = intMax, f.attackNames = {"Bite", awkward};
                  })),
        roundTrip("Fighter many attacks",
                  with<Fighter>([](Fighter& f) { f.attackNames = numberedTexts(many, "Claw"); })),
        roundTrip("Humanoid default", Humanoid{}),
        roundTrip("Humanoid typical", with<Humanoid>([](Humanoid& h) {
                      // The subrace contains the character that separates fields. Written
                      // unprotected it would split in two and push the later fields out of place.
                      h.race = "dwarf", h.subrace = "hill|dwarf", h.gender = 2, h.value1 = -4,
                      h.value2 = uintMax;
                  })),
        roundTrip("Sight default", Sight{}),
        roundTrip("Sight built", Sight(8, true)),
        roundTrip("Sight typical", with<Sight>([](Sight& s) {
                      // Each value and its copy are set alike, as with the previous values of
                      // Health and Stamina.
                      s.value1 = s.value1Copy = 0, s.value2 = s.value2Copy = -3, s.value3 = 9, s.range = 12;
                      s.infravision = true, s.threesixty = true, s.ignoreInfraPenalty = true;
                  })),
        roundTrip("Moveable default", Moveable{}),
        roundTrip("Moveable typical",
                  with<Moveable>([](Moveable& m) { m.speed = 1.35f, m.x = 10, m.y = -20, m.z = intMax; })),
        roundTrip("Crafter default", Crafter{}),
        roundTrip("Crafter typical", with<Crafter>([](Crafter& c) {
                      // A negative batch count and the largest unsigned upgrade pull in opposite
                      // directions, so neither field can be read with the other's signedness.
                      c.plannedItem = "iron_sword", c.batchCount = -2, c.plannedUpgrade = uintMax;
                      c.ingredients = {{"iron_bar", 3}, {awkward, -1}};
                      c.progress = 0.1f, c.knownRecipes = {"iron_sword", awkward};
                      // Each cooldown is a record of a float and two ints under a name, so the
                      // awkward key tests separators one level further in than a plain list does.
                      c.cooldowns = {{"kiln", {3.0f, 4, 5}}, {awkward, {-2.0f, intMin, intMax}}};
                  })),
        roundTrip("Crafter many", with<Crafter>([](Crafter& c) {
                      // The same names fill three containers, so a reader that miscounts one list
                      // runs into names that look valid in the next; the comparison shows it.
                      for (const std::string& name : numberedTexts(many, "thing")) {
                          c.knownRecipes.insert(name);
                          c.ingredients[name] = 1;
                          c.cooldowns[name] = {1.0f, 2, 3};
                      }
                  })),
    };
}

std::vector<RoundTrip> identityCases()
{
    return {
        roundTrip("Name default", Name{}),
        roundTrip("Name built", Name("", "Bob", "", "Old", ", the Tall")),
        roundTrip("Name custom", with<Name>([](Name& n) {
                      // The line break inside the custom name has to survive, so reading cannot
                      // treat the end of a line as the end of the value.
                      n.name = awkward, n.customName = "Bob;\nDROP", n.hasCustomName = true;
                      // The asterisk also separates the parts of records in save texts, as in an
                      // ability copy, so it must come through as part of the prefix.
                      n.prefix = "Sir*", n.suffix = "+1";
                  })),
        roundTrip("Persona default", Persona{}),
        roundTrip("Persona typical", with<Persona>([](Persona& p) {
                      p.birthYear = -120, p.birthDay = 99, p.value1 = 1, p.dead = true, p.value2 = 2;
                      // The seven numbered values all differ, so two of them swapped between
                      // writing and reading would show up as unequal.
                      p.value3 = 3, p.value4 = intMin, p.value5 = intMax, p.value6 = 0, p.value7 = 7;
                  })),
        roundTrip("Member default", Member{}),
        roundTrip("Member typical", with<Member>([](Member& m) {
                      m.family = 12, m.workplace = uintMax, m.caravan = 2147483648u, m.company = 3;
                      // Both the keys and the values of this map can be negative.
                      m.x = 1, m.y = 2, m.z = -3, m.values = {{-1, 5}, {4, intMin}}, m.value1 = uintMax;
                  })),
        roundTrip("Member many values", with<Member>([](Member& m) {
                      // The cast gives the signed counter a signed bound. The counter has to stay
                      // signed, since it is negated below and an unsigned one would wrap.
                      for (int i = 0; i < static_cast<int>(many); ++i)
                          m.values[i] = -i;
                  })),
        roundTrip("Relations empty", Relations{}),
        roundTrip("Relations typical", with<Relations>([](Relations& r) {
                      // The first list holds 10 twice, with 11 between, so the ids must keep their
                      // order and repeats instead of passing through a set.
                      r.relations = {{3, {10, 11, 10}}, {-1, {intMin}}, {7, {intMax, 0}}};
                  })),
        roundTrip("Relations many", with<Relations>([](Relations& r) {
                      // Fifty kinds of 2000 ids make 100000 numbers. The round parentheses of the
                      // vector below matter, as they mean a count and a value where braces would
                      // make a list of two elements.
                      for (int kind = 0; kind < 50; ++kind)
                          r.relations[kind] = std::vector<int>(many, kind);
                  })),
        roundTrip("Party default", Party{}),
        roundTrip("Party typical", with<Party>([](Party& p) { p.partyId = intMin; })),
        roundTrip("Bounty empty", Bounty{}),
        roundTrip("Bounty typical", with<Bounty>([](Bounty& b) {
                      // The first and last entries are identical and both must return, in their
                      // places around the zero entry.
                      b.entries = {{1, uintMax, -3, 4, 500}, {0, 0, 0, 0, 0}, {1, uintMax, -3, 4, 500}};
                  })),
        roundTrip("Bounty many", with<Bounty>([](Bounty& b) {
                      b.entries.assign(many, BountyEntry{7, 8, 9, 10, 11});
                  })),
        roundTrip("Ownership default", Ownership{}),
        roundTrip("Ownership typical", with<Ownership>([](Ownership& o) {
                      // Only some flags are true, so one read into the wrong place makes the
                      // result differ.
                      o.owner = intMax, o.family = intMin, o.flag1 = true, o.alarm = true;
                  })),
        roundTrip("Controlled default", Controlled{}),
        roundTrip("Controlled typical", with<Controlled>([](Controlled& c) {
                      // The largest float has 39 digits before the point in fixed notation, which
                      // tests both the room the writer has and the range the reader accepts.
                      c.controller = 42, c.remaining = std::numeric_limits<float>::max(),
                      c.lastUpdate = 1234.567f;
                  })),
        roundTrip("Temporary default", Temporary{}),
        roundTrip("Temporary typical", with<Temporary>([](Temporary& t) { t.endTime = 14399.53f; })),
        roundTrip("Temporary negative", with<Temporary>([](Temporary& t) { t.endTime = -2.37f; })),
        roundTrip("Builder default", Builder{}),
        roundTrip("Builder typical", with<Builder>([](Builder& b) { b.value = uintMax; })),
        roundTrip("Achievements empty", Achievements{}),
        roundTrip("Achievements typical", with<Achievements>([](Achievements& a) {
                      a.killed = {{"goblin", 12}, {awkward, 1}};
                      // The last map uses an empty name as a key, so a blank piece where a name
                      // belongs must still count as an entry.
                      a.created = {{"a", -1}}, a.upgraded = {{"b", intMax}}, a.structures = {{"", intMin}};
                      a.createdByRarity = {{0, 5}, {-2, 7}}, a.discoveredRegions = {1, 5, -9};
                      a.discoveredSpecial = 3, a.plunderedSpecial = 2, a.resurrections = -1;
                      // The 64-bit limits fail if the value passes through an int, and also
                      // through a double, which cannot hold the largest one exactly.
                      a.earnedGold = std::numeric_limits<std::int64_t>::max();
                      a.spentGold = std::numeric_limits<std::int64_t>::min();
                      a.soldEntities = {{"iron_sword", 4}}, a.cheatUsed = true;
                  })),
        roundTrip("Achievements many", with<Achievements>([](Achievements& a) {
                      for (const std::string& name : numberedTexts(many, "beast"))
                          a.killed[name] = 1, a.soldEntities[name] = 2;
                      // Keys and values are equal here and cover 0 to 1999; the cast keeps the
                      // comparison between signed ints.
                      for (int i = 0; i < static_cast<int>(many); ++i)
                          a.discoveredRegions.insert(i), a.createdByRarity[i] = i;
                  })),
        roundTrip("ArtificialIntelligence empty", ArtificialIntelligence{}),
        roundTrip("ArtificialIntelligence typical",
                  with<ArtificialIntelligence>([](ArtificialIntelligence& ai) {
                      // The times are whole numbers on purpose, because fractions are dropped on
                      // writing: 1234.75 would return as 1234 and fail the equality. Allies and
                      // behaviors stay unset because the text does not carry them.
                      ai.awareness = {{5, 1234.0f}, {uintMax, -30.0f}, {0, 0.0f}};
                      ai.visible = {1, 2, uintMax}, ai.visibleEnemies = {2}, ai.visibleFriends = {1};
                      ai.hostile = {9, 10};
                  })),
        roundTrip("ArtificialIntelligence many", with<ArtificialIntelligence>([](ArtificialIntelligence& ai) {
                      // Whole numbers this small are exact as floats, so awareness survives here
                      // too.
                      for (std::uint32_t id = 0; id < many; ++id)
                          ai.awareness[id] = static_cast<float>(id), ai.visible.insert(id),
                          ai.hostile.insert(id);
                  })),
        roundTrip("Actor", Actor{}),
        roundTrip("Player", Player{}),
        roundTrip("Summon", Summon{}),
    };
}

TEST(ComponentRoundTrip, AttributeAndBodyComponents)
{
    // The label names the failing row, since one loop and one check serve them all.
    for (const RoundTrip& c : attributeCases()) {
        SCOPED_TRACE(c.label);
        c.check();
    }
}

TEST(ComponentRoundTrip, IdentitySocietyAndControlComponents)
{
    for (const RoundTrip& c : identityCases()) {
        SCOPED_TRACE(c.label);
        c.check();
    }
}

TEST(ComponentRoundTrip, NameOnlyTypesWriteNothingAndReadDefaults)
{
    Actor actor;
    // Moved off its default to show that the empty text is not just the result of an untouched
    // actor. The time is not saved, so a type saved by name alone reads back at its defaults.
    actor.time = 500.0f;
    EXPECT_EQ(actor.serialize(), "");
    EXPECT_TRUE(readText<Actor>("") == Actor{});
    EXPECT_EQ(Player{}.serialize(), "");
    EXPECT_EQ(Summon{}.serialize(), "");
}

} // namespace
