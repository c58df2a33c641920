/*
 * Shows the loaded game definitions as scrollable tables, with a drop-down for the table and a
 * filter for some of them. Entry builds the widgets and font and marks the rows stale. Input then
 * compares each widget's value with the filter last applied and, on a difference, fetches rows,
 * adds data derived from other definitions and measures row heights. Drawing reads those stored
 * results, and it also acts on clicks on rows and menu buttons, so the order of the draw calls
 * decides who gets a press. Y runs upward throughout, and the scroll offset equals its range when
 * the view is at the top.
 */
#include "editors/tables/DataTableScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "editors/EditorScreens.h"
#include "editors/entity/EntityMakerScreen.h"
#include "ui/frontend/MenuBackground.h"

namespace {

constexpr int kTableClickSound = 33;
// This one image serves as the tinted fill of stripes, highlights and the top band, as the
// drop-downs' list background and as the sprite batch's default mask.
constexpr int kTableBlank = 1;
constexpr int kTableScrollTrack = 110;
constexpr int kTableScrollHandle = 82;
constexpr int kTableScrollHover = 83;
constexpr int kTableBoxSheet = 51;
constexpr int kTableMenuImage = 119;

// The keys must stay the DataTableKind values: the selected option id is copied straight into
// currentTable, which the switches in input, refreshRows, measureRows and draw branch on.
const Kelvane::OptionMap kTableNames = {
    {EnemyTable, "Enemies"},       {WeaponTable, "Weapons"}, {ArmorTable, "Armors"},
    {ResourceTable, "Resources"},  {BuildingTable, "Buildings"}, {AbilityTable, "Abilities"},
    {ValuableTable, "Valuables"},  {FoodTable, "Foods"},
};

// Item types the armour filter offers: the worn kinds, ammunition, bags and golem parts.
const Kelvane::OptionMap kArmorSlotNames = {
    {-1, "Any"},        {1, "Head Armor"},  {2, "Head Cloth"},  {3, "Amulet"},       {4, "Torso Armor"},
    {5, "Torso Cloth"}, {6, "Belt"},        {7, "Legs Armor"},  {8, "Legs Cloth"},   {9, "Boots"},
    {10, "Cape"},       {11, "Gloves"},     {12, "Ring"},       {14, "Shield"},      {15, "Arrow"},
    {21, "Bolt"},       {22, "Bags"},       {26, "Golem Heads"}, {27, "Golem Torso"}, {28, "Golem Legs"},
    {29, "Golem Hands"},
};

struct MenuButton
{
    const char* caption;
    int screen;
};

// The position in this array sets both the function key (F1 plus the index) and the button's place
// in the bar. The captions spell the key out by hand, so reordering entries means editing the
// captions too.
const MenuButton kTableMenu[] = {
    {"[color=243,225,107,255]F1[/color]. Maps", ScreenId::MapMaker},
    {"[color=243,225,107,255]F2[/color]. Entities", ScreenId::EntityMaker},
    {"[color=243,225,107,255]F3[/color]. Abilities", ScreenId::Animator},
};

void playTableClick()
{
    // The volume setting is held to 0..128 before use: a stored 200 plays at 128 and a negative
    // one at 0.
    AssetRegistry::instance().playSoundAtVolume(kTableClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

Kelvane::Scroll styledScroll(const Kelvane::Rect& track, float s)
{
    AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::Scroll bar(track, true);
    bar.setStyle(assets.getUiImage(kTableScrollTrack), assets.getUiImage(kTableScrollHandle),
                 assets.getUiImage(kTableScrollHover), s, 0.0f, 0.0f);
    return bar;
}

void styleBox(Kelvane::InputBox& box, Kelvane::InputManager* input)
{
    AssetRegistry& assets = AssetRegistry::instance();
    box.setTileSheet(assets.getTileSheet(kTableBoxSheet));
    box.setInputManager(input);
    box.singleLine = true;
    box.setPosition(glm::vec2(box.bounds.x(), box.bounds.y()));
}

// Builds a drop-down with the shared look but leaves the selection to the caller, who must follow
// with selectById to bring back the filter in force.
Kelvane::SelectBox makeTableChoice(const Kelvane::OptionMap& options, const Kelvane::Rect& rect,
                                   const Kelvane::Scroll& listScroll, Kelvane::InputManager* input)
{
    Kelvane::SelectBox box(options, rect, Kelvane::Texture(), kTableCellColour);
    box.setScroll(listScroll);
    box.listBackground = AssetRegistry::instance().getUiImage(kTableBlank);
    box.filtering = false;
    styleBox(box, input);
    return box;
}

// Joins the wielders as "[level] name" parts. A wielder without "experience_gainer" gets no
// bracket, and one whose level is absent or not a number shows 0: a level 3 Orc and a Troll with
// no gainer give "[3] Orc, Troll".
std::string wieldersText(const nlohmann::json& wielders)
{
    std::string text;
    for (const nlohmann::json& wielder : wielders) {
        const auto gainer = wielder.find("experience_gainer");
        if (gainer != wielder.end()) {
            const auto level = gainer->find("level");
            const long long shown = level != gainer->end() && level->is_number() ? level->get<long long>() : 0;
            text += "[" + std::to_string(shown) + "] ";
        }
        const auto name = wielder.find("name");
        text += name != wielder.end() && name->is_string() ? name->get<std::string>() : std::string();
        text += ", ";
    }
    // Cuts the separator after the last name. The size test also guards the empty list, where the
    // unsigned size() - 2 would wrap to a huge length.
    if (text.size() > 2)
        text.resize(text.size() - 2);
    return text;
}

} // namespace

// Only the object is made here. Shaders, sprite batch and font are set up in onEntry, so nothing
// may be measured or drawn before the first entry.
DataTableScreen::DataTableScreen() : renderer(std::make_unique<Kelvane::Renderer>()) {}

DataTableScreen::~DataTableScreen() = default;

void DataTableScreen::destroy()
{
    releaseRenderer(*renderer);
}

void DataTableScreen::onEntry()
{
    GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    // Scale and window size come first because buildWidgets and the camera set-up below read them.
    uiScale = settings.getUiScale();
    window = settings.resolutionSize();
    buildWidgets();
    camera.init(Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    camera.centerOn(glm::floor(window / 2.0f), true);
    camera.updateMatrix();
    renderer->initShaders();
    renderer->initSpriteBatch();
    // The mask is written through spriteBatch, so initSpriteBatch has to come before it.
    renderer->spriteBatch->defaultMask = assets.getUiImage(kTableBlank).id;
    // The columns stand a fixed number of interface units apart: at the smallest scale the font is held
    // to a size whose lines fit the row pitch and whose cells stay within their columns.
    const int fontSize = std::min(settings.secondaryFontBonusUi + 14, static_cast<int>(std::floor(7.0f * uiScale)));
    // With a font bonus of 2 the wanted size is 16. Scale 3 allows up to 21 and keeps 16, while
    // scale 2 allows 14 and cuts it down.
    renderer->loadFont(0, assets.getFontPath(settings.secondaryFont), fontSize);
    renderer->setCurrentFont(0);
    // Forces the next input() to fetch and measure again even when no filter has changed, since
    // row heights from an earlier entry may belong to another scale or font.
    rowsStale = true;
    scrollToTop();
    std::puts("Data tables entered");
    std::fflush(stdout);
}

void DataTableScreen::buildWidgets()
{
    // Here c is the height of the boxes and G their bottom edge. With a window 1080 high at scale
    // 2, c is 20 and G is 1020, so the boxes end at 1040, which is 20 interface units below the
    // top edge.
    const float s = uiScale;
    const float H = window.y;
    const float c = std::floor(10.0f * s);
    const float G = std::floor(H - c - 20.0f * s);
    Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
    const Kelvane::Scroll listScroll =
        styledScroll(Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), std::floor(33.0f * s)), s);
    // All the filters start at the same spot, which works because draw shows and input feeds only
    // the one that belongs to the current table.
    const Kelvane::Rect filterRect(std::floor(180.0f * s), G, std::floor(60.0f * s), c);

    tableBox = makeTableChoice(kTableNames, Kelvane::Rect(std::floor(67.0f * s), G, std::floor(60.0f * s), c),
                               listScroll, input);
    // The boxes are new at each entry, so the choices kept in the screen's fields are selected
    // again and the user returns to the same table and filters.
    tableBox.selectById(currentTable);
    weaponTypeBox = makeTableChoice(MessageDatabase::instance().weaponTypes, filterRect, listScroll, input);
    weaponTypeBox.selectById(weaponTypeFilter);
    armorSlotBox = makeTableChoice(kArmorSlotNames, filterRect, listScroll, input);
    // armorSlotFilter starts as 0, an id that no option of kArmorSlotNames carries, so "Any" (-1)
    // is selected ahead of it.
    armorSlotBox.selectById(-1);
    armorSlotBox.selectById(armorSlotFilter);
    resourceTypeBox = makeTableChoice(MessageDatabase::instance().listResourceTypes(), filterRect, listScroll, input);
    resourceTypeBox.selectById(resourceTypeFilter);

    levelBox = Kelvane::IntegerInputBox(Kelvane::Rect(filterRect.x(), G, std::floor(17.0f * s), c), Kelvane::Texture(),
                                        kTableCellColour);
    // The limits span the whole int range, so the box itself holds no level back, negative ones
    // included.
    levelBox.minimum = std::numeric_limits<int>::min();
    levelBox.maximum = std::numeric_limits<int>::max();
    styleBox(levelBox, input);

    // The bar is replaced as a whole, so its range is carried over. The tables are not laid out
    // yet, and scrollToTop, called later in onEntry, works on this range.
    const float kept = scroll.range;
    scroll = styledScroll(
        Kelvane::Rect(std::floor(3.0f * s), std::floor(7.0f * s), std::floor(6.0f * s), std::floor(H - 33.0f * s)), s);
    scroll.wheelArea = scroll.bounds;
    scroll.range = kept;
}

// Does nothing when the owner is null or not a Game, as the cast then yields null, or when the
// target screen is not registered.
void DataTableScreen::switchTo(int screenId)
{
    auto* game = dynamic_cast<Game*>(getOwner());
    if (game && game->hasScreen(screenId))
        game->switchScreen(screenId);
}

void DataTableScreen::updatePointer()
{
    if (Kelvane::IMainGame* game = getOwner())
        pointer = interfacePointer(game->input);
}

// Polls the frame's events as well as checking the keys. Without an owner, or when pollEvents
// returns false, no key is looked at.
void DataTableScreen::handleFunctionKeys()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game || !pollEvents(*game))
        return;
    Kelvane::InputManager& input = game->input;
    for (const MenuButton& button : kTableMenu) {
        // The index comes from the entry's address, so the loop variable must remain a reference
        // into kTableMenu. SDL numbers F1 to F12 consecutively: the third entry gives SDLK_F1 + 2,
        // which is F3.
        const std::uint32_t key = static_cast<std::uint32_t>(SDLK_F1) + static_cast<std::uint32_t>(&button - kTableMenu);
        if (!input.isKeyPressed(key))
            continue;
        // The input manager belongs to the game, not to this screen, so the press is used up
        // before another screen takes over.
        input.consumeKey(key);
        playTableClick();
        switchTo(button.screen);
        return;
    }
}

