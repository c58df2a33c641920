/*
 * Turns the pools of fitting portrait parts into numbered lists of combinations without storing
 * the combinations themselves. buildPortraitSelection fills in the selection and hands it to
 * SelectionBuilder, which appends runs to the lists. PortraitCombinationList::add keeps a running
 * total per run, and at() searches those totals to turn a number back into parts. Runs hold pool
 * indexes rather than parts, so a list only makes sense with the pools it was counted against:
 * changing the pools after building would shift or break the numbering.
 */
#include "data/portraits/PortraitSelection.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

using Run = PortraitCombinationList::Run;
using Slot = PortraitCombinationList::Slot;
using Pick = PortraitCombinationList::Pick;
namespace T = PortraitPartType;

// A type without an entry in the map counts as zero parts, so the pools need no empty entries.
std::uint64_t poolSize(const PortraitPartPools& pools, int type)
{
    auto pool = pools.find(type);
    return pool == pools.end() ? 0 : pool->second.size();
}

// Inner slots are alternatives to each other, so their pool sizes are added: pools of 1, 2 and 4
// parts give 7 choices, not 8.
std::uint64_t innerCount(const PortraitPartPools& pools, const Run& run)
{
    std::uint64_t count = 0;
    for (const Slot& slot : run.inner)
        count += poolSize(pools, slot.pool);
    return count;
}

// Outer and inner choices are independent, so their counts multiply: 3 outer parts with 7 inner
// choices give 21. A run without an outer slot or without inner slots counts 1 for that side, so
// an empty Run makes exactly one, empty, combination. Slots that are present but find no parts
// give 0 instead.
std::uint64_t runCount(const PortraitPartPools& pools, const Run& run)
{
    const std::uint64_t outer = run.outer ? poolSize(pools, run.outer->pool) : 1;
    return outer * (run.inner.empty() ? 1 : innerCount(pools, run));
}

[[noreturn]] void outOfRange()
{
    throw std::out_of_range("invalid vector subscript");
}

constexpr Slot same(int type)
{
    return Slot{type, type};
}

Pick pick(int type, std::size_t index)
{
    return Pick{same(type), index};
}

// Builds the lists of one selection in the order character creation has always offered them.
class SelectionBuilder
{
  public:
    explicit SelectionBuilder(PortraitSelection& selection) : selection(selection) {}

    void build()
    {
        // An empty Run is the choice of showing nothing. It is added ahead of the other runs so
        // that it becomes number 0 of its list.
        if (selection.sex == 1)
            add(PortraitSelection::hair, Run{});
        add(PortraitSelection::facialHair, Run{});
        add(PortraitSelection::accessories, Run{});
        buildHair();
        buildPairs(PortraitSelection::facialHair, T::beard, T::mustache);
        buildPairs(PortraitSelection::clothes, T::clothesTop, T::clothesBeneath);
        addEach(PortraitSelection::ears, T::ears);
        addEach(PortraitSelection::face, T::baseFace);
        addEach(PortraitSelection::body, T::baseBody);
        // With no eye backgrounds in the pools these runs count zero and the eyes list stays
        // empty, even when there are eyes.
        for (std::size_t m = 0; m < count(T::eyes); ++m)
            add(PortraitSelection::eyes, Run{{pick(T::eyes, m)}, std::nullopt, {same(T::eyesBackground)}});
        addEach(PortraitSelection::nose, T::nose);
        addEach(PortraitSelection::mouths, T::mouths);
        addEach(PortraitSelection::brows, T::brows);
        addEach(PortraitSelection::accessories, T::accessories);
        addEach(PortraitSelection::background, T::background);
    }

  private:
    std::uint64_t count(int type) const { return poolSize(selection.pools, type); }

    void add(PortraitSelection::List list, Run run)
    {
        selection.lists[list].add(selection.pools, std::move(run));
    }

    void addEach(PortraitSelection::List list, int type) { add(list, Run{{}, std::nullopt, {same(type)}}); }

    // The last fitting part of a type stays in place while the next type is gone through.
    void keepLast(std::vector<Pick>& fixed, int type) const
    {
        // The check keeps count - 1 from wrapping around on an empty pool; the layer is then
        // simply left out of the fixed picks.
        if (count(type) > 0)
            fixed.push_back(pick(type, count(type) - 1));
    }

