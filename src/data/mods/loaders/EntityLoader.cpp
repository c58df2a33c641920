/*
 * Loads entity definitions from a mod's files and saves edited ones back. Loading goes through the
 * files one by one and stages each definition by its id, with the mod and path it came from.
 * Saving works out a file name, makes sure that the file does not belong to something else, writes
 * it, removes the file it replaces, and only then updates the same staged tables. The recorded
 * origin ties the two together, since it tells a later save which file the definition lives in.
 */
#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/OutsideJson.h"
#include "Kelvane/util/TextUtils.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/json/JsonRead.h"
#include "data/mods/EntityIdMigration.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/StagedUndo.h"

using nlohmann::json;

namespace {

// Takes its argument by value because toFileName changes the text in place.
std::string safeFileName(std::string name)
{
    Kelvane::toFileName(name);
    return name;
}

// Accepts ASCII digits alone: "12" passes, while "-1", "1.5" and empty text don't. saveEntities
// uses it to tell ids whose files carry the number in front.
bool isDecimalNumber(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string entityFolder(const std::string& mod)
{
    return fmt::format("data/mods/{}/entities", mod);
}

// The id written in the file at `path`, or nothing when there is no such file or it has none.
std::optional<std::string> idInFile(const std::string& path)
{
    std::string text;
    const std::filesystem::path file(path);
    // Nothing is also returned for a file that is there but can't be read within the size limit,
    // so a caller that has to tell this from a missing file must check for the file itself, as
    // saveEntities does.
    if (!Kelvane::readConfinedFile(file.parent_path().string(), file.filename().string(), text,
                                   Kelvane::largestOutsideJson))
        return std::nullopt;
    json document;
    Kelvane::parseBoundedJson(text, document);
    const json* id = findMember(document, "id");
    if (!id)
        return std::nullopt;
    return id->is_string() ? id->get<std::string>() : jsonValueText(*id);
}

} // namespace

// Each file holds one entity. A failure is logged and the loop goes on with the next file.
void ModLoader::loadEntities(const std::string& modName, const std::string& folder)
{
    auto log = modLog();
    log->info("*** Loading entities from mod {}.", modName);
    const std::string directory = folder + "/entities";
    if (!Kelvane::fileExists(directory)) {
        log->info("Missing entities directory, nothing to load.");
        return;
    }
    const std::vector<std::string> files = listModFolder(directory);
    log->info("Found {} entities to load.", files.size());
    AssetRegistry& registry = assetRegistry();
    for (const std::string& path : files) {
        log->info("--- Loading entity from {}.", path);
        std::optional<ParsedModFile> file = parseModFile(path);
        if (!file)
            continue;
        json& definition = file->document;
        try {
            // When ids in the definition were changed, the file on disk is rewritten too, before
            // the entity is staged.
            if (migrateEntityIds(definition))
                writeBackModFile(*file, tabIndentedJson(definition));
            const std::string id = readText(definition, "id");
            // Both flags have to be read before the definition is moved into the staged table
            // below, after which it can't be asked any more.
            const bool item = definition.contains("item");
            const bool glyph = definition.contains("glyph");
            stageEntry(stagedEntities, id, std::move(definition));
            stageEntry(stagedEntityOrigins, id, DefinitionOrigin{modName, path});
            if (item) {
                log->debug("Assign item tilesheet to entity {}.", id);
                registry.storeSheetCopy(registry.itemTileSheets, DefinitionSheet::items, id);
            }
            if (glyph) {
                log->debug("Assign glyph tilesheet to entity {}.", id);
                registry.storeSheetCopy(registry.glyphTileSheets, DefinitionSheet::glyphs, id);
            }
        } catch (const std::exception& error) {
            log->error("Unable to load entity from file {}. Cause: {}", path, error.what());
        }
    }
}

// An empty `id` means a new entity; on success `id` receives the id that was saved, on failure it
// is left alone. `failure` and `pathOut` may be null. `pathOut` is filled as soon as the path is
// known, so it can be set even when the save then fails.
bool ModLoader::saveEntities(std::string& id, json definition, std::string* failure, std::string* pathOut)
{
    const auto fail = [&](std::string reason) {
        if (failure)
            *failure = std::move(reason);
        return false;
    };
    const json* name = findMember(definition, "name");
    if (!name || !name->is_string() || name->get<std::string>().empty())
        return fail("the name is empty");
    auto log = modLog();
    const std::string safe = safeFileName(name->get<std::string>());
    if (safe.empty() || !isValidModName(currentMod)) {
        log->error("Unable to save entity \"{}\" into mod \"{}\": neither may be empty or only punctuation.",
                   name->get<std::string>(), currentMod);
        return fail(safe.empty() ? "the name holds no letter or digit" : "no mod is open for editing");
    }
    const bool isNew = id.empty();
    // A new id joins the mod and the file-safe name: mod "m" and "wolf" give "m_wolf". An existing
    // id is kept even when the name changes, so references to it still hold.
    const std::string newId = isNew ? currentMod + "_" + safe : id;
    // `name` still points into the definition after this, because adding a member to a JSON object
    // does not move the others.
    definition["id"] = newId;

    const std::string folder = entityFolder(currentMod);
    const std::string modRoot = fmt::format("data/mods/{}", currentMod);
    std::string path = fmt::format("{}/{}.json", folder, safe);
    std::string oldPath;
    if (!isNew) {
        const auto& known = EntityDatabase::instance().definitions();
        auto found = known.find(newId);
        const json* oldName = found != known.end() ? findMember(found->second, "name") : nullptr;
        const std::string oldSafe =
            oldName && oldName->is_string() ? safeFileName(oldName->get<std::string>()) : "";
        // Entities with a numeric id keep the number in the file name: id "12" and "wolf" give
        // 12_wolf.json, any other id just wolf.json.
        if (isDecimalNumber(newId)) {
            path = fmt::format("{}/{}_{}.json", folder, newId, safe);
            if (!oldSafe.empty())
                oldPath = fmt::format("{}/{}_{}.json", folder, newId, oldSafe);
        } else if (oldName && *oldName != *name && !oldSafe.empty()) {
            oldPath = fmt::format("{}/{}.json", folder, oldSafe);
        }
        // A file named by hand ("wolf.json" for the Grey Wolf) is the one the definition came from: left
        // beside the new one, it would load after it and bring the old definition back.
        const std::optional<DefinitionOrigin> origin = EntityDatabase::instance().originOf(newId);
        // The recorded file takes precedence over the old path worked out from the name, but only
        // if it lies directly in this mod's entities folder. Both folders are normalised first, so
        // two spellings of one path compare equal. A definition that came from another mod keeps
        // its file there.
        if (origin && origin->mod == currentMod &&
            std::filesystem::path(origin->file).parent_path().lexically_normal() ==
                std::filesystem::path(folder).lexically_normal())
            oldPath = origin->file;
    }
    if (pathOut)
        *pathOut = path;
    // The mods folder is the game's own; below it nothing is followed through a link.
    std::error_code ignored;
    std::filesystem::create_directories("data/mods", ignored);
    Kelvane::ConfinedResult made = Kelvane::makeConfinedFolder("data/mods", currentMod);
    // Tried only when the mod folder was made, so `made` holds the first failure and its reason.
    if (made)
        made = Kelvane::makeConfinedFolder(modRoot, "entities");
    if (!made) {
        log->error("Unable to save entity {} into mod {}. Cause: {}", newId, currentMod, made.reason);
        return fail(made.reason);
    }
    // Names that differ only in punctuation or spaces share a file name: never overwrite another
    // definition's file.
    const std::optional<std::string> owner = idInFile(path);
    // An entity's own file passes this check. A new entity whose name gives the id already in the
    // file passes too, and is stopped by the next check.
    if (owner && *owner != newId) {
        log->error("Unable to save entity {}: the file {} holds entity {}.", newId, path, *owner);
        return fail(fmt::format("the file already holds entity {}", *owner));
    }
    // A file that cannot be read, or one the loader skipped, is a modder's work too: a new entity
    // is never written over it.
    if (Kelvane::fileExists(path) && (!owner || isNew)) {
        log->error("Unable to save entity {}: the file {} is there already and was not loaded.", newId, path);
        return fail("a file of that name is there already and the game could not load it, so it is left as it is");
    }
    // Written before the old file goes, so a failed write loses nothing; never through a link.
    const auto insideMod = [&](const std::string& full) { return full.substr(modRoot.size() + 1); };
    if (std::string reason; !writeIntoModFolder(modRoot, insideMod(path), tabIndentedJson(definition), &reason))
        return fail(reason);
    // The old file goes only if it is a different path and still holds this very id. One that is
    // missing or has since been given to another entity is left alone. A failed removal is logged,
    // but the save still counts as done.
    if (!oldPath.empty() && oldPath != path && idInFile(oldPath) == std::optional<std::string>(newId))
        if (Kelvane::ConfinedResult removed = Kelvane::removeConfinedFile(modRoot, insideMod(oldPath)); !removed)
            log->error("Unable to remove the old file of entity {}. Cause: {}", newId, removed.reason);
    // Memory changes only from here on, after the write has succeeded, so every earlier return
    // leaves the caller's id and the staged tables as they were. The new origin lets the next save
    // find this file, even after a rename.
    id = newId;
    EntityDatabase::instance().setOrigin(newId, DefinitionOrigin{currentMod, path});
    stagedEntities.insert_or_assign(newId, std::move(definition));
    stagedEntityOrigins.insert_or_assign(newId, DefinitionOrigin{currentMod, path});
    return true;
}
