/*
 * Puts together an entity's full name and saves and loads its parts as text. The definition's name
 * is not saved: deserialize() looks it up from the definition id through two functions shared by
 * all names. setTextSources() must therefore install them before names are loaded.
 */
#include "components/Name.h"

#include <utility>

#include "components/SaveText.h"

namespace {

// A static inside a function is built on first use, so it exists whatever the order in which the
// program's static objects are set up.
Name::TextSources& textSources()
{
    static Name::TextSources sources;
    return sources;
}

// An empty text from the templates counts as an answer; only nullopt, or no templateName function,
// leads to the fall-back.
std::string definitionNameOf(const std::string& definitionId)
{
    const Name::TextSources& sources = textSources();
    if (sources.templateName) {
        if (std::optional<std::string> text = sources.templateName(definitionId))
            return std::move(*text);
    }
    return sources.unknownName ? sources.unknownName() : std::string();
}

} // namespace

std::string Name::textOfDefinition(const std::string& definitionId)
{
    return definitionNameOf(definitionId);
}

// Replaces both functions at once; names already loaded keep the definitionName they were given.
void Name::setTextSources(TextSources sources)
{
    textSources() = std::move(sources);
}

Name::Name(std::string definitionId, std::string name, std::string customName, std::string prefix,
           std::string suffix)
    : definitionId(std::move(definitionId)), name(std::move(name)), customName(std::move(customName)),
      prefix(std::move(prefix)), suffix(std::move(suffix))
{
}

std::string Name::getFullName() const
{
    std::string full;
    if (!prefix.empty())
        full = prefix + " ";
    full += name;
    if (!suffix.empty()) {
        // Prefix "old", name "sword" and suffix ", rusty" give "old sword, rusty", while suffix
        // "of fire" gives "old sword of fire".
        if (suffix.front() != ',')
            full += ' ';
        full += suffix;
    }
    return full;
}

std::string Name::serialize() const
{
    return fieldTextOf(*this);
}

void Name::writeFields(FieldWriter& out) const
{
    // A custom name not in force is still written, as an empty field, so prefix and suffix keep
    // their places.
    out.addText(definitionId)
        .addText(name)
        .addText(hasCustomName ? std::string_view(customName) : std::string_view())
        .addText(prefix)
        .addText(suffix);
}

void Name::deserialize(std::string_view text)
{
    // Read into the fields' own room: a load reads a name for every entity.
    FieldReader in("Name", text);
    in.readTextInto("definitionId", definitionId);
    in.readTextInto("name", name);
    // With an empty id no lookup is made and definitionName stays as it was.
    if (!definitionId.empty())
        definitionName = definitionNameOf(definitionId);
    // An empty custom name leaves one given earlier in force.
    if (const std::string_view custom = in.readRaw("customName"); !custom.empty()) {
        unescapeTextInto(custom, customName);
        hasCustomName = true;
    }
    in.readTextInto("prefix", prefix);
    in.readTextInto("suffix", suffix);
}
