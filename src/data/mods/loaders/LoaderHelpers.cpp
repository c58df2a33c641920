/*
 * Looks up optional JSON members, makes short texts for log lines and turns the sound names of mod
 * data into loaded sounds. The JSON pointers handed out point into the caller's document, so it
 * must outlive them and stay unchanged while they are used. Preloading and loading both pass a
 * name through modRelativeSoundName, so the two resolve it alike.
 */
#include "data/mods/loaders/LoaderHelpers.h"

#include <filesystem>

#include <fmt/format.h>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/io/SafePath.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"

using nlohmann::json;

const json* presentMember(const json& object, std::string_view key)
{
    const json* member = findMember(object, key);
    return member && !member->is_null() ? member : nullptr;
}

std::vector<const json*> documentEntries(const json& document)
{
    std::vector<const json*> entries;
    if (document.is_array() || document.is_object()) {
        for (const json& entry : document)
            entries.push_back(&entry);
    } else if (!document.is_null()) {
        entries.push_back(&document);
    }
    return entries;
}

std::string entryIdText(const json& entry)
{
    const json* id = findMember(entry, "id");
    if (!id)
        return {};
    return id->is_string() ? id->get<std::string>() : jsonValueText(*id);
}

std::string stagedEntityName(const std::map<std::string, json>& staged, const std::string& id)
{
    auto found = staged.find(id);
    if (found == staged.end())
        return {};
    const json* name = findMember(found->second, "name");
    return name && name->is_string() ? name->get<std::string>() : std::string();
}

std::string modRelativeSoundName(const std::string& folder, const std::string& soundName)
{
    std::filesystem::path modFolder = std::filesystem::path(folder).lexically_normal();
    // A folder written with a trailing slash, like "mods/core_2/", has an empty last part after
    // normalising; its parent path is "mods/core_2", whose last part is the mod's name.
    if (modFolder.filename().empty())
        modFolder = modFolder.parent_path();
    // For a mod folder named core_2, "data/mods/core_2/sounds/a.ogg" becomes "sounds/a.ogg". A
    // name starting with another mod's folder does not match and is returned as it is.
    const std::string legacyPrefix = "data/mods/" + modFolder.filename().string() + "/";
    if (soundName.starts_with(legacyPrefix))
        return soundName.substr(legacyPrefix.size());
    return soundName;
}

std::optional<Kelvane::SoundEffect> loadDefinitionSound(ModLoader& loader, const std::string& folder,
                                                        const std::string& soundName,
                                                        const std::string& filePath, std::string_view owner)
{
    // Every standard exception ends here, so a bad sound costs its owner only the sound and the
    // calling loader goes on. The log shows the name as the mod wrote it, not the shortened one.
    try {
        return AssetRegistry::loadModSound(folder, modRelativeSoundName(folder, soundName),
                                           loader.audioEngine(), isCoreModFolder(folder));
    } catch (const std::exception& error) {
        modLog()->error("Unable to load the sound {} of {} from file {}. Cause: {}", soundName, owner,
                        filePath, error.what());
        return std::nullopt;
    }
}

void preloadDefinitionSounds(ModLoader& loader, const std::string& folder,
                             const std::vector<std::string>& soundNames)
{
    std::vector<std::string> paths;
    // A name that confinedPath gives no path for is left out without a log line; the later load
    // reports it once.
    for (const std::string& soundName : soundNames)
        if (auto path = Kelvane::confinedPath(folder, modRelativeSoundName(folder, soundName)))
            paths.push_back(*path);
    loader.audioEngine().preloadSoundEffects(paths);
}

const json* optionalObject(const json& object, std::string_view key)
{
    // A null member comes back as nullptr without an error, since presentMember already filters
    // it; a value such as 5 throws.
    const json* member = presentMember(object, key);
    if (member && !member->is_object())
        throw DataReadError(fmt::format("{}: expected an object, found {}", key, jsonValueText(*member)));
    return member;
}
