#pragma once
// A person's life data: birth date, whether they have died, and values the world simulation keeps.

#include <string>

#include "components/Component.h"

struct Persona : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Persona&) const = default;

    int birthYear = 0;
    // Day of the birth year; 1 to 99 when made by the entity factory.
    int birthDay = 0;
    // The settlement the person belongs to; -1 none.
    int value1 = 0;
    bool dead = false;
    // The death record the world's death bookkeeping keeps: year, day (value2, value3), the killer's
    // entity (value5; 0 none), the damage type of the last blow (value6; 8 none) and the cause, a
    // "death_causes" text id (value7; -1 none).
    int value2 = 0;
    int value3 = 0;
    // The year the person last gave birth.
    int value4 = 0;
    int value5 = 0;
    int value6 = 8;
    int value7 = -1;
    // Occupation id; not saved.
    std::string occupation = "???";
};

template <> struct Kelvane::ComponentTypeId<Persona> : ComponentTypeIdOf<ComponentType::Persona>
{
};
