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
    void layOutButtons();
    void resolveIcons();

    std::vector<std::string> iconPaths;
};
