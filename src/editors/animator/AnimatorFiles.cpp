/*
 * Finds a definition by the id inside its file and saves an edited one into the current mod. Both
 * directions read files through readDefinitionDocument and compare ids as text through
 * idOfDocument. saveDefinitionFile settles the name, mod, id, content and target file before it
 * creates a folder or writes. It then writes the new file, removes the old one if the name
 * changed, and points `found` at the result. The caller must pass the same `found` to the next
 * save, since it remembers which outside change was already reported.
 */
#include "editors/animator/AnimatorFiles.h"

#include <filesystem>

#include <fmt/format.h>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/OutsideJson.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/util/TextUtils.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"

using nlohmann::json;

namespace {

constexpr const char* animatorModsFolder = "data/mods";

// An id that is not a string is turned into text, so it can be compared with the string ids used
// elsewhere. A document without an id gives nothing, which differs from an empty id.
std::optional<std::string> idOfDocument(const json& document)
{
    const json* id = findMember(document, "id");
    if (!id)
        return std::nullopt;
    return id->is_string() ? id->get<std::string>() : jsonValueText(*id);
}

// `document` starts as null, so text that leaves no JSON object behind counts as no definition,
// just like a file that cannot be read.
std::optional<json> readDefinitionDocument(const std::string& folder, const std::string& name)
{
    std::string text;
    if (!Kelvane::readConfinedFile(folder, name, text, Kelvane::largestOutsideJson))
        return std::nullopt;
    json document;
    Kelvane::parseBoundedJson(text, document);
    if (!document.is_object())
        return std::nullopt;
    return document;
}

// The id held by the file `name` of the folder, or nothing.
std::optional<std::string> definitionIdInFile(const std::string& folder, const std::string& name)
{
    std::optional<json> document = readDefinitionDocument(folder, name);
    return document ? idOfDocument(*document) : std::nullopt;
}

// The loop does not stop at a match: each later one replaces the earlier, so the last file listed
// wins. A folder that cannot be listed gives nothing, and the search moves on to the next mod.
std::optional<FoundDefinition> findInMod(const std::string& mod, const std::string& folder, const std::string& id)
{
    const std::string modRoot = fmt::format("{}/{}", animatorModsFolder, mod);
    std::vector<Kelvane::ConfinedEntry> entries;
    if (!Kelvane::listConfinedFolder(modRoot, folder, entries))
        return std::nullopt;
    std::optional<FoundDefinition> found;
    const std::string directory = fmt::format("{}/{}", modRoot, folder);
    for (const Kelvane::ConfinedEntry& entry : entries) {
        if (entry.kind != Kelvane::ConfinedEntry::Kind::File || !entry.name.ends_with(".json"))
            continue;
        std::optional<json> document = readDefinitionDocument(directory, entry.name);
        if (document && idOfDocument(*document) == std::optional<std::string>(id))
            found = FoundDefinition{mod, fmt::format("{}/{}", directory, entry.name), std::move(*document), {}};
    }
    return found;
}

} // namespace

std::string definitionFileName(const std::string& name)
{
    std::string text = name;
    Kelvane::toFileName(text);
    return text;
}

std::optional<FoundDefinition> findDefinitionFile(const std::string& folder, const std::string& id,
                                                  const std::string& currentMod)
{
    if (id.empty() || !isValidModName(currentMod))
        return std::nullopt;
    // The current mod comes first, so its own copy hides one of the same id in a required mod.
    if (auto found = findInMod(currentMod, folder, id))
        return found;
    const json modJson = ModLoader::instance().readModJson(currentMod);
    const json* required = findMember(modJson, "mods_required");
    if (!required || !required->is_array())
        return std::nullopt;
    // With "mods_required" holding ["a", "b"], b is searched before a. Only this list is read; the
    // requirements of a and b are not followed.
    for (auto it = required->rbegin(); it != required->rend(); ++it) {
        if (!it->is_string() || !isValidModName(it->get<std::string>())) {
            Kelvane::getLogger("errors.log")->warn("The required mod {} of mod {} is not a folder name; it is not searched.",
                                                   it->dump(), currentMod);
            continue;
        }
        if (auto found = findInMod(it->get<std::string>(), folder, id))
            return found;
    }
    return std::nullopt;
}

