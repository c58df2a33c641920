/*
 * Answers presence and text questions about a definition with plain results, so missing or wrongly
 * typed members count as not there. The id list is the exception: it hands other values to
 * readIdList, which may throw.
 */
#include "data/entities/DefinitionRead.h"

#include "data/json/JsonRead.h"

bool listsComponent(const nlohmann::json& definition, std::string_view key)
{
    const nlohmann::json* components = findMember(definition, "components");
    if (!components || !components->is_array())
        return false;
    for (const nlohmann::json& element : *components) {
        // Elements that are not texts are passed over, since get_ref throws on a wrong type.
        if (element.is_string() && element.get_ref<const std::string&>() == key)
            return true;
    }
    return false;
}

bool hasKey(const nlohmann::json& definition, std::string_view key)
{
    return findMember(definition, key) != nullptr;
}

std::vector<std::string> optionalIdList(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* list = findMember(object, key);
    // An explicit null is treated like a missing key, which readIdList is not asked to judge.
    if (!list || list->is_null())
        return {};
    return readIdList(object, key);
}

std::string nameOf(const nlohmann::json& definition)
{
    const nlohmann::json* name = findMember(definition, "name");
    return name && name->is_string() ? name->get<std::string>() : std::string{};
}
