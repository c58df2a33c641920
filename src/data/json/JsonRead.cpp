/*
 * Reads typed values out of parsed JSON and throws DataReadError, naming the field and showing the
 * value found, when one does not fit. The json... functions convert a single value; the read...
 * functions find a member by key and pass it to them with the key as the name for messages.
 * Readers without a fallback need the member to be there, while those with one use it for a
 * missing or null member only. The list readers convert element by element through readList.
 */
#include "data/json/JsonRead.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

using nlohmann::json;

namespace {

const char* kindName(const json& value)
{
    switch (value.type()) {
    case json::value_t::null: return "nothing";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::binary: return "binary data";
    case json::value_t::discarded: return "nothing";
    // Signed, unsigned and floating values are separate kinds in the library but all read as a
    // number in a message.
    default: return "a number";
    }
}

[[noreturn]] void fail(std::string_view what, std::string_view expected, const json& value)
{
    throw DataReadError(fmt::format("{}: expected {}, found {} ({})", what, expected, kindName(value),
                                    jsonValueText(value)));
}

[[noreturn]] void outOfRange(std::string_view what, std::string_view type, const json& value)
{
    throw DataReadError(fmt::format("{}: {} does not fit in {}", what, jsonValueText(value), type));
}

// Whole part of a number or boolean as a long double, so every int64/uint64 is exact enough to range-check.
template <class T> T wholeValue(const json& value, std::string_view what, std::string_view type)
{
    using Limits = std::numeric_limits<T>;
    // Booleans are accepted as 1 and 0 by all the whole number readers.
    if (value.is_boolean())
        return value.get<bool>() ? T(1) : T(0);
    // Must come before the is_number_integer test, which is true for unsigned values as well.
    // Reading a value above the int64 range as int64_t would change it.
    if (value.is_number_unsigned()) {
        uint64_t number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(Limits::max()))
            outOfRange(what, type, value);
        return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
        int64_t number = value.get<int64_t>();
        // The branches are split at compile time because the limits are compared in different
        // types. For an unsigned T the sign is tested first, since a negative number cast to
        // uint64_t would turn into a huge one.
        if constexpr (Limits::is_signed) {
            if (number < static_cast<int64_t>(Limits::min()) || number > static_cast<int64_t>(Limits::max()))
                outOfRange(what, type, value);
        } else {
            if (number < 0 || static_cast<uint64_t>(number) > static_cast<uint64_t>(Limits::max()))
                outOfRange(what, type, value);
        }
        return static_cast<T>(number);
    }
    if (value.is_number_float()) {
        // The fraction is dropped before the range check: 2147483647.9 fits int32 as 2147483647,
        // 2147483648.0 does not, and -0.5 becomes 0 even for an unsigned type. NaN and infinity
        // are refused, as casting them to an integer is undefined.
        long double number = std::trunc(static_cast<long double>(value.get<double>()));
        if (!std::isfinite(number) || number < static_cast<long double>(Limits::min()) ||
            number > static_cast<long double>(Limits::max()))
            outOfRange(what, type, value);
        return static_cast<T>(number);
    }
    fail(what, "a number", value);
}


// Treats a null member like a missing one; the readers with a fallback rest on this.
const json* present(const json& object, std::string_view key)
{
    const json* member = findMember(object, key);
    return member && !member->is_null() ? member : nullptr;
}

template <class T, class Read>
std::vector<T> readList(const json& object, std::string_view key, Read read)
{
    const json& array = readArray(object, key);
    std::vector<T> values;
    values.reserve(array.size());
    // Each element is named by its place, so a bad third entry of "sizes" is reported as
    // "sizes[2]". The first bad element ends the whole read.
    for (size_t i = 0; i < array.size(); ++i)
        values.push_back(read(array[i], fmt::format("{}[{}]", key, i)));
    return values;
}

} // namespace

std::string jsonValueText(const json& value)
{
    constexpr size_t limit = 60;
    // Invalid UTF-8 is replaced instead of raising the library's own exception, which would hide
    // the error this text is meant to describe.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    // Keeps messages short when the value is a large object: at most 60 bytes and the three dots.
    if (text.size() > limit) {
        text.resize(limit);
        text += "...";
    }
    return text;
}

// The type given as text appears only in the message; the limits come from the template argument.
int32_t jsonInt(const json& value, std::string_view what) { return wholeValue<int32_t>(value, what, "int32"); }
int64_t jsonInt64(const json& value, std::string_view what) { return wholeValue<int64_t>(value, what, "int64"); }
uint32_t jsonUnsigned(const json& value, std::string_view what)
{
    return wholeValue<uint32_t>(value, what, "uint32");
}
uint64_t jsonUnsigned64(const json& value, std::string_view what)
{
    return wholeValue<uint64_t>(value, what, "uint64");
}

// Accepts booleans as 1.0 and 0.0, in line with the whole number readers.
double jsonDouble(const json& value, std::string_view what)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (!value.is_number())
        fail(what, "a number", value);
    return value.get<double>();
}

float jsonFloat(const json& value, std::string_view what)
{
    double number = jsonDouble(value, what);
    // Only finite values too large for a float are refused, such as 1e39. Infinity and NaN pass
    // through, and lost precision is accepted.
    if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max())
        outOfRange(what, "float", value);
    return static_cast<float>(number);
}

// Stricter than the number readers: 0 and 1 are not taken for false and true.
bool jsonBool(const json& value, std::string_view what)
{
    if (!value.is_boolean())
        fail(what, "true or false", value);
    return value.get<bool>();
}

std::string jsonText(const json& value, std::string_view what)
{
    if (!value.is_string())
        fail(what, "a string", value);
    return value.get<std::string>();
}

