/*
 * Checks animation definitions before they are built and finds sub-animations that lead back to
 * themselves. checkAnimationDefinition reads the values with the JsonRead helpers and discards
 * most results, because the point is the DataReadError thrown for a wrong kind or range. It checks
 * one definition on its own and stops at the first error, with withContext marking the place.
 * findAnimationLoops needs the whole map, follows the "animation" links and returns its findings
 * instead of throwing.
 */
#include "data/animations/AnimationDefinitionCheck.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include <fmt/format.h>

#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

// Shown up to this many steps; a longer loop is cut short with its length.
constexpr std::size_t loopStepsShown = 8;

// The loop path[first, end) told from its `offset`-th member round to that member again.
template <class Path>
std::string loopChainText(const Path& path, std::ptrdiff_t first, std::size_t offset)
{
    // Entries before `first` lead into the loop without belonging to it, so they are not counted.
    const std::size_t length = path.size() - static_cast<std::size_t>(first);
    std::string chain;
    for (std::size_t i = 0; i <= length; ++i) {
        // For a loop of ten, ids 0 to 7 are written, then the note, and i jumps to 10 so that the
        // closing id still follows. A loop of exactly eight is written in full, since its ninth id
        // is already the closing one.
        if (i == loopStepsShown && length > loopStepsShown) {
            chain += fmt::format(" -> ... ({} animations in all)", length);
            i = length;
        }
        // The modulo wraps round the loop, and i running up to `length` inclusive repeats the
        // starting id at the end. For a, b, c with offset 1 the text is "b -> c -> a -> b".
        const auto& id = path[static_cast<std::size_t>(first) + (offset + i) % length]->first;
        chain += i == 0 ? id : " -> " + id;
    }
    return chain;
}

void checkColorList(const json& particle, std::string_view key)
{
    const json* list = findMember(particle, key);
    if (list == nullptr)
        return;
    if (!list->is_array())
        throw DataReadError(
            fmt::format("{}: expected a list of colours, found {}", key, jsonValueText(*list)));
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& color = (*list)[i];
        const std::string where = fmt::format("{}[{}]", key, i);
        // Entries after the fourth are accepted and not looked at. The size test has to come first
        // because the loop below indexes four entries.
        if (!color.is_array() || color.size() < 4)
            throw DataReadError(
                fmt::format("{}: expected [r, g, b, a], found {}", where, jsonValueText(color)));
        for (std::size_t c = 0; c < 4; ++c)
            jsonInt(color[c], where);
    }
}

// Equal bounds pass and give a fixed delay. Used for whole definitions and for single particles
// alike.
void checkDelayRange(const json& object)
{
    const json* range = findMember(object, "random_delay");
    if (range == nullptr)
        return;
    if (!range->is_array() || range->size() < 2)
        throw DataReadError(
            fmt::format("random_delay: expected [min, max], found {}", jsonValueText(*range)));
    if (jsonInt((*range)[0], "random_delay[0]") > jsonInt((*range)[1], "random_delay[1]"))
        throw DataReadError("random_delay: the least delay is above the greatest");
}

// A missing "repeat" reads as 0 and passes. Too high a count is refused here, while
// buildSubAnimations would silently cut it to the same maximum.
void checkRepeat(const json& object)
{
    if (readUnsigned(object, "repeat", 0) > kMaxAnimationRepeat)
        throw DataReadError(fmt::format("repeat: more than {} repeats", kMaxAnimationRepeat));
}

// Accepts a plain number or a list. In a list only the last entry is checked as a number, and the
// emptiness test must come first because back() on an empty list is undefined.
void checkPulse(const json& particle)
{
    const json* pulse = findMember(particle, "pulse_background");
    if (pulse == nullptr)
        return;
    if (pulse->is_array()) {
        if (pulse->empty())
            throw DataReadError("pulse_background: an empty list");
        jsonFloat(pulse->back(), "pulse_background");
        return;
    }
    jsonFloat(*pulse, "pulse_background");
}

