/*
 * Turns a procedural map setting into JSON text and keeps that text as a file in a mod's folder.
 * The writer and the check for outside changes build on the same text, so they agree on what an
 * unchanged file holds. The record's sourceMod and sourceFile tie it to its file: a successful
 * write sets them, and later calls use them to tell the record's own file from another of the same
 * name and to find the old file after a renaming.
 */
#include "editors/procedural/ProceduralSettingsFile.h"

#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/util/TextUtils.h"
#include "data/json/JsonRead.h"
#include "data/world/ProceduralMapSettings.h"

namespace {

// A settings file is a few kilobytes; anything far larger is not one of ours.
constexpr std::size_t kSettingsFileBytes = 1 << 20;

nlohmann::json settingsPair(const std::pair<int, int>& pair)
{
    return nlohmann::json::array({pair.first, pair.second});
}

// The "id" of the settings file `name` in `folder`; nothing when it is missing or not such a file.
std::optional<int> idInSettingsFile(const std::string& folder, const std::string& name)
{
    std::string text;
    if (!Kelvane::readConfinedFile(folder, name, text, kSettingsFileBytes))
        return std::nullopt;
    // With exceptions off, text that does not parse gives a discarded value, which is no object,
    // so a file cut short ends as "no id" instead of throwing.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    const auto id = document.find("id");
    if (id == document.end() || !id->is_number_integer())
        return std::nullopt;
    return id->get<int>();
}

} // namespace

std::string cutSettingsName(const std::string& text)
{
    std::size_t characters = 0;
    // Only bytes that start a UTF-8 character are counted, and the cut falls just before the 49th
    // of them. A name of 60 two-byte characters is cut at byte 96, which keeps 48 whole
    // characters.
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A byte that does not continue a character starts the next one.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && ++characters > kSettingsNameLimit)
            return text.substr(0, at);
    }
    return text;
}

std::string settingsFileStem(int id, const std::string& name)
{
    // toFileName changes its argument in place, hence the copy. Id 12 with "mine" left of the name
    // gives "12_mine".
    std::string part = name;
    Kelvane::toFileName(part);
    if (part.empty())
        return {};
    return fmt::format("{}_{}", id, part);
}

std::string settingsText(const ProceduralMapSettings& settings)
{
    nlohmann::json document = nlohmann::json::object();
    document["background"] = settings.background;
    document["biome"] = settings.biome;
    document["bridge"] = settings.bridge;
    nlohmann::json entities = nlohmann::json::array();
    // The entities keep their order, and JSON arrays compare in order, so the same entities
    // rearranged on disk count as a change.
    for (const MapEntityDensity& entity : settings.entities)
        entities.push_back({{"density", entity.density}, {"index", entity.index}});
    document["entities"] = std::move(entities);
    document["hill_amount"] = settingsPair(settings.hill_amount);
    document["hill_size"] = settingsPair(settings.hill_size);
    document["hill_slope_down"] = settings.hill_slope_down;
    document["hill_slope_up"] = settings.hill_slope_up;
    document["hill_wall"] = settings.hill_wall;
    document["id"] = settings.id;
    document["name"] = settings.name;
    document["river"] = settings.river;
    document["road"] = settings.road;
    document["slope_amount"] = settingsPair(settings.slope_amount);
    document["underground_background"] = settings.underground_background;
    document["underground_wall"] = settings.underground_wall;
    // Bytes that are not valid UTF-8 are replaced in the output; the default handler would throw
    // on them.
    return document.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> settingsChangedOutside(const std::string& modsFolder, const std::string& modName,
                                                  const ProceduralMapSettings& known)
{
    if (known.sourceMod != modName || known.sourceFile.empty())
        return std::nullopt;
    std::string text;
    if (!Kelvane::readConfinedFile(modsFolder + "/" + modName + "/procedural_maps", known.sourceFile, text,
                                   kSettingsFileBytes))
        return std::nullopt;
    // Compared as JSON values: spacing and key order are no change. A file holding another record is not
    // this one's any more, and the writer leaves it alone.
    const nlohmann::json onDisk = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json* id = onDisk.is_object() ? findMember(onDisk, "id") : nullptr;
    // Only a different id ends the check here. Text that does not parse, or an object without an
    // id, goes on to the comparison, differs from the record and is returned as changed.
    if (id && *id != known.id)
        return std::nullopt;
    // The known record goes through text and back, so it is altered just as it was when written,
    // replaced bytes included.
    if (onDisk == nlohmann::json::parse(settingsText(known), nullptr, false))
        return std::nullopt;
    return text;
}

SettingsWrite writeSettingsFile(const std::string& modsFolder, const std::string& modName,
                                ProceduralMapSettings& settings)
{
    const std::string stem = settingsFileStem(settings.id, settings.name);
    if (settings.id <= 0 || stem.empty())
        return {false, fmt::format("\"{}\" cannot name a settings file", settings.name)};
    const std::string folderName = modName + "/procedural_maps";
    if (Kelvane::ConfinedResult made = Kelvane::makeConfinedFolder(modsFolder, folderName); !made)
        return {false, made.reason};
    const std::string folder = modsFolder + "/" + folderName;
    const std::string name = stem + ".json";
    // No id here means that the file is missing or unreadable as a setting; the existence check
    // below tells those two apart.
    if (std::optional<int> owner = idInSettingsFile(folder, name); owner && *owner != settings.id)
        return {false, fmt::format("{}/{} holds the map setting {}", folder, name, *owner)};
    // A file of that name that is not this record's own (cut short, or one the loader skipped) is a modder's work.
    const bool own = settings.sourceMod == modName && settings.sourceFile == name;
    if (!own && Kelvane::fileExists(folder + "/" + name))
        return {false, fmt::format("{}/{} is there already and the game could not load it, so it is left as it is",
                                   folder, name)};
    if (Kelvane::ConfinedResult wrote = Kelvane::writeConfinedFile(folder, name, settingsText(settings)); !wrote)
        return {false, wrote.reason};
    // After a renaming from "mine" to "cave", record 12 is in 12_cave.json by now, and
    // 12_mine.json goes only if it still holds id 12.
    if (settings.sourceMod == modName && !settings.sourceFile.empty() && settings.sourceFile != name) {
        if (std::optional<int> owner = idInSettingsFile(folder, settings.sourceFile); owner && *owner == settings.id)
            Kelvane::removeConfinedFile(folder, settings.sourceFile);
    }
    // Set last, because the steps above need the old values to find the previous file, and a
    // refused write must leave the record tied to it.
    settings.sourceMod = modName;
    settings.sourceFile = name;
    return {true, {}};
}
