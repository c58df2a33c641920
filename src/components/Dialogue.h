#pragma once
// The conversations an entity can hold, and the talk the combat and talking rules queue for it.
// Saved by name only: a loaded entity gets its dialogue ids from its definition again.

#include <string>
#include <vector>

#include "components/Component.h"

struct DialogueEntry
{
    // 1: first contact in a fight.
    int kind = 0;
    int value = 0;
    std::string text;

    bool operator==(const DialogueEntry&) const = default;
};

struct Dialogue : Component
{
    bool operator==(const Dialogue&) const = default;

    std::vector<std::string> dialogueIds;
    std::vector<DialogueEntry> pending;
};

template <> struct Kelvane::ComponentTypeId<Dialogue> : ComponentTypeIdOf<ComponentType::Dialogue>
{
};
