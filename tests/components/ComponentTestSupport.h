#pragma once
// Small helpers for component tests: build a component by setting a few fields, read a text into a
// fresh one.

#include <string_view>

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
