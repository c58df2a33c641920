/*
 * Loads a mod's dialogues.json into the shared DialogueDatabase. Each entry is read into a
 * DialogueDefinition and gathered in a local map by id; only after the last entry are the
 * survivors handed to the database. The readers throw DataReadError with the position in the text,
 * and loadDialogues catches it for each entry.
 */
#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/loaders/LoaderHelpers.h"
#include "data/world/DialogueDatabase.h"

using nlohmann::json;

namespace {

// An array of line groups, each an array of texts.
std::vector<std::vector<std::string>> readLineGroups(const json& object, std::string_view key)
{
    // A missing key gives no groups and is no error.
    std::vector<std::vector<std::string>> groups;
    if (!presentMember(object, key))
        return groups;
    const json& array = readArray(object, key);
    for (std::size_t i = 0; i < array.size(); ++i) {
        const json& group = array[i];
        // Serves as the label for errors: the first text of the third group is reported as
        // monologue[2][0].
        const std::string what = fmt::format("{}[{}]", key, i);
        if (!group.is_array())
            throw DataReadError(fmt::format("{}: expected an array, found {}", what, jsonValueText(group)));
        std::vector<std::string>& lines = groups.emplace_back();
        for (std::size_t j = 0; j < group.size(); ++j)
            lines.push_back(jsonText(group[j], fmt::format("{}[{}]", what, j)));
    }
    return groups;
}

// A single bad exchange throws out of here and so rejects the whole dialogue, not just that
// exchange.
std::vector<MultiDialogue> readMultiDialogues(const json& object)
{
    std::vector<MultiDialogue> exchanges;
    if (!presentMember(object, "multidialogue"))
        return exchanges;
    const json& array = readArray(object, "multidialogue");
    for (std::size_t i = 0; i < array.size(); ++i) {
        withContext(fmt::format("multidialogue[{}]", i), [&] {
            std::vector<std::string> lines = readTextList(array[i], "dialogues");
            exchanges.push_back({readId(array[i], "entity"), std::move(lines)});
        });
    }
    return exchanges;
}

// The id, name, trigger and chance are read without a fallback; the level falls back to 0 and the
// entity to an empty id.
DialogueDefinition readDialogue(const json& object)
{
    DialogueDefinition dialogue;
    dialogue.id = readId(object, "id");
    dialogue.name = readText(object, "name");
    dialogue.trigger = readInt(object, "trigger");
    dialogue.chance = readFloat(object, "chance");
    dialogue.monologue = readLineGroups(object, "monologue");
    dialogue.allyDialogue = readLineGroups(object, "ally_dialogue");
    dialogue.playerDialogue = readLineGroups(object, "player_dialogue");
    dialogue.multiDialogues = readMultiDialogues(object);
    dialogue.level = readInt(object, "level", 0);
    dialogue.entity = readId(object, "entity", "");
    return dialogue;
}

} // namespace

void ModLoader::loadDialogues(const std::string& modName, const std::string& folder)
{
    auto log = modLog();
    log->info("*** Loading dialogue data for mod {}.", modName);
    const std::string path = folder + "/dialogues.json";
    if (!Kelvane::fileExists(path)) {
        log->info("Missing dialogues.json file, nothing to load.");
        return;
    }
    if (!readModFile(document, path))
        return;
    log->info("Found {} dialogues to load.", jsonEntryCount(document));
    // Within one file the first dialogue of an id counts; a broken one is skipped alone.
    std::map<std::string, DialogueDefinition> dialogues;
    // Counted up after the catch, so broken entries count too and the [n] in a message matches the
    // position in the file.
    std::size_t index = 0;
    for (const json* entry : documentEntries(document)) {
        try {
            DialogueDefinition dialogue =
                withContext(fmt::format("[{}]", index), [&] { return readDialogue(*entry); });
            // Logged before the next statement moves the dialogue away.
            log->debug("Loaded dialogue [{}] {}.", dialogue.id, dialogue.name);
            dialogues.emplace(dialogue.id, std::move(dialogue));
        } catch (const DataReadError& error) {
            log->error("Unable to load dialogues from file {}. Cause: {}", path, error.what());
        }
        ++index;
    }
    // Goes in order of id, not in file order, with one call per id.
    for (const auto& [id, dialogue] : dialogues)
        DialogueDatabase::instance().setDialogue(dialogue);
    // Counts distinct ids, not entries: of five entries with one broken and two sharing an id,
    // three are reported.
    log->info("Loaded {} dialogues.", dialogues.size());
}
