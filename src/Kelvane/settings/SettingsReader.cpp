/*
 * Reads typed settings out of a JSON document and mends that document in place as it goes. The
 * typed reads hand a validity test and a fallback to checked(), which returns a pointer to either
 * the user's value or the default just stored in its place. integer() and number() clamp first, so
 * a number out of range moves to the nearest end instead of being lost to its default. Each repair
 * passes through report(), which logs it and sets the flag behind mendedAny().
 */
#include "Kelvane/settings/SettingsReader.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"

namespace Kelvane {

using nlohmann::json;

std::string settingsValueText(const json& value)
{
    constexpr size_t limit = 60;
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > limit)
        text = text.substr(0, limit) + "...";
    return text;
}

std::string settingsKeyName(std::string_view pointer)
{
    std::string name(pointer.substr(pointer.starts_with('/') ? 1 : 0));
    for (char& c : name)
        if (c == '/')
            c = '.';
    return name;
}

std::optional<int32_t> wholeNumberIn(const json& value, int32_t min, int32_t max, bool numbersOnly)
{
    int64_t whole = 0;
    if (value.is_number_integer()) {
        // Unsigned values beyond int64 cannot be in range; compare before converting.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(max))
            return std::nullopt;
        whole = value.get<int64_t>();
    } else if (value.is_number_float()) {
        // Truncation comes before the range test, so with a range of 0 to 3 both 3.7 and -0.5
        // pass, as 3 and 0. The test in turn keeps the cast below defined for huge values such as
        // 1e300.
        double number = std::trunc(value.get<double>());
        if (!std::isfinite(number) || number < min || number > max)
            return std::nullopt;
        whole = static_cast<int64_t>(number);
    } else if (value.is_boolean() && !numbersOnly) {
        whole = value.get<bool>() ? 1 : 0;
    } else {
        return std::nullopt;
    }
    if (whole < min || whole > max)
        return std::nullopt;
    return static_cast<int32_t>(whole);
}

SettingsReader::SettingsReader(json& document, std::string filePath)
    : document(document), filePath(std::move(filePath))
{
}

void SettingsReader::report(std::string_view key, std::string_view problem) const
{
    mended = true;
    getLogger("errors.log")->error("Settings file {}: {} {}", filePath, settingsKeyName(key), problem);
}

void SettingsReader::clampNumber(std::string_view key, double min, double max, bool whole)
{
    json::json_pointer pointer{std::string(key)};
    // Absent and non-numeric values are left for checked(), which knows whether the key is
    // required and what its default is.
    if (!document.contains(pointer) || !document.at(pointer).is_number())
        return;
    json& value = document.at(pointer);
    const double number = value.get<double>();
    if (!std::isfinite(number) || (number >= min && number <= max))
        return;
    // Whole settings keep their whole part: 3.7 stands for 3, so only numbers outside (min - 1, max + 1)
    // change.
    if (whole && number > min - 1.0 && number < max + 1.0)
        return;
    // For a whole range of 0 to 10, 10.9 has already returned untouched, 11 becomes 10 and -4
    // becomes 0. The whole result is stored as a JSON integer, so the document gets 10 and not
    // 10.0.
    const double nearest = number < min ? min : max;
    json clamped = whole ? json(static_cast<int64_t>(nearest)) : json(nearest);
    report(key, fmt::format("holds {}, outside {} to {}; using {}", settingsValueText(value),
                            settingsValueText(json(whole ? json(static_cast<int64_t>(min)) : json(min))),
                            settingsValueText(json(whole ? json(static_cast<int64_t>(max)) : json(max))),
                            settingsValueText(clamped)));
    value = std::move(clamped);
}

void SettingsReader::mendParents(std::string_view key)
{
    // Every folder of the key must be an object before anything below it can be read or written.
    for (size_t slash = key.find('/', 1); slash != std::string_view::npos; slash = key.find('/', slash + 1)) {
        // For "/a/b/c" this visits "/a" and then "/a/b". Outermost first matters: once "/a" is
        // replaced by an empty object, "/a/b" no longer exists and needs no report. Absent folders
        // are left alone, since document[pointer] creates them when a default is written.
        json::json_pointer parent{std::string(key.substr(0, slash))};
        if (document.contains(parent) && !document.at(parent).is_object()) {
            report(parent.to_string(), fmt::format("holds {}, expected an object; using an empty one",
                                                   settingsValueText(document.at(parent))));
            document[parent] = json::object();
        }
    }
}