void DataTableScreen::input()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game)
        return;
    // Must stay first: this call polls the events that the pointer and every widget below read.
    handleFunctionKeys();
    Kelvane::InputManager& input = game->input;
    updatePointer();
    // Has to be read before the boxes handle their input, which can change these flags. paintRow
    // consults the result later, during draw, through selectorActive.
    selectorOpenAtInput = tableBox.focused || weaponTypeBox.focused || armorSlotBox.focused;
    scroll.handleInput(input, pointer, playTableClick);
    // The manager is handed over at each input because buildWidgets passes null when the screen
    // has no owner yet.
    tableBox.setInputManager(&input);
    tableBox.handleInputNoCallback(pointer);
    // currentTable changes only in refreshRows further down, so a newly chosen table is noticed
    // here on the following input. previousTable starts as 0, which is no table, so the first
    // input also goes to the top.
    if (currentTable != previousTable) {
        scrollToTop();
        previousTable = currentTable;
    }
    // Only the shown table's filter gets the input. The hidden ones overlap it on screen and would
    // react to the same clicks.
    switch (currentTable) {
    case EnemyTable:
        levelBox.setInputManager(&input);
        levelBox.handleInputNoCallback(pointer);
        break;
    case WeaponTable:
        weaponTypeBox.setInputManager(&input);
        weaponTypeBox.handleInputNoCallback(pointer);
        break;
    case ArmorTable:
        armorSlotBox.setInputManager(&input);
        armorSlotBox.handleInputNoCallback(pointer);
        break;
    case ResourceTable:
        resourceTypeBox.setInputManager(&input);
        resourceTypeBox.handleInputNoCallback(pointer);
        break;
    default: break;
    }
    // Compares the five widget values with those last applied. refreshRows copies all five back,
    // so one change causes one refresh. A new filter must be added in both places, or it would
    // either be ignored or refresh at every input.
    if (rowsStale || tableBox.selectedId != currentTable || weaponTypeBox.selectedId != weaponTypeFilter ||
        armorSlotBox.selectedId != armorSlotFilter || resourceTypeBox.selectedId != resourceTypeFilter ||
        levelBox.getValue() != levelFilter)
        refreshRows();

    const float step = std::floor(15.0f * uiScale);
    // Wheel up raises the offset towards the range, which is the top of the table, and wheel down
    // lowers it towards 0. At scale 2 a step is 30 pixels, so an offset of 480 with a range of 500
    // stops at 500. The offset is written directly, hence the updateHandle call.
    if (input.isKeyPressed(Kelvane::WHEEL_UP)) {
        scroll.offset = std::min(scroll.range, scroll.offset + step);
        scroll.updateHandle();
        input.consumeKey(Kelvane::WHEEL_UP);
    } else if (input.isKeyPressed(Kelvane::WHEEL_DOWN)) {
        scroll.offset = std::max(0.0f, scroll.offset - step);
        scroll.updateHandle();
        input.consumeKey(Kelvane::WHEEL_DOWN);
    }
}

