#pragma once
// An object that yields products over time, and the delays its actions are under.

#include <map>
#include <string>

#include "components/Component.h"

struct ProducerDelayDay
{
    int day = 0;
    int year = 0;

    bool operator==(const ProducerDelayDay&) const = default;
};

struct Producer : Component
{
    std::string serialize() const override;
    // Adds progress and delay minutes not yet held; replaces the delay days.
    void deserialize(std::string_view text) override;
    bool operator==(const Producer&) const = default;

    // Production time of one product.
    float time = 0.0f;
    float delayOnUse = 0.0f;
    // By product name.
    std::map<std::string, float> progress;
    // By action: the minute of the day until which the action is delayed.
    std::map<std::string, float> delayMinutes;
    // By action: the day and year of that delay.
    std::map<std::string, ProducerDelayDay> delayDays;
};

template <> struct Kelvane::ComponentTypeId<Producer> : ComponentTypeIdOf<ComponentType::Producer>
{
};
