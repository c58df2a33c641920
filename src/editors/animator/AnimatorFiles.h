#pragma once
// Where the animator's makers find and keep their definition files. A definition is found by the "id"
// its file holds, in the mod open for editing and then in the mods it requires, the last first. A save
// goes into the mod open for editing only, under the file name made of the definition's name, written
// whole in one step; the file the definition was found in is removed only after that, and only while
// it still holds this id. Refusals and failures come back as a message text and its values.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Message texts of the makers' notices. Kept together so they can be renumbered in one place.
namespace AnimatorText {
enum : int {
    NeedsName = 730,
    FileTaken = 731,
    NoMod = 732,
    CoreLocked = 733,
    Refused = 734,
    WriteFailed = 735,
    ReadOnly = 736,
    NoEffect = 737,
    IdTaken = 738,
    Saved = 739,
    ChangedOutside = 822
};
}

// The longest name the makers keep; a longer paste is cut, so a file name always fits.
inline constexpr int animatorNameLength = 48;

struct FoundDefinition
{
    std::string mod;
    // "data/mods/<mod>/<folder>/<file>".
    std::string path;
    nlohmann::json document;
    // What another program wrote into the file since, once a save has named the change.
    std::string changeSeen;
};

struct DefinitionSaveOutcome
{
    bool saved = false;
    // The text telling what happened: AnimatorText::Saved when saved, -1 for nothing to tell.
    int message = -1;
    // One per "{}" of the message, in order.
    std::vector<std::string> arguments;
    // The id the definition has now (made for a new one).
    std::string id;
};

// The ids held by the registry of the folder's kind: whether an id is taken.
using DefinitionExists = std::function<bool(const std::string& id)>;
// The loader's reading of a document about to be written: "" when it reads, else why not.
using DefinitionCheck = std::function<std::string(const nlohmann::json& document)>;

// The file of `folder` ("abilities", "animations") that holds `id`, in `currentMod`, then in the mods
// its "mod.json" requires from the last to the first. A required name that is not one folder name is
// never read. When several files of one mod hold the id, the last in name order, as the loader keeps it.
std::optional<FoundDefinition> findDefinitionFile(const std::string& folder, const std::string& id,
                                                  const std::string& currentMod);

// Writes `document` into the current mod's `folder`. `openedId` is empty for a new definition, whose
// id is "<mod>_<file name>"; `found` is where the opened one came from, and becomes the file written.
// A file of the current mod that another program changed since it was opened is named, not written
// over, by the first save; a second save of it as named writes.
DefinitionSaveOutcome saveDefinitionFile(const std::string& folder, nlohmann::json document,
                                         const std::string& openedId, std::optional<FoundDefinition>& found,
                                         const DefinitionExists& exists, const DefinitionCheck& check);

// The file name a definition's name gives ("Fire Ball" -> "Fire_Ball"); "" when nothing is left.
std::string definitionFileName(const std::string& name);
