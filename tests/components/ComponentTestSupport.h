#pragma once
// Small helpers for component tests: build a component by setting a few fields, read a text into a
// fresh one, and the rows of the round-trip and malformed-text tables with their checks.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "components/SaveText.h"

inline constexpr int intMin = std::numeric_limits<int>::min();
inline constexpr int intMax = std::numeric_limits<int>::max();
inline constexpr std::uint32_t uintMax = std::numeric_limits<std::uint32_t>::max();
// Every separator of the format, ";" and line breaks.
inline const std::string awkward = "Zed|the*Odd, +&; of\nthe\r100% %7C";

template <typename T, typename Set> T with(Set set)
{
    T value;
    set(value);
    return value;
}

template <typename T> T readText(std::string_view text)
{
    T value;
    value.deserialize(text);
    return value;
}

// `original` writes exactly `text`, and `text` reads back as `original`.
template <typename T> void expectRoundTrip(const T& original, const std::string& text)
{
    EXPECT_EQ(original.serialize(), text);
    EXPECT_EQ(readText<T>(text), original) << text;
}

// One row of a malformed-text table: reading `text` into a fresh component must be refused.
struct Malformed
{
    std::string component;
    std::string text;
    std::function<void(std::string_view)> read;
};

template <typename T> Malformed malformed(std::string component, std::string text)
{
    return {std::move(component), std::move(text), [](std::string_view text) {
                T value;
                value.deserialize(text);
            }};
}

// Every row must be refused with an error that names its component.
inline void expectEachRefusedNamingItsComponent(const std::vector<Malformed>& cases)
{
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.component + " '" + c.text + "'");
        try {
            c.read(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const SaveTextError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.component + " save text, field '", 0), 0u)
                << error.what();
        }
    }
}

// One row of a round-trip table: writing and reading back gives an equal component, and writing
// that again gives the same text.
struct RoundTrip
{
    std::string label;
    std::function<void()> check;
};

template <typename T> RoundTrip roundTrip(std::string label, T value)
{
    return {std::move(label), [value] {
                const std::string text = value.serialize();
                const T read = readText<T>(text);
                EXPECT_TRUE(read == value) << "text '" << text.substr(0, 200) << "' reads back as '"
                                           << read.serialize().substr(0, 200) << "'";
                EXPECT_EQ(read.serialize(), text);
            }};
}
