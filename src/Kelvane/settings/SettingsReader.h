#pragma once
// Checked reads out of the settings document. The file is the user's to edit, so a value that is missing
// where one is required, of the wrong kind or out of range is reported in errors.log with the file and
// the key, and replaced in the document by its default; the rest of the document is left alone.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Kelvane {

enum class Need { Required, Optional };

// A default value, or a function that works it out only when it is needed.
class Fallback
{
  public:
    template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Fallback>) Fallback(T&& value)
    {
        if constexpr (std::is_invocable_r_v<nlohmann::json, T>)
            make = std::forward<T>(value);
        else
            fixed = nlohmann::json(std::forward<T>(value));
    }
    nlohmann::json get() const { return make ? make() : fixed; }

  private:
    nlohmann::json fixed;
    std::function<nlohmann::json()> make;
};

class SettingsReader
{
  public:
    SettingsReader(nlohmann::json& document, std::string filePath);

    // Each returns the value at `key` (a JSON pointer such as "/viewport/resolution/w"): nothing for an
    // optional key that is absent, the fallback for a faulty one.

    // Any number whose whole part lies in [min, max]; booleans count as 0 and 1 unless `numbersOnly`. A
    // finite number outside the range is clamped to its nearest end.
    std::optional<int32_t> integer(std::string_view key, Need need, int32_t min, int32_t max,
                                   const Fallback& fallback, bool numbersOnly = false);
    // A finite number or boolean in [min, max]; a finite number outside it is clamped to its nearest end.
    std::optional<float> number(std::string_view key, Need need, float min, float max, const Fallback& fallback);
    std::optional<bool> boolean(std::string_view key, Need need, const Fallback& fallback);
    std::optional<std::string> text(std::string_view key, Need need, const Fallback& fallback);
    // An array of at least `count` elements, each a number or boolean whose whole part lies in [min, max].
    std::optional<std::vector<int32_t>> integers(std::string_view key, Need need, size_t count, int32_t min,
                                                 int32_t max, const Fallback& fallback);
    // A string or a number.
    std::optional<nlohmann::json> textOrNumber(std::string_view key, Need need, const Fallback& fallback);

    // Logs a fault of `key` that the caller found and mended itself.
    void report(std::string_view key, std::string_view problem) const;
    // Whether any fault was found (and mended in the document) since the reader was made.
    bool mendedAny() const { return mended; }

  private:
    using Check = std::function<bool(const nlohmann::json&)>;

    nlohmann::json& document;
    std::string filePath;
    mutable bool mended = false;

    const nlohmann::json* checked(std::string_view key, Need need, const Check& valid,
                                  std::string_view expected, const Fallback& fallback);
    // The value at `key` put into [min, max] when it is a finite number outside it, logged.
    void clampNumber(std::string_view key, double min, double max, bool whole);
    void mendParents(std::string_view key);
};

// "/viewport/resolution/w" as the file's users know it: "viewport.resolution.w".
std::string settingsKeyName(std::string_view pointer);

// Enough of a faulty value to recognise it in a log line, never a whole document.
std::string settingsValueText(const nlohmann::json& value);

// Whole part of a number or boolean when it lies in [min, max]; nothing for any other value.
std::optional<int32_t> wholeNumberIn(const nlohmann::json& value, int32_t min, int32_t max,
                                     bool numbersOnly = false);

} // namespace Kelvane
