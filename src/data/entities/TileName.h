#pragma once
// The definition name a map layer carries. A level holds tens of thousands of layers and most name one
// of a few grounds: each name is kept once for the whole run and a layer holds only where it lies, so
// copying a layer never allocates, whatever the name's length, and two names compare by that place.
// Reads as the std::string it stands for; any thread may make one.

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

#include <fmt/format.h>

class TileName
{
  public:
    TileName() noexcept : text(&emptyText()) {}
    explicit TileName(std::string_view name) : text(kept(name)) {}
    explicit TileName(const std::string& name) : text(kept(name)) {}
    explicit TileName(const char* name) : text(kept(name)) {}

    TileName& operator=(std::string_view name)
    {
        text = kept(name);
        return *this;
    }
    TileName& operator=(const std::string& name) { return *this = std::string_view(name); }
    TileName& operator=(const char* name) { return *this = std::string_view(name); }

    operator const std::string&() const noexcept { return *text; }
    const std::string& str() const noexcept { return *text; }

    bool empty() const noexcept { return text->empty(); }
    std::size_t size() const noexcept { return text->size(); }
    std::size_t length() const noexcept { return text->size(); }
    const char* c_str() const noexcept { return text->c_str(); }
    const char* data() const noexcept { return text->data(); }
    std::string::const_iterator begin() const noexcept { return text->begin(); }
    std::string::const_iterator end() const noexcept { return text->end(); }
    std::size_t find(std::string_view part, std::size_t from = 0) const noexcept { return text->find(part, from); }
    std::size_t find(char c, std::size_t from = 0) const noexcept { return text->find(c, from); }
    std::size_t rfind(std::string_view part, std::size_t from = std::string::npos) const noexcept
    {
        return text->rfind(part, from);
    }
    std::size_t rfind(char c, std::size_t from = std::string::npos) const noexcept { return text->rfind(c, from); }
    std::string substr(std::size_t from = 0, std::size_t count = std::string::npos) const
    {
        return text->substr(from, count);
    }
    bool starts_with(std::string_view part) const noexcept { return text->starts_with(part); }
    bool ends_with(std::string_view part) const noexcept { return text->ends_with(part); }
    int compare(std::string_view other) const noexcept { return text->compare(other); }

    friend bool operator==(const TileName& a, const TileName& b) noexcept { return a.text == b.text; }
    friend bool operator==(const TileName& a, std::string_view b) noexcept { return *a.text == b; }
    friend std::strong_ordering operator<=>(const TileName& a, const TileName& b) noexcept
    {
        return a.text == b.text ? std::strong_ordering::equal : *a.text <=> *b.text;
    }
    friend std::strong_ordering operator<=>(const TileName& a, std::string_view b) noexcept
    {
        return std::string_view(*a.text) <=> b;
    }

  private:
    static const std::string& emptyText();
    static const std::string* kept(std::string_view name);

    const std::string* text;
};

template <> struct fmt::formatter<TileName> : fmt::formatter<std::string_view>
{
    template <class Context> auto format(const TileName& name, Context& context) const
    {
        return fmt::formatter<std::string_view>::format(std::string_view(name.str()), context);
    }
};