void DataTableScreen::refreshRows()
{
    currentTable = tableBox.selectedId;
    weaponTypeFilter = weaponTypeBox.selectedId;
    armorSlotFilter = armorSlotBox.selectedId;
    resourceTypeFilter = resourceTypeBox.selectedId;
    levelFilter = levelBox.getValue();
    rowsStale = false;
    ++refreshes;
    const EntityDatabase& database = EntityDatabase::instance();
    switch (currentTable) {
    case EnemyTable:
        rows = database.actorDefinitions(levelFilter);
        buildEnemyGlyphs();
        break;
    case WeaponTable:
        // The filter says "every type" with 9 but the query with -1, so only that value is
        // translated; a filter of 3 is passed as it is.
        rows = database.weaponDefinitions(weaponTypeFilter == kAllWeaponTypes ? -1 : weaponTypeFilter);
        addWielders();
        break;
    case ArmorTable:
        // 0 is the filter's starting value and is queried as -1, the same as "Any".
        rows = database.armorDefinitions(armorSlotFilter == 0 ? -1 : armorSlotFilter);
        addWielders();
        break;
    case ResourceTable:
        rows = database.resourceItemsOfType(resourceTypeFilter);
        addProducers();
        addUsedBy();
        break;
    case ValuableTable:
        rows = nlohmann::json(database.craftableValuables());
        addUsedBy();
        break;
    case FoodTable:
        rows = database.foodDefinitions();
        addUsedBy();
        break;
    default:
        // The overviews draw from their registries and leave the rows as they are.
        gatherOverview();
        // Leaves without measuring: the rows were not replaced, so the stored extra heights still
        // belong to them.
        return;
    }
    // Comes after the wielders, producers and used-by lists are in place, so the heights are taken
    // from finished rows.
    measureRows();
}

