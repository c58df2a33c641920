/*
 * Converts the key map between JSON and the id-to-binding map, one function for each direction.
 * Reading passes each array element to a helper that either returns a whole binding or throws, and
 * the loop turns the throw into a log line and moves on. Both directions use the same five keys
 * and must change together, or what is written can no longer be read back.
 */
#include "systems/input/KeymapFile.h"

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

// Key codes and ids must be numbers: the readers would take true for 1.
const json& number(const json& element, std::string_view key)
{
    const json& value = requireMember(element, key);
    if (!value.is_number())
        throw DataReadError(fmt::format("{}: expected a number, found {}", key, jsonValueText(value)));
    return value;
}

std::pair<GameplayKey, KeyBinding> readElement(const json& element)
{
    if (!element.is_object())
        throw DataReadError(fmt::format("expected an object, found {}", jsonValueText(element)));
    KeyBinding binding;
    const GameplayKey id = jsonInt(number(element, "gameplay_key"), "gameplay_key");
    binding.keyCode = jsonUnsigned(number(element, "kvn_key"), "kvn_key");
    binding.keyName = readText(element, "string_key");
    binding.label = readText(element, "description");
    binding.shift = readBool(element, "shift");
    return {id, std::move(binding)};
}

} // namespace

void readKeymap(const json& document, const std::string& path, std::map<GameplayKey, KeyBinding>& bindings)
{
    // Null means there is nothing to read: bindings already in the map stay, and nothing is
    // logged.
    if (document.is_null())
        return;
    auto errors = Kelvane::getLogger("errors.log");
    if (!document.is_array()) {
        errors->error("Unable to read key map {}: expected an array of bindings, found {}. No binding is "
                      "read from it.",
                      path, jsonValueText(document));
        return;
    }
    for (std::size_t i = 0; i < document.size(); ++i) {
        try {
            // The element is read completely before the map is touched, so a throw halfway through
            // leaves an earlier binding of the same id intact.
            auto [id, binding] = readElement(document[i]);
            bindings[id] = std::move(binding);
        } catch (const DataReadError& error) {
            errors->error("Unable to read key map {}, element {}: {}. The element is skipped.", path, i,
                          error.what());
        }
    }
}

json keymapJson(const std::map<GameplayKey, KeyBinding>& bindings)
{
    // Made an array explicitly, so that an empty map is written as [] and not as null.
    json document = json::array();
    for (const auto& [id, binding] : bindings)
        document.push_back({{"gameplay_key", id},
                            {"kvn_key", binding.keyCode},
                            {"string_key", binding.keyName},
                            {"description", binding.label},
                            {"shift", binding.shift}});
    return document;
}
