#pragma once
// The dialogue definitions of all mods, by id.

#include <map>
#include <string>

#include "data/world/DialogueDefinition.h"

class DialogueDatabase
{
  public:
    static DialogueDatabase& instance();

    void clear();
    // Replaces a stored definition of the same id whole.
    void setDialogue(const DialogueDefinition& dialogue);
    // The empty default definition for an unknown id.
    const DialogueDefinition& getDialogue(const std::string& id) const;
    // Dialogue id to name, for the editors' pickers.
    std::map<std::string, std::string> listDialogues() const;

    std::map<std::string, DialogueDefinition> dialogues;
    const DialogueDefinition defaultDialogue{};

    DialogueDatabase() = default;
    DialogueDatabase(const DialogueDatabase&) = delete;
    DialogueDatabase& operator=(const DialogueDatabase&) = delete;
};