// Writes into the screen's own copies of the definitions, not into the database. The list is
// stored as ready text, so drawing need not look up wielders each frame. A row without a string id
// is looked up with an empty key rather than throwing.
void DataTableScreen::addWielders()
{
    const EntityDatabase& database = EntityDatabase::instance();
    for (nlohmann::json& row : rows) {
        const auto id = row.find("id");
        const std::string key = id != row.end() && id->is_string() ? id->get<std::string>() : std::string();
        row["wielders"] = wieldersText(database.definitionsEquipping(key));
    }
}

void DataTableScreen::addProducers()
{
    const EntityDatabase& database = EntityDatabase::instance();
    for (nlohmann::json& row : rows) {
        const auto id = row.find("id");
        const std::string key = id != row.end() && id->is_string() ? id->get<std::string>() : std::string();
        // Unlike the wielders, the producers are kept as data and not flattened into text here.
        row["producers"] = database.definitionsProducing(key);
    }
}

void DataTableScreen::measureRows()
{
    std::vector<float> extras;
    extras.reserve(rows.size());
    // Columns are placed before any row is measured, because a cell's wrap width, as in
    // armorWieldersWrap, follows from where its column stands and wrapping can decide the height.
    if (currentTable == ArmorTable)
        placeArmorColumns();
    if (currentTable == ResourceTable || currentTable == ValuableTable || currentTable == FoodTable)
        placePictureColumns();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Pushes one entry per row in every case, 0 for creatures, so that rowExtras keeps the
        // same indices as rows. The picture tables pass the index instead of the row because their
        // usedBy lists are stored beside the rows under that index.
        switch (currentTable) {
        case WeaponTable: extras.push_back(weaponRowExtra(rows[i])); break;
        case ArmorTable: extras.push_back(armorRowExtra(rows[i])); break;
        case ResourceTable:
        case ValuableTable: extras.push_back(resourceRowExtra(i)); break;
        case FoodTable: extras.push_back(foodRowExtra(i)); break;
        default: extras.push_back(0.0f); break;
        }
    }
    setRowExtras(std::move(extras));
}

