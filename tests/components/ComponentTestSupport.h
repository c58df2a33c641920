#pragma once
// Small helpers for component tests: build a component by setting a few fields, read a text into a
// fresh one, and the rows of the malformed-text tables.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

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
