#pragma once
// Screen 9, the data tables: a read-only browser of the loaded content, one table at a time, chosen in
// the "Entity Type" drop-down. The item and creature tables are rows of definitions (a click opens one
// in the entity editor); abilities and buildings are picture overviews drawn from their registries.
// Rows and everything derived from other definitions are gathered when the table or a filter changes,
// never per frame, and only the rows inside the window are laid out and drawn.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/TextLabel.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "Kelvane/widgets/SelectBox.h"
#include "components/Glyph.h"

// The tables; also the option ids of the "Entity Type" drop-down.
enum DataTableKind : int {
    EnemyTable = 1,
    WeaponTable = 2,
    ArmorTable = 3,
    ResourceTable = 4,
    BuildingTable = 5,
    AbilityTable = 6,
    ValuableTable = 7,
    FoodTable = 8,
};

inline const Kelvane::Color kTableHeaderColour{255, 255, 255, 255};
inline const Kelvane::Color kTableCellColour{200, 200, 200, 255};

// The weapon type filter's value that lists every weapon type.
inline constexpr int kAllWeaponTypes = 9;

// "-" without "craftable"; otherwise "R: {}, RT: {}, MS: {}": the amounts of its resources, of its
// resource types, and its magic slots.
std::string craftSlotsText(const nlohmann::json& definition);

class DataTableScreen : public Kelvane::IGameScreen
{
  public:
    // What a row did under the pointer this frame.
    enum class RowState { Idle, Hovered, Opened };

    // The rows of a table that reach into the window, [first, end), drawn at their own positions.
    struct VisibleRows
    {
        std::size_t first = 0;
        std::size_t end = 0;
    };

    DataTableScreen();
    ~DataTableScreen() override;

    void build() override {}
    void destroy() override;
    void onEntry() override;
    void onExit() override {}
    void input() override;
    void update(float) override {}
    void draw() override;

    // --- The host.
    void buildWidgets();
    void handleFunctionKeys();
    // Fetches the rows of `currentTable` and gathers what its drawing needs from other definitions.
    void refreshRows();
    void addWielders();
    void addProducers();
    void drawTableChoice();
    void drawWeaponTypeFilter();
    void drawArmorSlotFilter();
    void drawMenuBar();
    // A filter's caption `shift` units left of its box, or further left when a wide font would bring it
    // within two units of the box.
    void drawFilterCaption(const char* caption, const Kelvane::Rect& box, float shift);
    // The rectangle of menu button k (0 maps, 1 entities, 2 abilities).
    Kelvane::Rect menuButton(int k) const;

    // --- What every row table shares.
    // A table text at `at`, depth 5 unless given; the area it covers.
    Kelvane::Rect drawCell(const std::string& text, glm::vec2 at, int alignment,
                           Kelvane::Color colour = kTableCellColour, int wrapWidth = 0, float depth = 5.0f);
    Kelvane::Rect drawCell(Kelvane::TextLabel& label, glm::vec2 at, float depth = 5.0f);
    // The row's item picture ("item" "image" of the item sheet of its "id", a cell of the sheet's grid)
    // over `square`, depth 5, white; nothing without an "image".
    void drawRowPicture(const nlohmann::json& row, const Kelvane::Rect& square);
    // The y of the header line, which moves with the scroll: floor(H - 40 s) + viewOffset().
    float headerY() const;
    // Side of an item picture: floor(ceil(s / 2) x 16).
    float pictureSize() const;
    // Line height of the font.
    float lineHeight() const;
    // Distance of the view from the top of the table: R - r.
    float viewOffset() const;
    // Sets the content height as the scroll range; a view at the top stays at the top.
    void setScrollRange(float range);
    // Moves the view to the top of the table.
    void scrollToTop();
    // True while one of tableBox, weaponTypeBox and armorSlotBox is open or holds the keyboard.
    bool selectorActive() const;
    // Row `index` (drawing order) on `rect`: the stripe of even rows, then the highlight under the
    // pointer or, on a left press, the definition opened in the entity editor (Opened: draw no further
    // row this frame; the scroll range is still set).
    RowState paintRow(std::size_t index, const Kelvane::Rect& rect);
    // Extra height row i gained beyond the table's pitch, and the sum over the rows before it.
    float extraOf(std::size_t index) const;
    float extraAbove(std::size_t index) const;
    // The rows whose rectangles, bottom at floor(headerY - (i + 1) pitch - extraAbove(i)), `height`
    // tall and grown down by extraOf(i), reach into the window.
    VisibleRows visibleRows(float headerY, float pitch, float height) const;
    // Sets the extra heights, in row order, from which the visible rows and the content height follow.
    void setRowExtras(std::vector<float> extras);
    // Measures the rows of the current table; called at every refresh and entry.
    void measureRows();