// Keeps running sums so that a row's position needs no loop over the rows above it. Extras of 0,
// 12 and 5 give sums of 0, 0, 12 and 17: the third row is pushed down by 12, and the last entry is
// the total.
void DataTableScreen::setRowExtras(std::vector<float> extras)
{
    rowExtras = std::move(extras);
    // The leading 0 is there even for an empty table, so extraAbove always has an entry to read.
    rowExtraSums.assign(1, 0.0f);
    rowExtraSums.reserve(rowExtras.size() + 1);
    for (float extra : rowExtras)
        rowExtraSums.push_back(rowExtraSums.back() + extra);
}

float DataTableScreen::extraOf(std::size_t index) const
{
    return index < rowExtras.size() ? rowExtras[index] : 0.0f;
}

float DataTableScreen::extraAbove(std::size_t index) const
{
    // An index at or past the end yields the total of all extras, which makes
    // extraAbove(rows.size()) usable for the content height.
    return rowExtraSums[std::min(index, rowExtraSums.size() - 1)];
}

// Finds both ends by binary search, so long tables cost little per frame. With a window 600 high,
// headerY 760, pitch 20, height 18 and no extras, row 7 has its bottom at exactly 600 and is the
// first shown, while row 37 has its top at 18 and is the last. The result is [7, 38), given enough
// rows.
DataTableScreen::VisibleRows DataTableScreen::visibleRows(float headerY, float pitch, float height) const
{
    const std::size_t n = rows.size();
    // A row's own extra lowers its bottom but not its top. The searches rely on both edges falling
    // steadily, so the pitch must be positive and the extras must not be negative.
    auto bottom = [&](std::size_t i) {
        return std::floor(headerY - static_cast<float>(i + 1) * pitch - extraAbove(i)) - extraOf(i);
    };
    auto top = [&](std::size_t i) {
        return std::floor(headerY - static_cast<float>(i + 1) * pitch - extraAbove(i)) + height;
    };
    // Both edges fall as i grows: rows above the window come first, those below it last.
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (bottom(mid) > window.y)
            lo = mid + 1;
        else
            hi = mid;
    }
    VisibleRows shown;
    shown.first = lo;
    // Only the upper bound is reset. Searching on from the first visible row guarantees end >=
    // first, also for an empty table, where both are 0.
    hi = n;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (top(mid) >= 0.0f)
            lo = mid + 1;
        else
            hi = mid;
    }
    shown.end = lo;
    return shown;
}

float DataTableScreen::viewOffset() const
{
    return scroll.getOffset();
}

void DataTableScreen::setScrollRange(float range)
{
    // Compares the clamped value, so a negative range counts as 0. An unchanged range leaves the
    // scroll alone when the same height is set again.
    if (std::max(0.0f, range) != scroll.range)
        EntityMakerScreen::setScrollRange(scroll, range);
}

