// The ability and effect components: writing and reading back gives an equal component, and writing
// that again gives the same text. No ability registry is installed here, so an ability copy reads
// back as its id, item and amplifiers on a default record.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "components/AbilityCopyText.h"
#include "components/AbilityUser.h"
#include "components/Effects.h"

namespace {

// Makes a copy that can survive the round trip without a registry: only the id, item and
// amplifiers are written, so any other field set here would come back at its default and break the
// equality.
Ability copyOf(std::string id, int item = 0, std::vector<std::string> amplifiers = {})
{
    Ability ability = abilityDefinitionCopy(id);
    ability.itemEntity = item;
    ability.amplifiers = std::move(amplifiers);
    return ability;
}

std::vector<RoundTrip> abilityRoundTrips()
{
    return {
        roundTrip("AbilityUser default", AbilityUser{}),
        roundTrip("AbilityUser typical", with<AbilityUser>([](AbilityUser& u) {
                      // Covers both ends of the 24 slots, 0 and 23, with the int extremes between
                      // and after them. Slots left alone keep their default.
                      u.slots[0] = 0, u.slots[1] = 1, u.slots[23] = intMax, u.slots[5] = intMin;
                      // The id fireball appears twice with different items, so the copies have to
                      // come back as an ordered list and not be keyed by id.
                      u.abilities = {copyOf("fireball"), copyOf("slash", 77, {"wide", "keen"}),
                                     copyOf("fireball", -3)};
                      u.queued = {3, -1, intMax};
                      // With six fixed decimals -2.5e-7 would come out as -0.000000, so this entry
                      // catches a writer that drops small magnitudes.
                      u.lastUse = {{"fireball", 1440.125f}, {"slash", 0.1f}, {"x", -2.5e-7f}};
                      u.knownAmplifiers = {"keen", "wide"};
                  })),
        roundTrip("AbilityUser separators in ids", with<AbilityUser>([](AbilityUser& u) {
                      // The second amplifier is empty. The written count of 2 is what tells a
                      // blank last piece from no piece at all.
                      u.abilities = {copyOf(awkward, 1, {awkward, ""})};
                      u.lastUse[awkward] = 3.0f;
                      u.knownAmplifiers = {awkward};
                  })),
        roundTrip("AbilityUser many", with<AbilityUser>([](AbilityUser& u) {
                      // Thirds such as 1/3 have no exact float, so the times test the written
                      // precision. The known amplifiers are a std::set and sort as text, with
                      // ability10 before ability2, while the ability list keeps the order of
                      // insertion.
                      for (int i = 0; i < 500; ++i) {
                          const std::string id = "ability" + std::to_string(i);
                          u.abilities.push_back(copyOf(id, i, {"a", "b"}));
                          u.lastUse[id] = static_cast<float>(i) / 3.0f;
                          u.knownAmplifiers.insert(id);
                          u.queued.push_back(i);
                      }
                  })),
        roundTrip("Effects default", Effects{}),
        roundTrip("Effects typical", with<Effects>([](Effects& e) {
                      e.activeEffects = {{copyOf("scare"), 100.5f}, {copyOf("burning", 9, {"hot"}), -20.25f}};
                      e.activeAmplifiers = {{"dread", 1440.0f}, {"dread", 0.5f}};
                      e.stacks = {{"rage", 3}, {"calm", intMin}};
                      e.stackEndTimes = {{"a", 1.25f}, {"b", -1000000.0f}};
                      // The fourth value repeats the index the entry is stored under, here 0 and
                      // below 5.
                      e.damageOverTime[0] = {1, 2, "cut", 0, 1.5f, 2.5f, 3.5f, 1.0f, uintMax};
                      e.damageOverTime[5] = {intMin, intMax, "", 5, 0.0f, -1.0f, 99999.0f, 1.0f, 0};
                      e.lastMinuteStep = 12.5f;
                  })),
        roundTrip("Effects separators in ids", with<Effects>([](Effects& e) {
                      e.activeEffects = {{copyOf(awkward, 0, {awkward}), 1.0f}};
                      e.activeAmplifiers = {{awkward, 2.0f}};
                      e.stacks = {{awkward, 1}};
                      e.stackEndTimes = {{awkward, 3.0f}};
                      e.damageOverTime[1] = {0, 0, awkward, 1, 0.0f, 0.0f, 0.0f, 1.0f, 0};
                  })),
    };
}

TEST(AbilityComponentRoundTrip, ReadsBackEqualAndWritesTheSameText)
{
    // The assertions run inside check(), shared by all rows, so the trace is what tells which row
    // failed.
    for (const RoundTrip& c : abilityRoundTrips()) {
        SCOPED_TRACE(c.label);
        c.check();
    }
}

} // namespace
