#pragma once
// Helpers the character, dialogue, event, conversation and building loaders share.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/audio/SoundEffect.h"

class ModLoader;

// The member when the object holds it and it is not null: the test of an optional key.
const nlohmann::json* presentMember(const nlohmann::json& object, std::string_view key);

// The elements of an array, or the values of an object in key order; any other value but null is one
// entry of its own (which then fails to read as an entry).
std::vector<const nlohmann::json*> documentEntries(const nlohmann::json& document);

// The entry's "id" for an error line: a text as it is, anything else as a short JSON text, "" without.
std::string entryIdText(const nlohmann::json& entry);

// The "name" text of a staged entity definition for log lines; "" when it is not staged or has none.
// Looks only: nothing is added to the staged table.
std::string stagedEntityName(const std::map<std::string, nlohmann::json>& staged, const std::string& id);

// A sound file named by mod data, read from inside the mod folder. Our own older data names sounds
// from the program's folder ("data/mods/<mod>/..."); that prefix is taken as the mod folder itself.
// Nothing, with an error naming the file and `owner`, when the name leaves the mod folder or the sound
// cannot be read.
std::optional<Kelvane::SoundEffect> loadDefinitionSound(ModLoader& loader, const std::string& folder,
                                                        const std::string& soundName,
                                                        const std::string& filePath, std::string_view owner);
// The sounds of a file's definitions decoded side by side before loadDefinitionSound takes each;
// whatever cannot be read here is left for it to refuse.
void preloadDefinitionSounds(ModLoader& loader, const std::string& folder,
                             const std::vector<std::string>& soundNames);
// The name inside the mod folder that a sound name of mod data stands for.
std::string modRelativeSoundName(const std::string& folder, const std::string& soundName);

// The member when present and not null; it must then be an object, else DataReadError names `key`.
const nlohmann::json* optionalObject(const nlohmann::json& object, std::string_view key);
