#pragma once
// A set of record ids kept as one ascending array: the members of a family or settlement. The history
// walks every member list each day and rarely changes one; a tree's nodes lie all over the heap, where
// the array is read in one go. It walks and compares as a std::set of the same ids does.
//
// Unlike a std::set's, its iterators do not outlast a change of the set: a walk that may see the set
// change resumes by id (upper_bound of the last id seen).

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

template <class Id> class IdSet
{
  public:
    using value_type = Id;
    using key_type = Id;
    using size_type = std::size_t;
    using const_iterator = typename std::vector<Id>::const_iterator;
    using iterator = const_iterator;
    using const_reverse_iterator = typename std::vector<Id>::const_reverse_iterator;

    IdSet() = default;
    IdSet(std::initializer_list<Id> ids) : IdSet(ids.begin(), ids.end()) {}
    template <class Iterator> IdSet(Iterator first, Iterator last) : ids_(first, last)
    {
        std::sort(ids_.begin(), ids_.end());
        ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    }

    const_iterator begin() const { return ids_.begin(); }
    const_iterator end() const { return ids_.end(); }
    const_iterator cbegin() const { return ids_.begin(); }
    const_iterator cend() const { return ids_.end(); }
    const_reverse_iterator rbegin() const { return ids_.rbegin(); }
    const_reverse_iterator rend() const { return ids_.rend(); }
    size_type size() const { return ids_.size(); }
    bool empty() const { return ids_.empty(); }
    void clear() { ids_.clear(); }

    const_iterator lower_bound(Id id) const { return std::lower_bound(ids_.begin(), ids_.end(), id); }
    const_iterator upper_bound(Id id) const { return std::upper_bound(ids_.begin(), ids_.end(), id); }
    const_iterator find(Id id) const
    {
        const const_iterator at = lower_bound(id);
        return at != ids_.end() && *at == id ? at : ids_.end();
    }
    bool contains(Id id) const { return find(id) != ids_.end(); }
    size_type count(Id id) const { return contains(id) ? 1 : 0; }

    std::pair<const_iterator, bool> insert(Id id)
    {
        const const_iterator at = lower_bound(id);
        if (at != ids_.end() && *at == id)
            return {at, false};
        return {ids_.insert(at, id), true};
    }
    template <class Iterator> void insert(Iterator first, Iterator last)
    {
        for (; first != last; ++first)
            insert(*first);
    }
    size_type erase(Id id)
    {
        const const_iterator at = find(id);
        if (at == ids_.end())
            return 0;
        ids_.erase(at);
        return 1;
    }
    const_iterator erase(const_iterator at) { return ids_.erase(at); }

    // As std::erase_if of a set: every id the predicate holds for goes; how many went.
    template <class Predicate> friend size_type erase_if(IdSet& set, Predicate predicate)
    {
        return static_cast<size_type>(std::erase_if(set.ids_, predicate));
    }

    bool operator==(const IdSet&) const = default;
    friend bool operator==(const IdSet& set, const std::set<Id>& ids)
    {
        return std::equal(set.ids_.begin(), set.ids_.end(), ids.begin(), ids.end());
    }

  private:
    std::vector<Id> ids_;
};
