#include "data/mods/StagedUndo.h"

StagedUndo::StagedUndo() : outer(current())
{
    current() = this;
}

StagedUndo::~StagedUndo()
{
    current() = outer;
}

void StagedUndo::undo()
{
    // Newest first; each key was noted once, so the order only matters for the tables' own work.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        (*step)();
    steps.clear();
    touched.clear();
}

StagedUndo*& StagedUndo::current()
{
    static StagedUndo* noting = nullptr;
    return noting;
}