// `document` is taken by value, so the id set below does not reach the caller's copy. Until the
// write has succeeded, `found` changes only in its `changeSeen`.
DefinitionSaveOutcome saveDefinitionFile(const std::string& folder, json document, const std::string& openedId,
                                         std::optional<FoundDefinition>& found, const DefinitionExists& exists,
                                         const DefinitionCheck& check)
{
    auto log = Kelvane::getLogger("errors.log");
    // The outcome carries `openedId` back, so a new definition that is refused still has an empty
    // id and stays new.
    const auto refuse = [&](int message, std::vector<std::string> arguments, const std::string& reason) {
        // A refusal is the maker doing its job; only a failed write is an error of the game's.
        const auto level = message == AnimatorText::WriteFailed ? spdlog::level::err : spdlog::level::warn;
        log->log(level, "The {} definition {} is not saved: {}", folder, openedId.empty() ? "being created" : openedId,
                 reason);
        DefinitionSaveOutcome outcome;
        outcome.message = message;
        outcome.arguments = std::move(arguments);
        outcome.id = openedId;
        return outcome;
    };
    const json* name = findMember(document, "name");
    // A name that is missing or not a string counts as empty and is refused just below.
    const std::string fileName = definitionFileName(name && name->is_string() ? name->get<std::string>() : "");
    if (!Kelvane::holdsLetterOrDigit(fileName))
        return refuse(AnimatorText::NeedsName, {}, "the name holds no letter or digit");
    const std::string& mod = ModLoader::instance().currentMod;
    if (!isValidModName(mod))
        return refuse(AnimatorText::NoMod, {}, "no mod is open for editing");
    if (!isEditableMod(mod))
        return refuse(AnimatorText::CoreLocked, {}, "the core mod is changed only while debugging is on");

    // Only a new definition gets its id from its name: in a mod "forest", the file name
    // "Fire_Ball" gives "forest_Fire_Ball". Renaming an opened one changes its file but not its
    // id, so references to it keep working.
    const bool isNew = openedId.empty();
    const std::string id = isNew ? mod + "_" + fileName : openedId;
    if (isNew && exists(id))
        return refuse(AnimatorText::IdTaken, {id}, fmt::format("the id {} exists already", id));
    // An id of another type (a number) that says the same is left as the file has it.
    if (idOfDocument(document) != std::optional<std::string>(id))
        document["id"] = id;
    // Runs after the id is set, because a check may read it, as animationRefusal does.
    if (std::string refusal = check(document); !refusal.empty())
        return refuse(AnimatorText::Refused, {refusal}, refusal);

    const std::string modRoot = fmt::format("{}/{}", animatorModsFolder, mod);
    const std::string directory = fmt::format("{}/{}", modRoot, folder);
    const std::string file = fileName + ".json";
    const std::string path = fmt::format("{}/{}", directory, file);
    // Names that differ only in punctuation or spaces share a file: never write over another's.
    const std::optional<std::string> owner = definitionIdInFile(directory, file);
    if (owner && *owner != id)
        return refuse(AnimatorText::FileTaken, {path}, fmt::format("the file {} holds {}", path, *owner));
    // A file the game did not load (cut short, without an id, or skipped) is a modder's work too.
    if ((!owner || isNew) && Kelvane::fileExists(path))
        return refuse(AnimatorText::WriteFailed,
                      {path, "a file of that name is there already and the game could not load it, so it is left as it is"},
                      "a file of that name is there already and was not loaded");

    // Applies only to a file of the current mod; one found in a required mod is not written to.
    // The parsed documents are compared, so a change of spacing alone does not count. A real
    // change is refused once and its text kept in `changeSeen`. The next save passes if the file
    // still holds that text, but another change in between is refused again.
    if (found && found->mod == mod) {
        const std::filesystem::path opened(found->path);
        std::string text;
        if (Kelvane::readConfinedFile(opened.parent_path().string(), opened.filename().string(), text,
                                      Kelvane::largestOutsideJson)) {
            json onDisk;
            const bool same = Kelvane::parseBoundedJson(text, onDisk).parsed && onDisk == found->document;
            if (!same && text != found->changeSeen) {
                found->changeSeen = text;
                return refuse(AnimatorText::ChangedOutside, {found->path},
                              fmt::format("{} was changed outside the animator", found->path));
            }
        }
    }

    // This error is dropped because the result of the calls after it is checked. The mod's folder
    // has to exist before the definition folder is made inside it.
    std::error_code ignored;
    std::filesystem::create_directories(animatorModsFolder, ignored);
    Kelvane::ConfinedResult made = Kelvane::makeConfinedFolder(animatorModsFolder, mod);
    if (made)
        made = Kelvane::makeConfinedFolder(modRoot, folder);
    if (!made)
        return refuse(AnimatorText::WriteFailed, {path, made.reason}, made.reason);
    if (std::string reason; !writeIntoModFolder(modRoot, folder + "/" + file, tabIndentedJson(document), &reason))
        return refuse(AnimatorText::WriteFailed, {path, reason}, reason);

    // Only now that the new file is in place does the old one go, and only while it is this id's.
    if (found && found->mod == mod && found->path != path) {
        // `directory` also fits the old file, since it lies in the same mod and folder. Its id is
        // read from disk again, because the file may have been given to another definition
        // meanwhile. If removal fails, it is logged and the save still counts as done.
        const std::string oldName = std::filesystem::path(found->path).filename().string();
        if (definitionIdInFile(directory, oldName) == std::optional<std::string>(id))
            if (Kelvane::ConfinedResult removed = Kelvane::removeConfinedFile(directory, oldName); !removed)
                log->error("Unable to remove the old file of {} {}. Cause: {}", folder, id, removed.reason);
    }
    // The written document becomes the base for the next comparison, with no outside change noted
    // yet.
    found = FoundDefinition{mod, path, document, {}};
    DefinitionSaveOutcome outcome;
    outcome.saved = true;
    outcome.message = AnimatorText::Saved;
    outcome.arguments = {path};
    outcome.id = id;
    return outcome;
}
