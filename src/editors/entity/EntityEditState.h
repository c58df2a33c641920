#pragma once
// What the entity editor edits, without its widgets: the panels, which components are on, the id of
// the definition being edited and whether it changed. Saving starts from the stored definition, so
// hidden components' data, keys no panel knows and values nobody touched are written back as they
// were; a definition is checked as the loader and the game read it before any file is touched.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "editors/entity/EntityComponents.h"

class EditorOptions;

// Message texts of the editor's notices.
namespace EntityEditorText {
enum : int {
    NeedsName = 716,
    NameTaken = 717,
    NoMod = 718,
    CoreLocked = 719,
    Refused = 720,
    MissingChoice = 721,
    WriteFailed = 722,
    Damaged = 723,
    ReadOnly = 724,
    ChangedOutside = 821
};
}

// The longest name the editor keeps; longer pastes are cut, so a file name always fits.
inline constexpr int entityNameLength = 48;

struct EntitySaveOutcome
{
    bool saved = false;
    // The message text telling why nothing was written, -1 when saved or when there was no name.
    int message = -1;
    // One per "{}" of the message, in order.
    std::vector<std::string> arguments;
};

class EntityEditState
{
  public:
    std::vector<std::unique_ptr<BaseEntityInput>> panels;
    // By component type id; [0] is unused.
    std::array<bool, entityComponentCount + 1> componentEnabled{};
    std::string editedId;
    bool unsaved = false;
    // The open definition could not be read into the panels: it is shown, never saved over.
    bool readOnly = false;
    // Why, with the file and key, while readOnly is set.
    std::string loadError;
    // The text of the definition's file that another program wrote, once a save has named the change.
    std::string changeSeen;

    EntityEditState();
    ~EntityEditState();
    EntityEditState(const EntityEditState&) = delete;
    EntityEditState& operator=(const EntityEditState&) = delete;

    void createPanels(const EditorOptions& options);
    void destroyPanels();
    // Fresh panels (after the assets were read again) showing what the old ones held, saved or not;
    // a later save still writes only what differs from the stored definition.
    void rebuildPanels(const EditorOptions& options);
    // The panels of each component id, in panel order: drawing walks this instead of every panel.
    const std::vector<BaseEntityInput*>& panelsOf(int componentId) const;
    // The first panel of that component, or null.
    BaseEntityInput* firstPanelOf(int componentId) const;

    // A new entity: only Name on, every panel emptied.
    void resetEditor();
    // Fills the panels from the stored definition of editedId; switches listed components on.
    void loadDefinition();
    // Takes the colours of a listed definition's glyph frames, background, minimap pixel and (when
    // Openable is on) its open glyph.
    void copyAppearance(const nlohmann::json& definition);
    // Writes the definition into the current mod and the entity database.
    EntitySaveOutcome saveDefinition();
    // The document a save would write: the stored definition with the panels' changes on it.
    nlohmann::json buildDocument() const;
    // Switching a component on or off through the picker.
    void toggleComponent(int componentId);
    // Tab: the focus goes to the next box of the panels of enabled components, from the last one back
    // to the first. Boxes of panels not shown never take it.
    void passTab();

  private:
    std::array<std::vector<BaseEntityInput*>, entityComponentCount + 1> byComponent;
    // The stored "components" as loaded and the components it switched on: unchanged, it is written
    // back as it stood.
    nlohmann::json loadedComponents;
    std::array<bool, entityComponentCount + 1> loadedEnabled{};
};
