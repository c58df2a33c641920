#pragma once
// Empties everything that belongs to one world, so that another can be made or loaded in the same run.
// What the mods define stays, except the building and world event data, which the next mod load puts
// back. Each piece of world state is one holder with its clearing, run in list order; a new registry
// of the world joins the list with one line. Main thread only.

#include <functional>
#include <string>
#include <vector>

struct WorldStateHolder
{
    std::string name;
    std::function<void()> clear;
};

// In the order the reset runs them.
const std::vector<WorldStateHolder>& worldStateHolders();

// Holds the world-task gate's exclusive side throughout: it waits for every running world task, and
// none starts until the reset is done. A reset asked for while the entity systems run rebuilds the
// entity registry once their pass is over.
void resetWorldState();
