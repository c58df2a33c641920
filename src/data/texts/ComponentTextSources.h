#pragma once
// Connects the components that show registry texts to the message texts. The game calls this once,
// after the registries exist and before any world is read.

#include <functional>
#include <optional>
#include <string>

// `templateName` is the entity templates' name text of a definition id (nullopt when they keep none);
// a definition it does not know is named by message 100.
void installComponentTextSources(
    std::function<std::optional<std::string>(const std::string& definitionId)> templateName);
