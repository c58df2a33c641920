#pragma once
// The portrait parts offered to one race, subrace and sex, as twelve lists of combinations (the parts
// shown together, such as a base hair with a top hair) that character creation pages through and
// random portraits draw from.
//
// Hair combinations multiply the counts of several part types, so the lists are not stored
// combination by combination: each is a short sequence of runs over the fitting parts, and a
// combination is put together when asked for. Building and keeping a selection costs memory in
// proportion to the parts, however many combinations they make.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/portraits/PortraitPart.h"

// Part type to the part shown in that layer. Empty: none of the parts of its list.
using PortraitCombination = std::map<int, PortraitPart>;

// The parts that fit a selection, by part type, in the order they were added to the database.
using PortraitPartPools = std::map<int, std::vector<PortraitPart>>;

class PortraitCombinationList
{
  public:
    // A place in a combination: the part goes under `type` and is taken from the pool of `pool`
    // (hair tied at the back is shown in the mohawk layer).
    struct Slot
    {
        int type = 0;
        int pool = 0;
    };
    struct Pick
    {
        Slot slot;
        std::size_t index = 0;
    };
    // The fixed picks, then every part of `outer` (when set) in turn, each with every part of each
    // inner slot in turn. Without inner slots an outer part alone makes a combination; without
    // either, the fixed picks do.
    struct Run
    {
        std::vector<Pick> fixed;
        std::optional<Slot> outer;
        std::vector<Slot> inner;
    };

    // Runs that make no combination are left out.
    void add(const PortraitPartPools& pools, Run run);
    std::uint64_t size() const { return ends.empty() ? 0 : ends.back(); }
    // Throws std::out_of_range ("invalid vector subscript") when n is not below size().
    PortraitCombination at(const PortraitPartPools& pools, std::uint64_t n) const;

  private:
    std::vector<Run> runs;
    // Combinations up to and including each run.
    std::vector<std::uint64_t> ends;
};

struct PortraitSelection
{
    enum List {
        hair,
        face,
        ears,
        eyes,
        brows,
        nose,
        mouths,
        accessories,
        body,
        facialHair,
        clothes,
        background,
        listCount
    };

    std::string race;
    std::string subrace;
    int sex = 0;
    int valid = 1;
    PortraitPartPools pools;
    std::array<PortraitCombinationList, listCount> lists;

    std::uint64_t size(List list) const { return lists[list].size(); }
    PortraitCombination combination(List list, std::uint64_t n) const { return lists[list].at(pools, n); }
};

// The selection of the key from the parts that fit it.
PortraitSelection buildPortraitSelection(const std::string& race, const std::string& subrace, int sex,
                                         PortraitPartPools fitting);
