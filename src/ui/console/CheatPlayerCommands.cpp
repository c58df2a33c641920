/*
 * Carries out the commands that act on the player, the weather, the clock and the entities in
 * play. Each function takes the split line as a CheatCall, checks the word count, reads its
 * numbers within a range and fetches the player component it needs, and writes only when all of
 * that holds. The outcome goes to the message log through cheatReport and back to the caller as a
 * CheatResult. Some commands answer a malformed line with Failed, others with Continue, so the two
 * must not be swapped when a check is changed.
 */
#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "components/Consumer.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Skills.h"
#include "components/Statistics.h"
#include "core/RegionTravel.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageLog.h"
#include "data/world/WeatherDatabase.h"
#include "ui/console/CheatCommands.h"

namespace {

// Gold stays far inside 64 bits, whatever is added.
constexpr std::int64_t kCheatGoldCap = 1'000'000'000'000'000LL;
// The highest skill potential that is stored. Larger numbers inside the accepted range are cut
// down to it, not refused.
constexpr int kCheatPotentialCap = 50;
// The largest change one thirst or hunger command makes, in either direction. It also keeps the
// loops in cheatNeed to about ten rounds for a bar between 0 and 100.
constexpr int kCheatNeedStep = 1000;

// Gives null when there is no player (entity 0) or it lacks the component, so callers can fold
// both cases into their own failure check. The pointer leads into the live component: writing
// through it changes the game.
template <typename T> T* cheatPlayerPart(const CheatCall& call)
{
    if (call.player == 0 || !call.manager.has<T>(call.player))
        return nullptr;
    return &call.manager.getComponent<T>(call.player);
}

// Takes the short or the full name, in lower case only, and gives the field itself so that the
// caller can write to it. An unknown name gives null.
int* cheatStatisticField(Statistics& statistics, const std::string& name)
{
    if (name == "str" || name == "strength")
        return &statistics.strength;
    if (name == "dex" || name == "dexterity")
        return &statistics.dexterity;
    if (name == "end" || name == "endurance")
        return &statistics.endurance;
    if (name == "int" || name == "intelligence")
        return &statistics.intelligence;
    if (name == "wil" || name == "willpower")
        return &statistics.willpower;
    return nullptr;
}

} // namespace

void cheatReport(const std::string& text)
{
    MessageLog::instance().add(Kelvane::TextLabel(text, Kelvane::WHITE, 0));
}

CheatResult cheatHeal(const CheatCall& call)
{
    if (Health* health = cheatPlayerPart<Health>(call))
        health->current = health->maximum;
    cheatReport("Cheat: healed to full");
    return CheatResult::Done;
}

CheatResult cheatWeather(const CheatCall& call)
{
    if (call.words() != 2)
        return CheatResult::Failed;
    WeatherDatabase& weathers = WeatherDatabase::instance();
    int chosen = -1;
    // The search does not stop at a match, so if two definitions share a name the later one is
    // chosen.
    for (std::size_t k = 0; k < weathers.definitions.size(); ++k)
        if (weathers.definitions[k].name == call.word(1))
            chosen = static_cast<int>(k);
    // An unknown name leaves the weather as it is.
    if (chosen < 0) {
        cheatReport(fmt::format("Cheat: No weather is named {}; the weather stays as it was.", call.echo(1)));
        return CheatResult::Failed;
    }
    // The start time is set to the current minute along with the switch, so the chosen weather
    // begins now and not at a time left from before.
    weathers.definitions[static_cast<std::size_t>(chosen)].startTime = WorldClock::instance().minute;
    weathers.currentWeather = chosen;
    cheatReport("Cheat: triggered weather " + call.echo(1));
    return CheatResult::Done;
}

