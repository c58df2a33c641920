#pragma once
// Figures read out of a definition for a table cell. A table shows what it can of a definition that
// lacks a key or holds another kind of value there, so these never throw: a missing or unreadable
// value gives the fallback.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The member `key` of `object`; null when `object` is no object or lacks it.
inline const nlohmann::json* tableMember(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// The whole number at `key` (a fraction truncated), or the fallback.
inline long long tableInt(const nlohmann::json& object, std::string_view key, long long fallback = 0)
{
    const nlohmann::json* value = tableMember(object, key);
    if (!value || !value->is_number())
        return fallback;
    return value->is_number_float() ? static_cast<long long>(value->get<double>()) : value->get<long long>();
}

// The number at `key` in single precision, or the fallback.
inline float tableFloat(const nlohmann::json& object, std::string_view key, float fallback = 0.0f)
{
    const nlohmann::json* value = tableMember(object, key);
    return value && value->is_number() ? value->get<float>() : fallback;
}

// The text at `key`, or the empty text.
inline std::string tableText(const nlohmann::json& object, std::string_view key)
{
    const nlohmann::json* value = tableMember(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// The object at `outer`, for reading its members; a null value when there is none.
inline const nlohmann::json& tableObject(const nlohmann::json& object, std::string_view outer)
{
    static const nlohmann::json none;
    const nlohmann::json* value = tableMember(object, outer);
    return value ? *value : none;
}
