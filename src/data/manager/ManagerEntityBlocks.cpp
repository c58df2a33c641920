// The registry's entity block operations, with the save names of the loaded message texts and the
// templates of the loaded definitions.

#include "data/entities/EntityTemplates.h"
#include "data/manager/EntityBlocks.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"

ComponentSaveNames ComponentSaveNames::fromMessages()
{
    ComponentSaveNames names;
    // The lookup is sorted once, not at every name: a writer may take a table for each entity.
    for (const auto& [type, name] : MessageDatabase::instance().componentTypeNames) {
        if (type >= 1 && type <= kComponentTypeCount)
            names.names[static_cast<std::size_t>(type)] = name;
    }
    names.sortLookup();
    return names;
}

void Manager::serializeEntity(std::string& text, int entity)
{
    writeEntityBlock(text, *this, entity, ComponentSaveNames::fromMessages());
}

void Manager::serializeEntity(std::string& text, int entity, const ComponentSaveNames& names)
{
    writeEntityBlock(text, *this, entity, names);
}

void Manager::deserializeEntity(int entity, const std::string& definitionId, std::string_view saveName,
                                std::string_view text)
{
    const int type = ComponentSaveNames::fromMessages().typeOf(saveName);
    if (type != 0)
        applyComponentLine(*this, entity, definitionId, type, text, EntityTemplates::instance());
}

std::vector<int> Manager::readEntityBlocks(std::string_view text, const std::string& fileName)
{
    const ComponentSaveNames names = ComponentSaveNames::fromMessages();
    EntityBlockReader reader(*this, fileName, names, EntityTemplates::instance());
    reader.readText(text);
    return reader.entities();
}
