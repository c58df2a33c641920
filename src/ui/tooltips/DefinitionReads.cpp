/*
 * Gives checked access to the JSON of a definition through CardFields, which points into that JSON
 * and copies none of it. The single-value readers look a key up through member(), where a missing
 * key and a null are the same, and then check its type. A value of the wrong type goes through
 * report() to reportCardDataFault and comes back as absent. Sections carry the definition's id,
 * their own path and a pointer to the top level, so log lines can name the full place and
 * hasComponent works from a nested section too.
 */
#include "ui/tooltips/DefinitionReads.h"

#include <nlohmann/json.hpp>

#include "Kelvane/log/Logger.h"
#include "data/json/JsonRead.h"
#include "ui/tooltips/CardTexts.h"

// The reason is not part of the key given to firstReport, so a second fault at the same place is
// not logged even if its reason differs.
void reportCardDataFault(std::string_view definitionId, std::string_view key, const std::string& why)
{
    const std::string place = std::string(definitionId) + " " + std::string(key);
    if (firstReport("definition value " + place))
        Kelvane::getLogger("errors.log")->error("Unable to read {} of definition {} for a card: {}", key,
                                                definitionId.empty() ? "?" : definitionId, why);
}

std::string cardDefinitionId(const nlohmann::json& definition)
{
    const nlohmann::json* id = findMember(definition, "id");
    if (id == nullptr)
        return {};
    // An id that is no text is written out as JSON, so the number 12 becomes "12".
    return id->is_string() ? id->get<std::string>() : id->dump();
}

// top_ is copied from object_, which works because object_ is declared first in the class and so
// is initialised first.
CardFields::CardFields(const nlohmann::json& definition)
    : object_(definition.is_object() ? &definition : nullptr), top_(object_), definitionId_(cardDefinitionId(definition))
{
}

// Leaves top_ null, so hasComponent answers false until section() or sections() sets it.
CardFields::CardFields(const nlohmann::json* object, std::string definitionId, std::string place)
    : object_(object != nullptr && object->is_object() ? object : nullptr), definitionId_(std::move(definitionId)),
      place_(std::move(place))
{
}

const nlohmann::json* CardFields::member(std::string_view key) const
{
    if (object_ == nullptr)
        return nullptr;
    const nlohmann::json* value = findMember(*object_, key);
    return value == nullptr || value->is_null() ? nullptr : value;
}

// Joins the path with dots: "damage" read inside "weapon" becomes "weapon.damage".
std::string CardFields::placeOf(std::string_view key) const
{
    return place_.empty() ? std::string(key) : place_ + "." + std::string(key);
}

void CardFields::report(std::string_view key, const std::string& why) const
{
    reportCardDataFault(definitionId_, placeOf(key), why);
}

// A null counts as missing, while a value of an unexpected type counts as present and is not
// logged here.
bool CardFields::has(std::string_view key) const
{
    return member(key) != nullptr;
}

// Turns the DataReadError of jsonInt into a log entry and an empty result, so one bad number does
// not stop the card.
std::optional<int> CardFields::wholeValue(const nlohmann::json& value, std::string_view key) const
{
    try {
        return jsonInt(value, key);
    } catch (const DataReadError& error) {
        report(key, error.what());
        return std::nullopt;
    }
}

std::optional<int> CardFields::whole(std::string_view key) const
{
    const nlohmann::json* value = member(key);
    return value == nullptr ? std::nullopt : wholeValue(*value, key);
}

std::optional<float> CardFields::real(std::string_view key) const
{
    const nlohmann::json* value = member(key);
    if (value == nullptr)
        return std::nullopt;
    try {
        return jsonFloat(*value, key);
    } catch (const DataReadError& error) {
        report(key, error.what());
        return std::nullopt;
    }
}

std::optional<std::string> CardFields::text(std::string_view key) const
{
    const nlohmann::json* value = member(key);
    if (value == nullptr)
        return std::nullopt;
    if (!value->is_string()) {
        report(key, "expected a text, found " + jsonValueText(*value));
        return std::nullopt;
    }
    return value->get<std::string>();
}

bool CardFields::flag(std::string_view key) const
{
    const nlohmann::json* value = member(key);
    if (value == nullptr)
        return false;
    if (!value->is_boolean()) {
        report(key, "expected true or false, found " + jsonValueText(*value));
        return false;
    }
    return value->get<bool>();
}

// Returns an empty section instead of failing, so callers can chain reads such as
// section("sight").whole("range") without testing each step.
CardFields CardFields::section(std::string_view key) const
{
    const nlohmann::json* value = member(key);
    if (value != nullptr && !value->is_object()) {
        report(key, "expected an object, found " + jsonValueText(*value));
        value = nullptr;
    }
    CardFields inner(value, definitionId_, placeOf(key));
    inner.top_ = top_;
    return inner;
}

std::vector<CardFields> CardFields::sections(std::string_view key) const
{
    std::vector<CardFields> found;
    const nlohmann::json* value = member(key);
    if (value == nullptr)
        return found;
    if (!value->is_array()) {
        report(key, "expected a list, found " + jsonValueText(*value));
        return found;
    }
    for (std::size_t i = 0; i < value->size(); ++i) {
        // Uses the index in the JSON list and not in the result, so the logged place stays right
        // after an element has been skipped.
        const std::string place = placeOf(key) + "[" + std::to_string(i) + "]";
        if (!(*value)[i].is_object()) {
            // `place` already holds the full path; going through report() would put the section's
            // path in front a second time.
            reportCardDataFault(definitionId_, place, "expected an object, found " + jsonValueText((*value)[i]));
            continue;
        }
        CardFields entry(&(*value)[i], definitionId_, place);
        entry.top_ = top_;
        found.push_back(std::move(entry));
    }
    return found;
}

// Elements are reported under the key of the list, without an index, so several bad ones in one
// list give a single log entry.
std::vector<int> CardFields::wholes(std::string_view key) const
{
    std::vector<int> found;
    const nlohmann::json* value = member(key);
    if (value == nullptr)
        return found;
    if (!value->is_array()) {
        report(key, "expected a list, found " + jsonValueText(*value));
        return found;
    }
    for (const nlohmann::json& element : *value)
        if (const std::optional<int> number = wholeValue(element, key))
            found.push_back(*number);
    return found;
}

std::vector<std::string> CardFields::texts(std::string_view key) const
{
    std::vector<std::string> found;
    const nlohmann::json* value = member(key);
    if (value == nullptr)
        return found;
    if (!value->is_array()) {
        report(key, "expected a list, found " + jsonValueText(*value));
        return found;
    }
    for (const nlohmann::json& element : *value) {
        if (element.is_string())
            found.push_back(element.get<std::string>());
        else
            report(key, "expected a text, found " + jsonValueText(element));
    }
    return found;
}

// Reads from the top level even when called on a section, which is why the fault is logged under
// plain "components" and not under the section's path.
bool CardFields::hasComponent(std::string_view name) const
{
    const nlohmann::json* components = top_ == nullptr ? nullptr : findMember(*top_, "components");
    if (components == nullptr || components->is_null())
        return false;
    if (!components->is_array()) {
        reportCardDataFault(definitionId_, "components", "expected a list, found " + jsonValueText(*components));
        return false;
    }
    for (const nlohmann::json& component : *components)
        if (component.is_string() && component.get_ref<const std::string&>() == name)
            return true;
    return false;
}
