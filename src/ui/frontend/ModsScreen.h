#pragma once
// Screen 8, the mods from the main menu: every local mod and subscribed workshop item in the left
// column, the chosen one's name, version and description in the right. The boxes enable mods and the
// arrows order the enabled ones, for the next new world (the settings' "mods"); the edit button opens
// a local mod in the editors. A saved world keeps loading its own mods.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "ui/frontend/ModList.h"
#include "ui/frontend/PreGameScreen.h"

class Game;
namespace Kelvane {
class SteamWrapper;
}

class ModsScreen : public PreGameScreen
{
  public:
    // Opens the mod in the editors; false when it cannot be. The editors set it when they are built in.
    using EditorOpener = std::function<bool(Game& game, const std::string& mod)>;
    static void setEditorOpener(EditorOpener opener);

    void destroy() override {}
    void onEntry() override;
    void onExit() override;
    void input() override;
    void update(float milliseconds) override;
    void drawContent() override;

    // The list from the settings, the workshop and the mods folder; the chosen mod stays chosen.
    void rebuildModList();
    // The chosen row's entry, or none.
    const ModEntry* selectedEntry() const;
    // Whether the edit button is offered for the chosen mod.
    bool editOffered() const;
    // Whether the publish button is offered: the store client runs and the chosen mod is a local mod
    // of the player's own.
    bool publishOffered() const;

    // The store's side of the workshop; a test puts one over its recording store here.
    Kelvane::SteamWrapper* workshop = nullptr;
    // A publication under way, tied to its mod by name: the list may be rebuilt or reordered meanwhile.
    bool publishing = false;
    std::string publishingMod;
    // Waiting for the store to create the item, before the first update.
    bool publishCreating = false;

    ModList mods{"data/mods"};
    std::size_t knownSubscribedCount = 0;
    Kelvane::Rect publishButton;
    Kelvane::Rect editButton;
    bool editHovered = false;

    // The rows as last drawn, for the list's own clicks and for tests.
    struct RowLayout
    {
        Kelvane::Rect row;
        Kelvane::Rect icon;
        Kelvane::Rect checkBox;
        Kelvane::Rect upArrow;   // zero size when there is none
        Kelvane::Rect downArrow; // zero size when there is none
    };
    std::vector<RowLayout> rows;
    Kelvane::Rect listArea;

  private:
    void drawModList(glm::vec2 pointer);
    // One row: its clicks, then its pictures; true when the enabled mods changed.
    bool drawModRow(std::size_t index, const RowLayout& layout, glm::vec2 pointer, bool pointerInList);
    void drawModDetails();
    void drawEditButton(glm::vec2 pointer);
    void drawPublishButton(glm::vec2 pointer);
    void startPublication(const ModEntry& entry);
    // One step of the publication each frame: after the creation answer, the update and the new id
    // written into mod.json; after the update answer, the end.
    void continuePublication();
    void endPublication();
    Kelvane::SteamWrapper& store();
    void layOutButtons();
    void resolveIcons();

    std::vector<std::string> iconPaths;
};