void DataTableScreen::scrollToTop()
{
    EntityMakerScreen::returnToStart(scroll);
}

bool DataTableScreen::selectorActive() const
{
    return selectorOpenAtInput || tableBox.focused || weaponTypeBox.focused || armorSlotBox.focused;
}

DataTableScreen::RowState DataTableScreen::paintRow(std::size_t index, const Kelvane::Rect& rect)
{
    const Kelvane::Texture& blank = AssetRegistry::instance().getUiImage(kTableBlank);
    // The parity is that of the row index, not of the screen position, so stripes travel with
    // their rows. Stripe at 4.5, highlight at 4.6 and cell text at 5 keep the layers in order.
    if (index % 2 == 0)
        renderer->drawTexture(rect, blank, 4.5f, Kelvane::Color{20, 20, 20, 255});
    if (!rect.contains(pointer) || selectorActive())
        return RowState::Idle;
    Kelvane::IMainGame* game = getOwner();
    if (game && game->input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON) && index < rows.size()) {
        const auto id = rows[index].find("id");
        // Uses up the press before the editor opens, so one click opens one definition and no row
        // painted later reacts to it.
        game->input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        playTableClick();
        openEntityEditor(*game, id != rows[index].end() && id->is_string() ? id->get<std::string>() : std::string());
        return RowState::Opened;
    }
    renderer->drawTexture(rect, blank, 4.6f, Kelvane::Color{40, 40, 40, 255});
    return RowState::Hovered;
}

Kelvane::Rect DataTableScreen::drawCell(const std::string& text, glm::vec2 at, int alignment, Kelvane::Color colour,
                                        int wrapWidth, float depth)
{
    Kelvane::TextLabel label(text, colour, alignment);
    label.wrapWidth = wrapWidth;
    return drawCell(label, at, depth);
}

Kelvane::Rect DataTableScreen::drawCell(Kelvane::TextLabel& label, glm::vec2 at, float depth)
{
    return renderer->drawText(label, at, depth, 0.0f, -100.0f);
}

void DataTableScreen::drawRowPicture(const nlohmann::json& row, const Kelvane::Rect& square)
{
    // The row is const, so members are looked up with find; operator[] on a const object requires
    // the key to exist.
    const auto item = row.find("item");
    if (item == row.end() || !item->is_object())
        return;
    const auto image = item->find("image");
    const auto id = row.find("id");
    // The type checks protect the get calls below, which throw on a value of the wrong type.
    if (image == item->end() || !image->is_number_integer() || id == row.end() || !id->is_string())
        return;
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getItemTileSheet(id->get<std::string>());
    renderer->drawTileMasked(square, sheet, renderer->spriteBatch->defaultMask, image->get<int>(), 5.0f,
                             Kelvane::WHITE);
}

float DataTableScreen::headerY() const
{
    // Scrolling down raises the header and the rows hanging from it. At window height 1080 and
    // scale 2 it stands at 1000, and at 1030 once the view is 30 pixels down.
    return std::floor(window.y - 40.0f * uiScale) + viewOffset();
}

float DataTableScreen::pictureSize() const
{
    // Gives whole multiples of 16 pixels, so pictures grow in steps: scales 1 and 2 give 16, scale
    // 3 gives 32.
    return std::floor(std::ceil(uiScale / 2.0f) * 16.0f);
}

float DataTableScreen::lineHeight() const
{
    return static_cast<float>(renderer->getFontHeight());
}

// Buttons touch the top edge with a gap of about one unit between them. At scale 2 they are 140 by
// 34 pixels and start at x 254, 396 and 538.
Kelvane::Rect DataTableScreen::menuButton(int k) const
{
    const float s = uiScale;
    const float width = std::floor(70.0f * s);
    const float height = std::floor(17.0f * s);
    return Kelvane::Rect(std::floor(127.0f * s) + static_cast<float>(k) * std::floor(width + s),
                         std::floor(window.y - height), width, height);
}

