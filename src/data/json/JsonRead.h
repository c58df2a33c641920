#pragma once
// The one way mod data is read out of JSON. Every loader and definition reader goes through these, so
// the typed-read rules hold everywhere and every failure names the key it failed on:
// - integers truncate a fraction toward zero and take true/false as 1/0; a value outside the target
//   type fails instead of wrapping;
// - floats are single precision and take true/false as 1/0;
// - booleans accept only booleans; texts only strings;
// - ids accept a string or a number, a number giving the decimal text of its integer value ("12");
// - a required key that is missing fails like a mistyped one.
// Failures throw DataReadError; loaders catch it per file or per entry, log it and go on.
//
//     Skill skill;
//     skill.id = readId(entry, "id");
//     skill.maxLevel = readInt(entry, "max_level");
//     skill.hidden = readBool(entry, "hidden", false);

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class DataReadError : public std::runtime_error
{
  public:
    explicit DataReadError(const std::string& message) : std::runtime_error(message) {}
};

// Whole values of one JSON value (no key): the same rules, `what` names it in the error.
int32_t jsonInt(const nlohmann::json& value, std::string_view what);
int64_t jsonInt64(const nlohmann::json& value, std::string_view what);
uint32_t jsonUnsigned(const nlohmann::json& value, std::string_view what);
uint64_t jsonUnsigned64(const nlohmann::json& value, std::string_view what);
float jsonFloat(const nlohmann::json& value, std::string_view what);
double jsonDouble(const nlohmann::json& value, std::string_view what);
bool jsonBool(const nlohmann::json& value, std::string_view what);
std::string jsonText(const nlohmann::json& value, std::string_view what);
std::string jsonId(const nlohmann::json& value, std::string_view what);

// The member `key` of `object`, which must be an object holding it.
const nlohmann::json& requireMember(const nlohmann::json& object, std::string_view key);
// Null when `object` is not an object or lacks `key`.
const nlohmann::json* findMember(const nlohmann::json& object, std::string_view key);
// The member `key` of `object`, or a null value when there is none.
const nlohmann::json& memberOrNull(const nlohmann::json& object, std::string_view key);
// Throws DataReadError unless `value` is an object.
void requireObject(const nlohmann::json& value);
// Null, or an object or array with nothing in it.
bool isEmptyValue(const nlohmann::json& value);

// Required reads: the key must be present.
int32_t readInt(const nlohmann::json& object, std::string_view key);
int64_t readInt64(const nlohmann::json& object, std::string_view key);
uint32_t readUnsigned(const nlohmann::json& object, std::string_view key);
uint64_t readUnsigned64(const nlohmann::json& object, std::string_view key);
float readFloat(const nlohmann::json& object, std::string_view key);
double readDouble(const nlohmann::json& object, std::string_view key);
bool readBool(const nlohmann::json& object, std::string_view key);
std::string readText(const nlohmann::json& object, std::string_view key);
std::string readId(const nlohmann::json& object, std::string_view key);
// An array (a missing key fails); each element read by the matching rule.
std::vector<int32_t> readIntList(const nlohmann::json& object, std::string_view key);
std::vector<float> readFloatList(const nlohmann::json& object, std::string_view key);
std::vector<std::string> readTextList(const nlohmann::json& object, std::string_view key);
std::vector<std::string> readIdList(const nlohmann::json& object, std::string_view key);
const nlohmann::json& readArray(const nlohmann::json& object, std::string_view key);
const nlohmann::json& readObject(const nlohmann::json& object, std::string_view key);

// Optional reads: the fallback when the key is absent (or null); a present value of the wrong kind
// still fails, so a typo in a value is never silently replaced.
int32_t readInt(const nlohmann::json& object, std::string_view key, int32_t fallback);
int64_t readInt64(const nlohmann::json& object, std::string_view key, int64_t fallback);
uint32_t readUnsigned(const nlohmann::json& object, std::string_view key, uint32_t fallback);
uint64_t readUnsigned64(const nlohmann::json& object, std::string_view key, uint64_t fallback);
float readFloat(const nlohmann::json& object, std::string_view key, float fallback);
double readDouble(const nlohmann::json& object, std::string_view key, double fallback);
bool readBool(const nlohmann::json& object, std::string_view key, bool fallback);
std::string readText(const nlohmann::json& object, std::string_view key, std::string_view fallback);
std::string readId(const nlohmann::json& object, std::string_view key, std::string_view fallback);
std::vector<int32_t> readIntList(const nlohmann::json& object, std::string_view key,
                                 std::vector<int32_t> fallback);
std::vector<std::string> readTextList(const nlohmann::json& object, std::string_view key,
                                      std::vector<std::string> fallback);

// Runs `read` and, when it throws, rethrows with `context` in front ("entry 3: ..."), so nested readers
// report the path down to the value: "abilities[3].effects[0].damage: expected a number, found a string".
template <class Read> auto withContext(std::string_view context, Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (const DataReadError& error) {
        throw DataReadError(std::string(context) + "." + error.what());
    } catch (const nlohmann::json::exception& error) {
        throw DataReadError(std::string(context) + ": " + error.what());
    }
}

// A short, bounded picture of a value for error texts.
std::string jsonValueText(const nlohmann::json& value);
