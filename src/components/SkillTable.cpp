#include "components/SkillTable.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool idBefore(const SkillTable::value_type& entry, std::string_view id)
{
    return std::string_view(entry.first) < id;
}

} // namespace

SkillTable::SkillTable(std::initializer_list<value_type> values)
{
    for (const value_type& value : values)
        (*this)[value.first] = value.second;
}

SkillTable::SkillTable(const std::map<std::string, int>& values) : entries_(values.begin(), values.end())
{
}

SkillTable SkillTable::laidOut(const std::vector<std::string>& ids, int value, std::uint64_t layout)
{
    SkillTable table;
    table.entries_.reserve(ids.size());
    for (const std::string& id : ids)
        table.entries_.emplace_back(id, value);
    table.layout_ = layout;
    return table;
}

std::vector<SkillTable::value_type>::iterator SkillTable::lowerBound(std::string_view id)
{
    return std::lower_bound(entries_.begin(), entries_.end(), id, idBefore);
}

std::vector<SkillTable::value_type>::const_iterator SkillTable::lowerBound(std::string_view id) const
{
    return std::lower_bound(entries_.begin(), entries_.end(), id, idBefore);
}

int& SkillTable::operator[](std::string_view id)
{
    const auto found = lowerBound(id);
    if (found != entries_.end() && found->first == id)
        return found->second;
    layout_ = 0;
    return entries_.emplace(found, std::string(id), 0)->second;
}

int& SkillTable::at(std::string_view id)
{
    const auto found = find(id);
    if (found == end())
        throw std::out_of_range("no skill entry " + std::string(id));
    return found->second;
}

const int& SkillTable::at(std::string_view id) const
{
    const auto found = find(id);
    if (found == end())
        throw std::out_of_range("no skill entry " + std::string(id));
    return found->second;
}

SkillTable::iterator SkillTable::find(std::string_view id)
{
    const auto found = lowerBound(id);
    return found != entries_.end() && found->first == id ? found : entries_.end();
}

SkillTable::const_iterator SkillTable::find(std::string_view id) const
{
    const auto found = lowerBound(id);
    return found != entries_.end() && found->first == id ? found : entries_.end();
}

std::size_t SkillTable::erase(std::string_view id)
{
    const auto found = find(id);
    if (found == entries_.end())
        return 0;
    entries_.erase(found);
    layout_ = 0;
    return 1;
}

void SkillTable::clear()
{
    entries_.clear();
    layout_ = 0;
}