void DataTableScreen::draw()
{
    clearFrame();
    updatePointer();
    renderer->begin(camera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    scroll.draw(*renderer, 10.0f, uiScale, Kelvane::WHITE, Kelvane::Rect());
    drawTableChoice();
    // Drawn before the tables because it also handles clicks: a press on a button is consumed here
    // before a row lying behind it is painted and tested.
    drawMenuBar();
    switch (currentTable) {
    case EnemyTable:
        drawLevelFilter();
        drawEnemyTable();
        break;
    case WeaponTable:
        drawWeaponTypeFilter();
        drawWeaponTable();
        break;
    case ArmorTable:
        drawArmorSlotFilter();
        drawArmorTable();
        break;
    case ResourceTable:
        drawResourceTypeFilter();
        drawResourceTable();
        break;
    case BuildingTable: drawBuildingTable(); break;
    case AbilityTable: drawAbilityTable(); break;
    case ValuableTable: drawResourceTable(); break;
    case FoodTable: drawFoodTable(); break;
    default: break;
    }
    renderer->end();
}

void DataTableScreen::drawFilterCaption(const char* caption, const Kelvane::Rect& box, float shift)
{
    const float s = uiScale;
    Kelvane::TextLabel label(caption, kTableCellColour, 0);
    const float width = renderer->measureText(label).x;
    // Takes whichever position is further left. At scale 2 with the box at x 134 and a shift of
    // 40, a caption 60 pixels wide starts at 54, while one of 90 pixels starts at 40 to keep its
    // gap of 4.
    const float left = std::min(std::floor(box.x() - shift * s), std::floor(box.x() - 2.0f * s - width));
    drawCell(caption, glm::vec2(left, std::floor(box.y() + box.height - box.height / 2.0f - lineHeight() / 2.0f)), 0,
             kTableCellColour, 0, 10.0f);
}

void DataTableScreen::drawTableChoice()
{
    drawFilterCaption("Entity Type", tableBox.bounds, 40.0f);
    tableBox.draw(*renderer, 10.0f, 1.0f, Kelvane::WHITE, Kelvane::Rect());
    const float s = uiScale;
    // A black band over the top 33 units. Its depth of 6 hides rows (depth 5 and below) that
    // scroll up behind it, and still leaves the filter boxes at 10 and the menu at 40 in front.
    renderer->drawTexture(Kelvane::Rect(0.0f, std::floor(window.y - 33.0f * s), window.x, std::floor(33.0f * s)),
                          AssetRegistry::instance().getUiImage(kTableBlank), 6.0f, Kelvane::Color{0, 0, 0, 255});
}

void DataTableScreen::drawWeaponTypeFilter()
{
    drawFilterCaption("Weapon Type", weaponTypeBox.bounds, 42.0f);
    weaponTypeBox.draw(*renderer, 10.0f, 1.0f, Kelvane::WHITE, Kelvane::Rect());
}

void DataTableScreen::drawArmorSlotFilter()
{
    drawFilterCaption("Armor type", armorSlotBox.bounds, 42.0f);
    armorSlotBox.draw(*renderer, 10.0f, 1.0f, Kelvane::WHITE, Kelvane::Rect());
}

void DataTableScreen::drawMenuBar()
{
    Kelvane::IMainGame* game = getOwner();
    const Kelvane::Texture& image = AssetRegistry::instance().getUiImage(kTableMenuImage);
    const float line = lineHeight();
    for (int k = 0; k < static_cast<int>(std::size(kTableMenu)); ++k) {
        const Kelvane::Rect rect = menuButton(k);
        const bool hovered = rect.contains(pointer);
        renderer->drawTexture(rect, image, 40.0f, Kelvane::WHITE);
        drawCell(kTableMenu[k].caption,
                 glm::vec2(std::floor(rect.x() + rect.width / 2.0f),
                           std::floor(rect.y() + rect.height / 2.0f - line / 2.0f)),
                 1, Kelvane::Color{200, 200, 200, static_cast<std::uint8_t>(hovered ? 255 : 180)}, 0, 40.1f);
        // Without an owner the buttons are still drawn and highlighted, but they take no clicks.
        if (!hovered || !game || !game->input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
            continue;
        playTableClick();
        game->input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        switchTo(kTableMenu[k].screen);
        // One press makes one switch. The buttons after the pressed one are left undrawn for this
        // frame.
        return;
    }
}