// The result points into the document, so callers copy the value out before anything changes the
// document. Null means only that an optional key is absent.
const json* SettingsReader::checked(std::string_view key, Need need, const Check& valid,
                                    std::string_view expected, const Fallback& fallback)
{
    mendParents(key);
    json::json_pointer pointer{std::string(key)};
    if (document.contains(pointer)) {
        const json& value = document.at(pointer);
        if (valid(value))
            return &value;
        // Taken once, because the fallback may be a function; the log and the document then show
        // the same value. It is not tested with valid().
        json replacement = fallback.get();
        report(key, fmt::format("holds {}, expected {}; using {}", settingsValueText(value), expected,
                                settingsValueText(replacement)));
        document[pointer] = std::move(replacement);
        return &document.at(pointer);
    }
    if (need == Need::Optional)
        return nullptr;
    json replacement = fallback.get();
    report(key, fmt::format("is missing; using {}", settingsValueText(replacement)));
    document[pointer] = std::move(replacement);
    return &document.at(pointer);
}

std::optional<int32_t> SettingsReader::integer(std::string_view key, Need need, int32_t min, int32_t max,
                                               const Fallback& fallback, bool numbersOnly)
{
    mendParents(key);
    // With a range of 1 to 60, 75 is clamped to 60 here and then passes checked(), while a string
    // reaches checked() unchanged and gets the fallback.
    clampNumber(key, min, max, true);
    auto valid = [&](const json& value) { return wholeNumberIn(value, min, max, numbersOnly).has_value(); };
    const json* value =
        checked(key, need, valid, fmt::format("a whole number from {} to {}", min, max), fallback);
    if (!value)
        return std::nullopt;
    // A fallback is trusted to be in range; anything else has just been checked.
    return wholeNumberIn(*value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

std::optional<float> SettingsReader::number(std::string_view key, Need need, float min, float max,
                                            const Fallback& fallback)
{
    mendParents(key);
    // The same limits, widened to double, serve here and in the test below, so a clamped value
    // passes that test. Unlike in integer(), a small excess counts: 4.2 against a maximum of 4
    // becomes 4.
    clampNumber(key, min, max, false);
    auto valid = [&](const json& value) {
        if (!value.is_number() && !value.is_boolean())
            return false;
        double number = value.get<double>();
        return std::isfinite(number) && number >= min && number <= max;
    };
    const json* value = checked(key, need, valid, fmt::format("a number from {} to {}", min, max), fallback);
    if (!value)
        return std::nullopt;
    return value->get<float>();
}

std::optional<bool> SettingsReader::boolean(std::string_view key, Need need, const Fallback& fallback)
{
    const json* value = checked(
        key, need, [](const json& v) { return v.is_boolean(); }, "true or false", fallback);
    if (!value)
        return std::nullopt;
    return value->get<bool>();
}

std::optional<std::string> SettingsReader::text(std::string_view key, Need need, const Fallback& fallback)
{
    const json* value = checked(
        key, need, [](const json& v) { return v.is_string(); }, "a text", fallback);
    if (!value)
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::vector<int32_t>> SettingsReader::integers(std::string_view key, Need need, size_t count,
                                                             int32_t min, int32_t max,
                                                             const Fallback& fallback)
{
    // Lists are not clamped: with a count of 2 and a range of 0 to 255, [10, 300] is replaced
    // whole by the fallback. [10, 20, 30] is accepted, and only its first two elements are
    // returned.
    auto valid = [&](const json& value) {
        if (!value.is_array() || value.size() < count)
            return false;
        for (size_t i = 0; i < count; ++i)
            if (!wholeNumberIn(value[i], min, max))
                return false;
        return true;
    };
    const json* value = checked(
        key, need, valid, fmt::format("a list of {} whole numbers from {} to {}", count, min, max), fallback);
    if (!value)
        return std::nullopt;
    // A fallback must itself be an array of at least count elements, because they are read by
    // index with no further size check.
    std::vector<int32_t> numbers;
    for (size_t i = 0; i < count; ++i)
        numbers.push_back(wholeNumberIn((*value)[i], std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max())
                              .value_or(0));
    return numbers;
}

std::optional<json> SettingsReader::textOrNumber(std::string_view key, Need need, const Fallback& fallback)
{
    const json* value = checked(
        key, need, [](const json& v) { return v.is_string() || v.is_number(); }, "a text or a number",
        fallback);
    if (!value)
        return std::nullopt;
    // Returned as a copy with its JSON type kept, so the caller can still tell a text from a
    // number.
    return *value;
}

} // namespace Kelvane
