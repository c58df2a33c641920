#pragma once
// Where a scripted run clicks the in-game menu, read from the menu's own layout of the last frame:
// interface pixels (origin bottom-left), or nothing while the menu or its map is not shown.

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "ui/crafting/CraftingScreen.h"

class WorldMapScreen;

// The middle of a tab's slot in the tab strip.
std::optional<glm::vec2> playMenuTabPoint(int tab);
// The middle of the world map tile of the region that many columns and rows from the player's.
std::optional<glm::vec2> playWorldMapRegionPoint(int dx, int dy);
// The middle of the region's tile on the world map shown; none while it is out of view.
std::optional<glm::vec2> playWorldMapRegionPoint(int region);
// The middle of the world map tile of the first region (row by row from the bottom left) that a walk
// of exactly `distance` regions over land reaches and that holds no settlement or special location.
std::optional<glm::vec2> playWorldMapFreeRegionPoint(int distance);
// The middle of the world map's button of that key while it shows and can be clicked.
std::optional<glm::vec2> playWorldMapButtonPoint(int key);
// The middle of the crafting tab's recipe cell of the recipe with that name, while it is shown.
std::optional<glm::vec2> playRecipeCellPoint(const std::string& name);
// The picker entry of that definition a click takes: with `buy`, the first a stock sells, not one carried
// (a unit just bought is carried and listed first); otherwise the first.
std::optional<std::size_t> playPickerEntryIndex(const std::vector<PickerEntry>& entries, const std::string& definition,
                                                bool buy);
// The middle of the crafting tab's ingredient picker cell of that entry, while it is shown.
std::optional<glm::vec2> playPickerCellPoint(const std::string& definition, bool buy = false);
// The middle of the crafting tab's craft (order, improve) button, once drawn.
std::optional<glm::vec2> playCraftButtonPoint();
// The middle of the cancel button of the crafting tab's order row n (1 the first), while it is shown.
std::optional<glm::vec2> playOrderCancelPoint(int row);
// The middle of the first link the knowledge tab drew in its last frame (a being's place).
std::optional<glm::vec2> playKnowledgeLinkPoint();
// The middle of the knowledge tab's list row n (0 the top one shown).
std::optional<glm::vec2> playKnowledgeRowPoint(int row);
// The middle of the knowledge tab's search box while it is shown.
std::optional<glm::vec2> playKnowledgeSearchPoint();
// The middle of the knowledge tab's list row drawn around `point`; nothing when no row holds it.
std::optional<glm::vec2> playKnowledgeRowAround(glm::vec2 point);

// The middle of the equipment tab's backpack cell `index` while the tab shows it, scrolled into view.
std::optional<glm::vec2> playBackpackCellPoint(int index);
// Where a right click lets go of what the equipment tab holds chosen (the tab keeps it while it is
// closed): the middle of its statistics panel, where no item lies. Nothing while it holds nothing.
std::optional<glm::vec2> playEquipmentLetGoPoint();
// The middle of the skills tab's action bar slot in `column` of the page shown, while the tab shows.
std::optional<glm::vec2> playSkillsBarSlotPoint(int column);

// The tab the in-game menu shows; nothing while it is closed.
std::optional<int> playShownMenuTab();
// Where a player may click about in the shown tab: the world map's viewport, else the tab's content
// panel. Nothing while the menu is closed.
std::optional<Kelvane::Rect> playMenuClickArea();
// The world map while the menu shows it; null otherwise.
WorldMapScreen* playShownWorldMap();
