/*
 * Keeps the one installed pardon, at first a function without effect; an empty one is replaced
 * likewise, since calling it would throw.
 */
#include "data/history/HistoryPardon.h"

#include <utility>

namespace {

HistoryPardon& installedPardon()
{
    static HistoryPardon pardon = [](Manager&, int) {};
    return pardon;
}

} // namespace

void setHistoryPardon(HistoryPardon pardon)
{
    installedPardon() = pardon ? std::move(pardon) : HistoryPardon([](Manager&, int) {});
}

const HistoryPardon& historyPardon()
{
    return installedPardon();
}