CheatResult cheatSkillPotential(const CheatCall& call)
{
    if (call.words() != 3)
        return CheatResult::Failed;
    // The value comes before the skill: in "skill_p 30 <skill>" word 1 is the number and word 2
    // the skill's key.
    const std::optional<long long> value = readCheatNumber(call.word(1), CheatRanges::kSkillPotential);
    Skills* skills = cheatPlayerPart<Skills>(call);
    if (!value || skills == nullptr || SkillDatabase::instance().skills().count(call.word(2)) == 0) {
        cheatReport(
            fmt::format("Cheat: Unable to set skill potential {} to {}.", call.echo(1), call.echo(2)));
        return CheatResult::Failed;
    }
    // The cut happens after the range check: 80 is stored and reported as 50, while -1 is outside
    // the range and fails.
    const int stored = static_cast<int>(std::min<long long>(*value, kCheatPotentialCap));
    skills->maxLevels[call.word(2)] = stored;
    cheatReport(fmt::format("Cheat: set skill potential {} to {}", stored, call.echo(2)));
    return CheatResult::Done;
}

CheatResult cheatExperience(const CheatCall& call)
{
    if (call.words() != 3)
        return CheatResult::Failed;
    const std::optional<long long> amount = readCheatNumber(call.word(1), CheatRanges::kExperience);
    Skills* skills = cheatPlayerPart<Skills>(call);
    // The null test stands here because the block below reads the player's skills through the
    // pointer.
    bool usable = amount && skills != nullptr && SkillDatabase::instance().skills().count(call.word(2)) != 0;
    if (usable) {
        const auto held = skills->experience.find(call.word(2));
        const long long before = held == skills->experience.end() ? 0 : held->second;
        // The sum is made in long long, so it can be compared with the int limit before anything
        // is added. With 2147483000 held, adding 1000 would give 2147484000, above 2147483647, and
        // the command fails.
        usable = before + *amount <= std::numeric_limits<int>::max();
    }
    // An exception from addExperience is swallowed here, and control falls through to the same
    // failure report as an unusable amount.
    try {
        if (usable) {
            SkillDatabase::instance().addExperience(call.manager, call.player, static_cast<int>(*amount),
                                                    call.word(2), -1);
            cheatReport(fmt::format("Cheat: added exp {} to {}", *amount, call.echo(2)));
            return CheatResult::Done;
        }
    } catch (const std::exception&) {
    }
    cheatReport(fmt::format("Cheat: Unable to add exp {} to {}.", call.echo(1), call.echo(2)));
    return CheatResult::Failed;
}

CheatResult cheatGold(const CheatCall& call)
{
    if (call.words() != 2)
        return CheatResult::Failed;
    const std::optional<long long> amount = readCheatNumber(call.word(1), CheatRanges::kGold);
    Equipment* purse = cheatPlayerPart<Equipment>(call);
    // Both ends are tested because the amount may be negative. The sum cannot overflow here: a
    // purse at the cap of 10^15 plus the largest step of 10^9 is still far inside 64 bits.
    if (!amount || purse == nullptr || purse->gold + *amount > kCheatGoldCap ||
        purse->gold + *amount < -kCheatGoldCap) {
        cheatReport(fmt::format("Cheat: Unable to add {} gold.", call.echo(1)));
        return CheatResult::Failed;
    }
    purse->gold += *amount;
    cheatReport(fmt::format("Cheat: added gold {}.", *amount));
    return CheatResult::Done;
}

CheatResult cheatAge(const CheatCall& call)
{
    if (call.words() != 2)
        return CheatResult::Failed;
    const std::optional<long long> years = readCheatNumber(call.word(1), CheatRanges::kAgeYears);
    Persona* persona = cheatPlayerPart<Persona>(call);
    const long long year = persona ? static_cast<long long>(persona->birthYear) - years.value_or(0) : 0;
    if (!years || persona == nullptr || year < -1'000'000'000LL || year > 1'000'000'000LL) {
        cheatReport(fmt::format("Cheat: Unable to reduce birth year by {}.", call.echo(1)));
        return CheatResult::Failed;
    }
    persona->birthYear = static_cast<int>(year);
    cheatReport(fmt::format("Cheat: reduced birth year by {}.", *years));
    return CheatResult::Done;
}