    // Every second part alone, then every first part alone and with each second part.
    void buildPairs(PortraitSelection::List list, int first, int second)
    {
        // With 2 first parts and 3 second parts the list gains 3 + 2 * (1 + 3) = 11 combinations.
        addEach(list, second);
        for (std::size_t b = 0; b < count(first); ++b) {
            add(list, Run{{pick(first, b)}, std::nullopt, {}});
            add(list, Run{{pick(first, b)}, std::nullopt, {same(second)}});
        }
    }

    void buildHair()
    {
        const auto hair = PortraitSelection::hair;
        addEach(hair, T::hairTopMohawk);
        addEach(hair, T::hairTopFringe);
        for (std::size_t b = 0; b < count(T::hairBaseShort); ++b) {
            const Pick base = pick(T::hairBaseShort, b);
            // With 3 tops and 1 mohawk, 2 fringe and 4 back parts, this run makes 3 * 7 = 21
            // combinations; the next one, with the backs as outer slot, makes 4 * 3 = 12.
            add(hair, Run{{base},
                          same(T::hairTopShort),
                          {same(T::hairTopMohawk), same(T::hairTopFringe), same(T::hairBackShort)}});
            std::vector<Pick> fixed{base};
            keepLast(fixed, T::hairTopShort);
            add(hair, Run{fixed, same(T::hairBackShort), {same(T::hairTopMohawk), same(T::hairTopFringe)}});
        }
        const Slot tied{T::hairTopMohawk, T::hairBackTied};
        for (std::size_t b = 0; b < count(T::hairBaseRandom); ++b) {
            const Pick base = pick(T::hairBaseRandom, b);
            add(hair, Run{{base}, std::nullopt, {}});
            add(hair, Run{{base}, same(T::hairTopLong), {tied, same(T::hairBackLong)}});
            std::vector<Pick> fixed{base};
            keepLast(fixed, T::hairTopLong);
            add(hair, Run{fixed, same(T::hairBackLong), {tied}});
            // The fixed picks pile up: from here they hold the base, the last long top and the
            // last long back, as far as those pools have parts.
            keepLast(fixed, T::hairBackLong);
            add(hair, Run{fixed, std::nullopt, {same(T::hairTopFringe), same(T::hairAdd)}});
        }
    }

    PortraitSelection& selection;
};

} // namespace

void PortraitCombinationList::add(const PortraitPartPools& pools, Run run)
{
    const std::uint64_t count = runCount(pools, run);
    // Leaving out empty runs keeps the ends strictly increasing and guarantees at() an inner count
    // above zero to divide by.
    if (count == 0)
        return;
    ends.push_back(size() + count);
    runs.push_back(std::move(run));
}

PortraitCombination PortraitCombinationList::at(const PortraitPartPools& pools, std::uint64_t n) const
{
    if (n >= size())
        outOfRange();
    // The run that holds n is the first whose end lies above n. With ends 1, 22 and 34, n = 22
    // belongs to the third run, at k = 0.
    const std::size_t index =
        static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), n) - ends.begin());
    const Run& run = runs[index];
    std::uint64_t k = n - (index == 0 ? 0 : ends[index - 1]);

    PortraitCombination combination;
    for (const Pick& fixed : run.fixed)
        combination[fixed.slot.type] = pools.at(fixed.slot.pool).at(fixed.index);
    const std::uint64_t inner = run.inner.empty() ? 1 : innerCount(pools, run);
    // The outer part changes slowest. With 7 inner choices, k = 16 takes outer part 2 and leaves
    // 2; inner pools of 1, 2 and 4 parts then give index 1 of the second pool.
    if (run.outer)
        combination[run.outer->type] = pools.at(run.outer->pool).at(k / inner);
    k %= inner;
    for (const Slot& slot : run.inner) {
        const std::uint64_t available = poolSize(pools, slot.pool);
        if (k < available) {
            combination[slot.type] = pools.at(slot.pool).at(k);
            break;
        }
        k -= available;
    }
    return combination;
}

PortraitSelection buildPortraitSelection(const std::string& race, const std::string& subrace, int sex,
                                         PortraitPartPools fitting)
{
    PortraitSelection selection;
    selection.race = race;
    selection.subrace = subrace;
    selection.sex = sex;
    selection.pools = std::move(fitting);
    // The pools and the sex must be in place by now, since the builder reads both while it counts
    // the runs.
    SelectionBuilder(selection).build();
    return selection;
}