// Lets data write an id either way: "42", 42 and 42.9 all give "42". A string is returned as it
// stands, without checking its contents.
std::string jsonId(const json& value, std::string_view what)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number() && !value.is_boolean())
        return std::to_string(wholeValue<int64_t>(value, what, "an id"));
    fail(what, "a string or number id", value);
}

// Null means either that the key is missing or that the value is no object; use requireMember
// where the two must be told apart. The pointer goes into the object and lasts only as long as the
// member does.
const json* findMember(const json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const json& memberOrNull(const json& object, std::string_view key)
{
    // One null value shared by all calls, so the returned reference stays valid after the function
    // ends.
    static const json none;
    const json* member = findMember(object, key);
    return member ? *member : none;
}

void requireObject(const json& value)
{
    if (!value.is_object())
        throw DataReadError("expected an object, found " + jsonValueText(value));
}

bool isEmptyValue(const json& value)
{
    // An empty string, 0 and false are values and do not count as empty.
    return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
}

// A member that is null is returned like any other, so the conversion that follows reports it as
// "found nothing" and not as missing.
const json& requireMember(const json& object, std::string_view key)
{
    if (!object.is_object())
        throw DataReadError(fmt::format("{}: expected an object holding it, found {}", key, kindName(object)));
    auto it = object.find(key);
    if (it == object.end())
        throw DataReadError(fmt::format("{}: missing", key));
    return *it;
}

// In this group the key does two jobs: it finds the member and names it in the error text.
int32_t readInt(const json& object, std::string_view key) { return jsonInt(requireMember(object, key), key); }
int64_t readInt64(const json& object, std::string_view key) { return jsonInt64(requireMember(object, key), key); }
uint32_t readUnsigned(const json& object, std::string_view key)
{
    return jsonUnsigned(requireMember(object, key), key);
}
uint64_t readUnsigned64(const json& object, std::string_view key)
{
    return jsonUnsigned64(requireMember(object, key), key);
}
float readFloat(const json& object, std::string_view key) { return jsonFloat(requireMember(object, key), key); }
double readDouble(const json& object, std::string_view key) { return jsonDouble(requireMember(object, key), key); }
bool readBool(const json& object, std::string_view key) { return jsonBool(requireMember(object, key), key); }
std::string readText(const json& object, std::string_view key) { return jsonText(requireMember(object, key), key); }
std::string readId(const json& object, std::string_view key) { return jsonId(requireMember(object, key), key); }

// The result refers into the object and is not a copy, so the object must outlive its use.
const json& readArray(const json& object, std::string_view key)
{
    const json& value = requireMember(object, key);
    if (!value.is_array())
        fail(key, "an array", value);
    return value;
}

const json& readObject(const json& object, std::string_view key)
{
    const json& value = requireMember(object, key);
    if (!value.is_object())
        fail(key, "an object", value);
    return value;
}

std::vector<int32_t> readIntList(const json& object, std::string_view key)
{
    return readList<int32_t>(object, key, [](const json& v, const std::string& what) { return jsonInt(v, what); });
}
std::vector<float> readFloatList(const json& object, std::string_view key)
{
    return readList<float>(object, key, [](const json& v, const std::string& what) { return jsonFloat(v, what); });
}
std::vector<std::string> readTextList(const json& object, std::string_view key)
{
    return readList<std::string>(object, key,
                                 [](const json& v, const std::string& what) { return jsonText(v, what); });
}
std::vector<std::string> readIdList(const json& object, std::string_view key)
{
    return readList<std::string>(object, key, [](const json& v, const std::string& what) { return jsonId(v, what); });
}

// The fallback covers a missing or null member, and also an object argument that is no object. A
// value of the wrong kind still throws: with a fallback of 5, null gives 5 but "x" is an error.
int32_t readInt(const json& object, std::string_view key, int32_t fallback)
{
    const json* value = present(object, key);
    return value ? jsonInt(*value, key) : fallback;
}
int64_t readInt64(const json& object, std::string_view key, int64_t fallback)
{
    const json* value = present(object, key);
    return value ? jsonInt64(*value, key) : fallback;
}
uint32_t readUnsigned(const json& object, std::string_view key, uint32_t fallback)
{
    const json* value = present(object, key);
    return value ? jsonUnsigned(*value, key) : fallback;
}
uint64_t readUnsigned64(const json& object, std::string_view key, uint64_t fallback)
{
    const json* value = present(object, key);
    return value ? jsonUnsigned64(*value, key) : fallback;
}
float readFloat(const json& object, std::string_view key, float fallback)
{
    const json* value = present(object, key);
    return value ? jsonFloat(*value, key) : fallback;
}
double readDouble(const json& object, std::string_view key, double fallback)
{
    const json* value = present(object, key);
    return value ? jsonDouble(*value, key) : fallback;
}
bool readBool(const json& object, std::string_view key, bool fallback)
{
    const json* value = present(object, key);
    return value ? jsonBool(*value, key) : fallback;
}
std::string readText(const json& object, std::string_view key, std::string_view fallback)
{
    const json* value = present(object, key);
    // The fallback is copied into the result, so the view need only last for the call.
    return value ? jsonText(*value, key) : std::string(fallback);
}
std::string readId(const json& object, std::string_view key, std::string_view fallback)
{
    const json* value = present(object, key);
    return value ? jsonId(*value, key) : std::string(fallback);
}
// An empty array is present and gives an empty list, not the fallback. The fallback comes by value
// so that it can be moved out.
std::vector<int32_t> readIntList(const json& object, std::string_view key, std::vector<int32_t> fallback)
{
    return present(object, key) ? readIntList(object, key) : std::move(fallback);
}
std::vector<std::string> readTextList(const json& object, std::string_view key, std::vector<std::string> fallback)
{
    return present(object, key) ? readTextList(object, key) : std::move(fallback);
}
