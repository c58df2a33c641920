/*
 * Fills the text hooks of Name: the caller's lookup is moved in, while the unknown name is fetched
 * from the message table at each call, not at installation.
 */
#include "data/texts/ComponentTextSources.h"

#include <utility>

#include "components/Name.h"
#include "data/texts/MessageDatabase.h"

namespace {

constexpr int unknownDefinitionMessage = 100;

}

void installComponentTextSources(
    std::function<std::optional<std::string>(const std::string& definitionId)> templateName)
{
    Name::TextSources sources;
    sources.templateName = std::move(templateName);
    sources.unknownName = [] {
        return MessageDatabase::instance().getMessage(unknownDefinitionMessage).text;
    };
    Name::setTextSources(std::move(sources));
}
