/*
 * Reads stacker definitions from an array, one record per element. readAbilityStacker throws on a
 * malformed element, and readAbilityStackers catches that per element, so one bad stacker costs
 * only itself. The stack cap is derived from the effects, which must therefore be read first.
 */
#include "data/abilities/AbilityStacker.h"

#include <utility>

#include "Kelvane/log/Logger.h"
#include "data/abilities/AbilityEffectReaders.h"
#include "data/json/JsonRead.h"

using nlohmann::json;

AbilityStacker readAbilityStacker(const json& object)
{
    AbilityStacker stacker;
    stacker.id = readId(object, "id");
    stacker.name = readText(object, "name");
    stacker.image = readInt(object, "image");
    stacker.description = readText(object, "description", "");
    stacker.duration = readFloat(object, "duration", 0.0f);
    const json* effects = findMember(object, "effects");
    if (effects)
        withContext("effects", [&] { addEffectEntries(*effects, stacker); });
    // The file has no key for the cap; its stacker_count effect says how many stacks it holds, and
    // without any cap a stacker could never stack.
    stacker.maxStacks = kDefaultMaxStacks;
    // The last stacker_count in the list wins: values 3 and then 5 give a cap of 5. The effect
    // itself also stays in the list.
    for (const AbilityEffect& effect : stacker.effects) {
        if (effect.kind == EffectKind::StackerCount)
            stacker.maxStacks = effect.value.asInt();
    }
    return stacker;
}

std::map<std::string, AbilityStacker> readAbilityStackers(const json& file, const std::string& fileName)
{
    std::map<std::string, AbilityStacker> stackers;
    if (!file.is_array()) {
        Kelvane::getLogger("errors.log")
            ->error("Unable to load ability stackers from file {}. Cause: expected an array of stackers",
                    fileName);
        return stackers;
    }
    for (std::size_t i = 0; i < file.size(); ++i) {
        try {
            AbilityStacker stacker = readAbilityStacker(file[i]);
            // Copied before the call below, which moves the stacker and its id away. try_emplace
            // then leaves an earlier stacker of the same id in place.
            std::string id = stacker.id;
            stackers.try_emplace(std::move(id), std::move(stacker));
        } catch (const DataReadError& error) {
            // The id may be the very thing that is missing, in which case the element's index
            // stands in: the third element is logged as 2.
            const json* id = findMember(file[i], "id");
            Kelvane::getLogger("errors.log")
                ->error("Unable to load ability stacker {} from file {}. Cause: {}",
                        id ? jsonValueText(*id) : std::to_string(i), fileName, error.what());
        }
    }
    return stackers;
}
