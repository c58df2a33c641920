#pragma once
// The artifact data the mods supply: tier weights ("rarity_roll"), prefix and suffix entries by tier
// ("prefixes", "suffixes") and named artifacts ("artifacts"). The mod loader hands it over once all
// mods are read and empties it when it clears the registries.

#include <nlohmann/json.hpp>

class ArtifactData
{
  public:
    static ArtifactData& instance();

    bool started = false;
    // Null, or an empty object or array, turns artifact generation off.
    nlohmann::json data;

  private:
    ArtifactData() = default;
};