// The defaults given to the read calls only make a key optional; they are not stored anywhere. A
// key read without a default is left to the helper's own handling of a missing value.
void checkParticle(const json& particle)
{
    requireObject(particle);
    readInt(particle, "tile_id", -1);
    checkColorList(particle, "color");
    checkColorList(particle, "background");
    checkPulse(particle);
    readText(particle, "on_impact", "");
    readUnsigned(particle, "flags");
    readFloat(particle, "spin", 0.0f);
    readInt(particle, "height", 0);
    readInt(particle, "elevation", 0);
    readFloat(particle, "delay", 0.0f);
    readFloat(particle, "velocity", 0.0f);
    readFloat(particle, "life", 0.0f);
    readFloat(particle, "repeat_delay", 0.0f);
    checkRepeat(particle);
    checkDelayRange(particle);
    if (findMember(particle, "explosion_range") != nullptr) {
        const int range = readInt(particle, "explosion_range");
        // Stricter than the same key on the definition itself, which is only checked for being an
        // integer.
        if (range < 1 || range > kMaxExplosionRange)
            throw DataReadError(
                fmt::format("explosion_range: {} is not in 1..{}", range, kMaxExplosionRange));
    }
    if (findMember(particle, "tile_effect") != nullptr) {
        const json& effect = readObject(particle, "tile_effect");
        withContext("tile_effect", [&] {
            readInt(effect, "height");
            readInt(effect, "alpha");
            readInt(effect, "transition_time");
        });
        // The effect lasts as long as the particle, so it needs one of the two to know how long.
        if (findMember(particle, "life") == nullptr && findMember(particle, "velocity") == nullptr)
            throw DataReadError("tile_effect: needs \"life\" or \"velocity\" beside it");
        // "life" wins when both are present, and the chosen value must pass readInt in addition to
        // the readFloat above.
        readInt(particle, findMember(particle, "life") != nullptr ? "life" : "velocity");
    }
}

} // namespace

// The order of the checks decides which error is seen when a definition has several, because the
// first one thrown ends the check.
void checkAnimationDefinition(const json& definition)
{
    requireObject(definition);
    readId(definition, "id", "");
    readText(definition, "name", "");
    const json& sound = readObject(definition, "sound");
    withContext("sound", [&] {
        readText(sound, "id");
        readInt(sound, "volume");
    });
    if (findMember(definition, "camera_shake") != nullptr) {
        const json& shake = readObject(definition, "camera_shake");
        withContext("camera_shake", [&] {
            readFloat(shake, "duration");
            readFloat(shake, "power");
            readInt(shake, "type", 1);
            readInt(shake, "bounces", 0);
        });
    }
    readBool(definition, "blocking", true);
    readBool(definition, "chain_particles", false);
    readText(definition, "animation", "");
    checkRepeat(definition);
    readBool(definition, "animation_origin_self", false);
    readBool(definition, "ignore_roof", false);
    readInt(definition, "explosion_range", 0);
    checkDelayRange(definition);
    if (findMember(definition, "particles") == nullptr)
        return;
    const json& particles = readArray(definition, "particles");
    // The index becomes part of the context, so an error in the third particle is placed at
    // particles[2].
    for (std::size_t i = 0; i < particles.size(); ++i)
        withContext(fmt::format("particles[{}]", i), [&] { checkParticle(particles[i]); });
}

// Returns one pair for each animation that is part of a loop: its id and the loop told from its
// own point of view, ordered by id. Animations that merely lead into a loop get no pair.
std::vector<std::pair<std::string, std::string>> findAnimationLoops(const AnimationDefinitions& definitions)
{
    using Entry = AnimationDefinitions::const_iterator;
    // A link that is missing, is not text or names an unknown id ends the chain in the same way,
    // by returning end().
    const auto next = [&](Entry entry) -> Entry {
        const json* sub = findMember(entry->second, "animation");
        return sub != nullptr && sub->is_string() ? definitions.find(sub->get<std::string>()) : definitions.end();
    };
    // Each definition names at most one sub-animation, so from any id the chain is a line that ends or
    // runs into a loop. Every id is walked once: a walk stops at an id an earlier walk has passed.
    enum class Walked { OnThisWalk, Done };
    // The keys are views of the ids inside `definitions`, which saves copies and relies on the map
    // staying unchanged during the search.
    std::map<std::string_view, Walked> walked;
    std::map<std::string, std::string> loops;
    std::vector<Entry> path;
    for (Entry start = definitions.begin(); start != definitions.end(); ++start) {
        path.clear();
        Entry step = start;
        while (step != definitions.end() && !walked.contains(step->first)) {
            walked.emplace(step->first, Walked::OnThisWalk);
            path.push_back(step);
            step = next(step);
        }
        // Meeting an id of this same walk means the chain has closed on itself; meeting one marked
        // Done means it joined a chain already dealt with. For a to b to c and back to b, the path
        // is a, b, c and the loop starts at index 1 with length 2, so b and c are reported and a
        // is not. An animation naming itself gives a loop of length 1.
        if (step != definitions.end() && walked.at(step->first) == Walked::OnThisWalk) {
            const auto first = std::find(path.begin(), path.end(), step);
            const std::size_t length = static_cast<std::size_t>(path.end() - first);
            for (std::size_t i = 0; i < length; ++i)
                loops.emplace(first[i]->first, loopChainText(path, first - path.begin(), i));
        }
        // Has to wait until the loop test is over, since that test depends on the OnThisWalk
        // marks. Without it a later walk running into these ids would take them for its own and
        // search its path for an entry that is not there.
        for (Entry entry : path)
            walked[entry->first] = Walked::Done;
    }
    return {loops.begin(), loops.end()};
}
