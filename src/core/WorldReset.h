#pragma once
// Empties everything that belongs to one world, so that another can be made or loaded in the same run.
// What the mods define stays, except the building and world event data, which the next mod load puts
// back. Each piece of world state is one holder with its clearing, run in list order; a new registry
// of the world joins the list with one line. A holder kept in a world-level save file names the file,
// gives its one-line text and reads that line back. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct WorldStateHolder
{
    std::string name;
    std::function<void()> clear;
    // Empty for state no world-level file keeps.
    std::string file = {};
    std::function<std::string()> write = {};
    // A line that does not read throws and leaves the holder as it was.
    std::function<void(std::string_view)> read = {};
};

// In the order the reset runs them.
const std::vector<WorldStateHolder>& worldStateHolders();

// The holder kept in `file`; std::logic_error when none is.
const WorldStateHolder& worldFileHolder(std::string_view file);

// Holds the world-task gate's exclusive side throughout: it waits for every running world task, and
// none starts until the reset is done. A reset asked for while the entity systems run rebuilds the
// entity registry once their pass is over.
void resetWorldState();
