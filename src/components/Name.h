#pragma once
// The names an entity goes by: its own, its definition's, one given later, and the words around them.

#include <functional>
#include <optional>
#include <string>

#include "components/Component.h"

class FieldWriter;

struct Name : Component
{
    // Installed by the registries once they are loaded, before any world is read. Until then a
    // definition has no name text and the fall-back is the empty text.
    struct TextSources
    {
        // The name text the entity templates keep for a definition id; nullopt when they keep none.
        std::function<std::optional<std::string>(const std::string& definitionId)> templateName;
        // Used for a definition the templates do not know (message 100).
        std::function<std::string()> unknownName;
    };
    static void setTextSources(TextSources sources);
    // The templates' name text for a definition, else the unknown name.
    static std::string textOfDefinition(const std::string& definitionId);

    Name() = default;
    // As the entity factory builds it: no definition name, the custom name not in force.
    Name(std::string definitionId, std::string name, std::string customName, std::string prefix,
         std::string suffix);

    // "prefix name suffix"; no blank before a suffix that begins with ",".
    std::string getFullName() const;

    std::string serialize() const override;
    // The fields of serialize(), into a file's writer.
    void writeFields(FieldWriter& out) const;
    void deserialize(std::string_view text) override;
    bool operator==(const Name&) const = default;

    std::string definitionId;
    std::string name;
    // Filled when read from text, from the definition id.
    std::string definitionName;
    // Only saved while hasCustomName is set.
    std::string customName;
    std::string prefix;
    std::string suffix;
    bool hasCustomName = false;
};

template <> struct Kelvane::ComponentTypeId<Name> : ComponentTypeIdOf<ComponentType::Name>
{
};
