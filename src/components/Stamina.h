#pragma once
// Stamina spent by actions and the fatigue that builds up until the creature rests.

#include "components/Component.h"

struct Stamina : Component
{
    Stamina() = default;
    Stamina(float maxStamina, float maxFatigue, float regeneration);

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Stamina&) const = default;

    float stamina = 0.0f;
    float maxStamina = 100.0f;
    float fatigue = 0.0f;
    float maxFatigue = 100.0f;
    // Copy of stamina made when read from text.
    float previousStamina = 0.0f;
    float regeneration = 0.0f;
    // World-clock minute the 10-minute recovery steps count from; 0 when not started. Not saved.
    float lastRegeneration = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<Stamina> : ComponentTypeIdOf<ComponentType::Stamina>
{
};
