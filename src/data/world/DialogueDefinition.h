#pragma once
// One entry of "dialogues.json": what an entity says alone, to an ally or to the player, and the
// exchanges between several entities.

#include <string>
#include <vector>

struct MultiDialogue
{
    std::string entity;
    std::vector<std::string> dialogues;
};

struct DialogueDefinition
{
    std::string id;
    std::string name;
    int trigger = 0;
    float chance = 0.0f;
    std::vector<std::vector<std::string>> monologue;
    std::vector<std::vector<std::string>> allyDialogue;
    std::vector<std::vector<std::string>> playerDialogue;
    std::vector<MultiDialogue> multiDialogues;
    int level = 0;
    std::string entity;
};