    // --- Weapons.
    void drawWeaponTable();
    float weaponRowExtra(const nlohmann::json& row) const;

    // --- Abilities and buildings.
    struct AbilitySection
    {
        std::string caption;
        std::vector<std::string> abilityIds;
    };
    struct BuildingGroup
    {
        std::string caption;
        // Building id and the number of building maps of its type.
        std::vector<std::pair<std::string, int>> buildings;
    };
    // The overview of `currentTable` (abilities by skill, buildings by race) from its registries.
    void gatherOverview();
    void drawAbilityTable();
    void drawBuildingTable();

    // --- Armour and creatures.
    void buildEnemyGlyphs();
    void drawLevelFilter();
    void drawEnemyTable();
    void drawArmorTable();
    // Measures the armour rows' texts for where the armour table's columns stand (armorColumnPlaces).
    void placeArmorColumns();
    // The wrap width of the wielders' cell, from where its column stands.
    int armorWieldersWrap() const;
    float armorRowExtra(const nlohmann::json& row) const;

    // --- Resources, valuables and foods.
    // The items made with each row's definition (recipes using it, then its products), per row.
    void addUsedBy();
    void drawResourceTypeFilter();
    void drawResourceTable();
    void drawFoodTable();
    float resourceRowExtra(std::size_t index) const;
    float foodRowExtra(std::size_t index) const;
    // Measures the rows' figures for where the columns of the resource, valuables or food table stand
    // (pictureColumnPlaces).
    void placePictureColumns();

    // Draws everything of the screen, font 0 the only font; tests put a measuring renderer in its place
    // before the entry.
    std::unique_ptr<Kelvane::Renderer> renderer;
    Kelvane::Camera2D camera;
    Kelvane::SelectBox tableBox;
    Kelvane::SelectBox weaponTypeBox;
    Kelvane::SelectBox armorSlotBox;
    Kelvane::SelectBox resourceTypeBox;
    Kelvane::IntegerInputBox levelBox;
    int currentTable = WeaponTable;
    int previousTable = 0;
    int weaponTypeFilter = kAllWeaponTypes;
    int armorSlotFilter = 0;
    int resourceTypeFilter = -1;
    int levelFilter = -1;
    bool rowsStale = true;
    // Copies of definitions, with "wielders" (a text) or "producers" (an array) added at the refresh.
    nlohmann::json rows = nlohmann::json::array();
    Kelvane::Scroll scroll;
    std::map<std::string, Glyph> enemyGlyphs;
    // Where the creature table's columns stand this frame, in pixels right of the rows' left edge: the
    // header's place and the cells' place of each column.
    std::vector<glm::vec2> enemyColumnPlaces;
    // The same for the armour table, measured with its rows.
    std::vector<glm::vec2> armorColumnPlaces;
    // The same for the resource, valuables or food table shown.
    std::vector<glm::vec2> pictureColumnPlaces;
    // Per row of the resource, valuables and food tables: the definitions shown under "Used By Items".
    std::vector<nlohmann::json> usedBy;
    // Per loaded skill in id order, then "Unknown skill" for the abilities whose skill is not loaded.
    std::vector<AbilitySection> abilitySections;
    // The abilities that name no skill: a block that stays in place while the sections scroll.
    std::vector<std::string> skillLessAbilities;
    // Per race in id order, its buildings in the registry's order.
    std::vector<BuildingGroup> buildingGroups;
    // Incremented per refresh, for tests and the benchmark.
    unsigned refreshes = 0;

    // Interface scale and window size at the last entry.
    float uiScale = 1.0f;
    glm::vec2 window{0.0f, 0.0f};
    // The pointer in window pixels, y up; read at each input and draw.
    glm::vec2 pointer{-1.0f, -1.0f};

  private:
    void switchTo(int screenId);
    void updatePointer();

    // A drop-down open when the frame's input began: the click that closes it is not a click on a row.
    bool selectorOpenAtInput = false;
    std::vector<float> rowExtras;
    // rowExtraSums[i]: sum of rowExtras[0, i).
    std::vector<float> rowExtraSums{0.0f};
};