CheatResult cheatSetStatistic(const CheatCall& call)
{
    if (call.words() < 3)
        return CheatResult::Continue;
    const std::optional<long long> value = readCheatNumber(call.word(2), CheatRanges::kStatistic);
    Statistics* statistics = cheatPlayerPart<Statistics>(call);
    // The field is looked up only when the component exists. A bad number, an unknown statistic
    // and a missing component all end in the same format hint, with nothing written.
    int* field = statistics ? cheatStatisticField(*statistics, call.word(1)) : nullptr;
    if (!value || field == nullptr) {
        cheatReport("Cheat: Wrong set_stat format. It should be 'set_stat <statistic> <value>', for example "
                    "'set_stat strength 100'");
        return CheatResult::Continue;
    }
    *field = static_cast<int>(*value);
    cheatReport(fmt::format("Cheat: statistic {} set to {}", call.echo(1), *value));
    return CheatResult::Done;
}

CheatResult cheatRecipe(const CheatCall& call)
{
    if (call.words() < 2)
        return CheatResult::Continue;
    // The id is used as typed, and an unknown one is caught by the is_object test below. The name
    // lookup is made only on an object, since find by key has no meaning for other JSON kinds.
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(call.word(1));
    Crafter* crafter = cheatPlayerPart<Crafter>(call);
    const auto name = definition.is_object() ? definition.find("name") : definition.end();
    if (!definition.is_object() || name == definition.end() || crafter == nullptr) {
        cheatReport(
            "Cheat: Recipe id not provided. Correct format is 'recipe <id>', for example 'recipe 367'.");
        return CheatResult::Continue;
    }
    // A name need not be a plain string; any other JSON value is shown as its dumped text. Either
    // way it goes through cheatEcho before it reaches the log.
    const std::string shown = cheatEcho(name->is_string() ? name->get<std::string>() : name->dump());
    // This is only a notice: the recipe is still added below.
    if (!definition.contains("craftable"))
        cheatReport(fmt::format("Cheat: Provided entity [{}] {} is not craftable.", call.echo(1), shown));
    // insert tells in second whether the id was new, so one call both learns the recipe and picks
    // the report.
    if (crafter->knownRecipes.insert(call.word(1)).second)
        cheatReport(fmt::format("Cheat: recipe [{}] {} learned", call.echo(1), shown));
    else
        cheatReport(fmt::format("Cheat: recipe [{}] {} was already known", call.echo(1), shown));
    return CheatResult::Done;
}

CheatResult cheatNeed(const CheatCall& call, bool thirst)
{
    if (call.words() < 2)
        return CheatResult::Continue;
    const std::optional<long long> amount = readCheatNumber(call.word(1), CheatRanges::kInt);
    Consumer* needs = cheatPlayerPart<Consumer>(call);
    if (!amount || needs == nullptr) {
        cheatReport(thirst ? "Cheat: Wrong thirst command, provide integer value like 'thirst 100'."
                           : "Cheat: Wrong hunger command, provide integer value like 'hunger 100'.");
        return CheatResult::Continue;
    }
    // Any int is accepted and then cut to the step: "thirst 5000" acts as 1000.
    const int change = static_cast<int>(std::clamp<long long>(*amount, -kCheatNeedStep, kCheatNeedStep));
    float& value = thirst ? needs->water : needs->food;
    int& stage = thirst ? needs->thirstStage : needs->hungerStage;
    const float valueBefore = value;
    const int stageBefore = stage;
    // With the bar at 50 and stage 5, adding 300 gives 350, then stage 3 with 250, stage 1 with
    // 150, and stage 0 with 50. Going down, 20 at stage 4 minus 150 gives -130, then stage 6 with
    // -30, and stage 8 with 70.
    value += static_cast<float>(change);
    // Each hundred over the bar eases the stage, each hundred under it worsens it; past the best or the
    // worst stage the bar stays full or empty, so a change is never spent on nothing.
    while (value > 100.0f) {
        if (stage == 0) {
            value = 100.0f;
            break;
        }
        // Stages move by two but stay within 0 to 9, so stage 1 goes to 0 here and stage 8 goes to
        // 9 in the loop below.
        stage = std::max(stage - 2, 0);
        value -= 100.0f;
    }
    while (value < 0.0f) {
        if (stage == 9) {
            value = 0.0f;
            break;
        }
        stage = std::min(stage + 2, 9);
        value += 100.0f;
    }
    // Reports 0 when nothing moved, as with a full bar at stage 0 and a positive amount. A change
    // that was partly cut off is still reported whole.
    const int reported = value == valueBefore && stage == stageBefore ? 0 : change;
    cheatReport(thirst ? fmt::format("Cheat: thirst changed by {}", reported)
                       : fmt::format("Cheat: hunger changed by {}", reported));
    return CheatResult::Done;
}

