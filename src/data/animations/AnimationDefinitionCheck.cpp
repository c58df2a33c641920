#include "data/animations/AnimationDefinitionCheck.h"

#include <set>

#include <fmt/format.h>

#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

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
        if (!color.is_array() || color.size() < 4)
            throw DataReadError(
                fmt::format("{}: expected [r, g, b, a], found {}", where, jsonValueText(color)));
        for (std::size_t c = 0; c < 4; ++c)
            jsonInt(color[c], where);
    }
}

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

void checkRepeat(const json& object)
{
    if (readUnsigned(object, "repeat", 0) > kMaxAnimationRepeat)
        throw DataReadError(fmt::format("repeat: more than {} repeats", kMaxAnimationRepeat));
}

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
        readInt(particle, findMember(particle, "life") != nullptr ? "life" : "velocity");
    }
}

} // namespace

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
    for (std::size_t i = 0; i < particles.size(); ++i)
        withContext(fmt::format("particles[{}]", i), [&] { checkParticle(particles[i]); });
}

std::vector<std::pair<std::string, std::string>> findAnimationLoops(const AnimationDefinitions& definitions)
{
    const auto next = [&](const std::string& id) -> const std::string* {
        const auto found = definitions.find(id);
        if (found == definitions.end())
            return nullptr;
        const json* sub = findMember(found->second, "animation");
        return sub != nullptr && sub->is_string() ? sub->get_ptr<const std::string*>() : nullptr;
    };
    std::vector<std::pair<std::string, std::string>> loops;
    for (const auto& [id, definition] : definitions) {
        // Each definition names at most one sub-animation, so the chain is a line that either ends or
        // comes back to an id already on it; the walk is at most as long as the map.
        std::string chain = id;
        std::set<std::string> seen{id};
        for (const std::string* step = next(id); step != nullptr; step = next(*step)) {
            chain += " -> " + *step;
            if (*step == id) {
                loops.emplace_back(id, chain);
                break;
            }
            if (!seen.insert(*step).second)
                break;
        }
    }
    return loops;
}
