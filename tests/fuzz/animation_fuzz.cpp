// Fuzzes the load check and the builder of animation definitions: any JSON must be checked without a
// crash, and a definition the load accepts must build without an error at its own level, within the
// step bound.

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "data/animations/AnimationBuilder.h"
#include "data/animations/ParticleBuilder.h"
#include "data/json/JsonRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const nlohmann::json definition = nlohmann::json::parse(data, data + size, nullptr, false);
    if (definition.is_discarded())
        return 0;
    try {
        checkAnimationDefinition(definition);
    } catch (const DataReadError&) {
        return 0;
    }
    const nlohmann::json* named = findMember(definition, "id");
    const std::string id = named != nullptr && named->is_string() ? named->get<std::string>() : "fuzzed";
    const AnimationDefinitions definitions{{id, definition}};
    // The load refuses a definition that names itself; the builder's own bounds are tested elsewhere.
    if (!findAnimationLoops(definitions).empty())
        return 0;
    const std::vector<Kelvane::GridPosition> targets{{3, 2, 0}, {-1, 4, 0}, {6, 6, 1}};
    for (const std::vector<Kelvane::GridPosition>& aimed : {targets, std::vector<Kelvane::GridPosition>{}}) {
        const AbilityAnimation built =
            buildAbilityAnimation(definitions, definition, {0, 0, 0}, aimed, 7, 5.0f,
                                  [](const Kelvane::GridPosition& tile) { return tile.x > 2; });
        if (built.steps.size() > kMaxAnimationSteps || built.volume < 0 || built.volume > 128)
            __builtin_trap();
    }
    return 0;
}