CheatResult cheatTime(const CheatCall& call)
{
    if (call.words() < 2)
        return CheatResult::Continue;
    // Read with the wide int range so that zero and negative numbers can be told apart from text
    // that is no number: the former return without a report, the latter gets the hint. The upper
    // limit of 144000 minutes is tested separately.
    const std::optional<long long> minutes = readCheatNumber(call.word(1), CheatRanges::kInt);
    if (minutes && *minutes <= 0)
        return CheatResult::Continue;
    if (!minutes || *minutes > CheatRanges::kMinutes.high) {
        cheatReport(
            "Cheat: Wrong time command, provide positive integer value after space, like 'time 100'.");
        return CheatResult::Continue;
    }
    WorldClock::instance().advance(static_cast<float>(*minutes));
    cheatReport(fmt::format("Cheat: added time {} turns", *minutes));
    return CheatResult::Done;
}

CheatResult cheatFind(const CheatCall& call)
{
    if (call.words() < 2)
        return CheatResult::Failed;
    // Any id a loaded mod defines, named ids as the content writes them as well as numbers.
    if (EntityDatabase::instance().getDefinitionJson(call.word(1)).is_null()) {
        cheatReport("Cheat: Unable to find, missing or invalid entity id");
        return CheatResult::Failed;
    }
    // Stops at the first entity of this id that has a position. When none has one the result is
    // still Done; only a missing or unknown id fails.
    for (int entity : call.manager.getEntities(Kelvane::componentTypeId<Name>)) {
        if (!call.manager.has<Position2D>(entity) ||
            call.manager.getComponent<Name>(entity).definitionId != call.word(1))
            continue;
        const Position2D& at = call.manager.getComponent<Position2D>(entity);
        cheatReport(fmt::format("Cheat: Found entity {} at {},{},{}", call.echo(1), at.x, at.y, at.z));
        return CheatResult::Done;
    }
    cheatReport(fmt::format("Cheat: Couldn't find entity {}", call.echo(1)));
    return CheatResult::Done;
}

CheatResult cheatTeleport(const CheatCall& call)
{
    if (call.words() < 2) {
        cheatReport(fmt::format("Cheat: Invalid command {}", cheatEcho(call.text)));
        return CheatResult::Failed;
    }
    const std::optional<std::array<int, 3>> tile = readCheatTile(call.word(1));
    const Kelvane::GridPosition to =
        tile ? Kelvane::GridPosition{(*tile)[0], (*tile)[1], (*tile)[2]} : Kelvane::noPosition;
    // The order matters: ChangeMap acts on the game, so it is called only once the tile has been
    // read and lies inside the map.
    if (!tile || !RegionMap::instance().isInBounds(to) || !ChangeMap(call.manager, to)) {
        cheatReport(fmt::format("Cheat: Unable to teleport to {}: give a tile of this region as x,y,z.",
                                call.echo(1)));
        return CheatResult::Failed;
    }
    // Clears the tile held by the movement component, which would otherwise still refer to the
    // place the player has left.
    if (Moveable* move = cheatPlayerPart<Moveable>(call))
        move->setGrid(Kelvane::noPosition);
    cheatReport(fmt::format("Cheat: moved to true position {},{},{}", to.x, to.y, to.z));
    return CheatResult::Done;
}
