/*
 * Holds one process-wide map of dialogue definitions, created on first use. Lookups hand out
 * references into the map.
 */
#include "data/world/DialogueDatabase.h"

DialogueDatabase& DialogueDatabase::instance()
{
    static DialogueDatabase database;
    return database;
}

void DialogueDatabase::clear()
{
    dialogues.clear();
}

void DialogueDatabase::setDialogue(const DialogueDefinition& dialogue)
{
    dialogues[dialogue.id] = dialogue;
}

const DialogueDefinition& DialogueDatabase::getDialogue(const std::string& id) const
{
    auto found = dialogues.find(id);
    // The reference lasts until clear(); setDialogue with the same id overwrites the object it
    // refers to.
    return found == dialogues.end() ? defaultDialogue : found->second;
}

std::map<std::string, std::string> DialogueDatabase::listDialogues() const
{
    std::map<std::string, std::string> names;
    for (const auto& [id, dialogue] : dialogues)
        names.emplace(id, dialogue.name);
    return names;
}
