#pragma once
// One number per skill id, kept in id order in one block. A table copied from the prepared defaults
// of new Skills keeps their layout until an id is added or removed, and while it does a skill is
// reached by its index in that layout, without comparing ids.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A skill id resolved against the known skills' layout; `layout` 0 when the id is not among them.
struct SkillKey
{
    std::string_view id;
    std::size_t index = 0;
    std::uint64_t layout = 0;
};

class SkillTable
{
  public:
    using value_type = std::pair<std::string, int>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    SkillTable() = default;
    SkillTable(std::initializer_list<value_type> values);
    SkillTable(const std::map<std::string, int>& values);

    // Adds the id with 0 when it is missing.
    int& operator[](std::string_view id);
    // Throws std::out_of_range when the id is missing.
    int& at(std::string_view id);
    const int& at(std::string_view id) const;
    iterator find(std::string_view id);
    const_iterator find(std::string_view id) const;
    // Null when the id is missing. Inline: the history's training asks it of every person each day.
    int* find(const SkillKey& key) { return const_cast<int*>(std::as_const(*this).find(key)); }
    const int* find(const SkillKey& key) const
    {
        if (key.layout != 0 && key.layout == layout_)
            return &entries_[key.index].second;
        const auto found = find(key.id);
        return found == end() ? nullptr : &found->second;
    }
    std::size_t count(std::string_view id) const { return contains(id) ? 1 : 0; }
    bool contains(std::string_view id) const { return find(id) != end(); }
    std::size_t erase(std::string_view id);
    void clear();

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // The layout is how the entries were reached, not what they hold.
    bool operator==(const SkillTable& other) const { return entries_ == other.entries_; }

    // Every id at `value`, in the given layout (ids in order, no repeats).
    static SkillTable laidOut(const std::vector<std::string>& ids, int value, std::uint64_t layout);

  private:
    std::vector<value_type>::iterator lowerBound(std::string_view id);
    std::vector<value_type>::const_iterator lowerBound(std::string_view id) const;

    std::vector<value_type> entries_;
    std::uint64_t layout_ = 0;
};
