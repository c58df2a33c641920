/*
 * Lays out and draws the panel, tabs, form, saved records and readouts of the procedural map
 * editor in window pixels, with y growing upwards. drawInterface() is the way in: it points ui at
 * the renderer it was given, and the drawing methods work through that pointer until it goes back
 * to uiRenderer. drawForm() has to run before drawSavedSettings(), as it leaves in savedTop the
 * height from which the saved rows are counted. Clicks on tabs and saved rows are handled while
 * they are drawn, so drawing can reset the form, open a record or leave the screen.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <glm/common.hpp>
#include <SDL2/SDL_keycode.h>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "Kelvane/util/SafeFormat.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WorldDatabase.h"
#include "editors/inputs/EntityConfigInputs.h"
#include "editors/inputs/RowLayout.h"
#include "editors/procedural/ProceduralMapMakerScreen.h"
#include "editors/procedural/ProceduralSettingsFile.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/tooltips/TooltipBox.h"
#include "worldgen/LocalMapGenerator.h"

namespace {

constexpr int kProceduralDrawClickSound = 33;
constexpr int kProceduralDrawBlank = 1;
constexpr int kProceduralPanel = 72;
constexpr int kProceduralTabImage = 119;
constexpr int kProceduralOpenText = 259;
constexpr float kProceduralLabelWidth = 48.0f;
// The width of each of the panel's two columns, in interface units.
constexpr float kProceduralColumn = 121.0f;
const Kelvane::Color kRefusedTint{230, 120, 90, 255};
const Kelvane::Color kProceduralNoticeColour{230, 190, 90, 255};

struct ProceduralTab
{
    const char* caption;
    // -2 a new record, -1 the main menu.
    int screen;
};

// menuTab() and drawMenuBar() index this table, and its order is the order of the tabs from left
// to right. The two negative numbers work as marks only while no ScreenId has the same value.
const ProceduralTab kProceduralTabs[] = {
    {"[color=243,225,107,255]N[/color]ew Map", -2},
    {"[color=243,225,107,255]F1[/color]. Map Editor", ScreenId::MapMaker},
    {"[color=243,225,107,255]F2[/color]. Abilities", ScreenId::Animator},
    {"[color=243,225,107,255]F4[/color]. Main Menu", -1},
};

// Indexed by the number that is cast to ProceduralEditState::Tile, so the order must follow that
// enum, and the entries before HillWall go in the first column. A missing entry would be a null
// pointer, which drawForm() turns into a std::string.
const char* const kTileLabels[ProceduralEditState::TileCount] = {
    "Background:", "Undergr. BG:", "Undergr. Wall:", "River:", "Road:",
    "Bridge:", "Hill wall:", "Slope Up:", "Slope Down:",
};
// In the order of pairBoxes and state.pairRefused. drawReadouts() cuts off the last character to
// name the pair in a message, so each label has to end in its colon.
const char* const kPairLabels[3] = {"Hill Size:", "Hills Amount:", "Slope Amount:"};

void playProceduralTabClick()
{
    AssetRegistry::instance().playSoundAtVolume(kProceduralDrawClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

} // namespace

Kelvane::Rect ProceduralMapMakerScreen::leftPanelArea() const
{
    // The column is rounded down before it is doubled, because drawForm() places the second column
    // at the same rounded width. At a scale of 1.5 that gives 181 and 362, where rounding the sum
    // would give 363.
    return Kelvane::Rect(0.0f, 0.0f, 2.0f * std::floor(kProceduralColumn * scale), window.y);
}

// Tab widths depend on their captions, so the place of one tab is found by adding up those before
// it. An index past the table gives an empty rectangle. The text is measured through ui, which
// must already point to a renderer with its font loaded.
Kelvane::Rect ProceduralMapMakerScreen::menuTab(std::size_t index) const
{
    const float s = scale;
    const float height = std::floor(17.0f * s);
    float x = leftPanelArea().width + std::floor(3.0f * s);
    for (std::size_t i = 0; i < std::size(kProceduralTabs); ++i) {
        const Kelvane::TextLabel caption(kProceduralTabs[i].caption, Kelvane::WHITE, 1);
        const float width = std::max(std::floor(56.0f * s), std::ceil(ui->measureText(caption).x + 6.0f * s));
        if (i == index)
            return Kelvane::Rect(x, window.y - height, width, height);
        x += width + std::floor(1.0f * s);
    }
    return Kelvane::Rect();
}

// Row 0 is the topmost and higher rows lie further down. With scale 1 and savedTop 200, top is
// 186, row 0 covers 177 to 185 and row 1 starts at 168, which leaves one pixel between them.
Kelvane::Rect ProceduralMapMakerScreen::savedRow(int row) const
{
    const float s = scale;
    const float pitch = std::floor(9.0f * s);
    const float top = savedTop - std::floor(14.0f * s);
    return Kelvane::Rect(std::floor((kProceduralColumn + 4.0f) * s), top - static_cast<float>(row + 1) * pitch,
                         std::floor(113.0f * s), pitch - std::floor(s));
}

void ProceduralMapMakerScreen::drawInterface(Kelvane::Renderer& renderer)
{
    Kelvane::IMainGame* game = getOwner();
    if (!game)
        return;
    ui = &renderer;
    Kelvane::InputManager& input = game->input;
    const glm::vec2 pointer = interfacePointer(input);
    ui->drawTexture(leftPanelArea(), AssetRegistry::instance().getUiImage(kProceduralPanel), 0.0f, Kelvane::WHITE);
    drawMenuBar(input, pointer);
    drawForm(pointer);
    drawSavedSettings(input, pointer);
    drawPreviewChoosers();
    drawReadouts(pointer);
    drawNotices(*ui, scale);
    ui = &uiRenderer;
}

void ProceduralMapMakerScreen::drawMenuBar(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const Kelvane::Texture& image = AssetRegistry::instance().getUiImage(kProceduralTabImage);
    const float line = static_cast<float>(ui->getFontHeight());
    for (std::size_t i = 0; i < std::size(kProceduralTabs); ++i) {
        const Kelvane::Rect rect = menuTab(i);
        const bool hovered = rect.contains(pointer);
        ui->drawTexture(rect, image, 40.0f, Kelvane::Color{200, 200, 200, hovered ? 255 : 180});
        Kelvane::TextLabel caption(kProceduralTabs[i].caption, Kelvane::Color{200, 200, 200, 255}, 1);
        ui->drawText(caption,
                     glm::floor(glm::vec2(rect.x() + rect.width / 2.0f, rect.y() + (rect.height - line) / 2.0f)),
                     40.1f);
        if (!hovered || !input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
            continue;
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        playProceduralTabClick();
        if (kProceduralTabs[i].screen == -2) {
            resetForm();
            // The tab empties the preview too; the key keeps it until the next change.
            resetLocalMap();
            // refresh() builds a new preview when the two revisions differ, so marking the present
            // one as previewed keeps the map empty. It must come after resetForm(), which starts a
            // new record and may change shapeRevision.
            previewedRevision = state.shapeRevision;
        } else if (kProceduralTabs[i].screen == -1) {
            leaveToMainMenu();
        } else {
            switchTo(kProceduralTabs[i].screen);
        }
        return;
    }
}

// Rows are stacked from the top down: each layout call moves pen below its row, and the gap is
// taken off after it. The boxes are placed anew on each draw, so they follow the scale and the
// label widths.
void ProceduralMapMakerScreen::drawForm(glm::vec2 pointer)
{
    const float s = scale;
    const float column = std::floor(kProceduralColumn * s);
    const float gap = std::floor(2.0f * s);
    const float top = window.y - std::floor(20.0f * s);
    // Two columns: the ground and its tiles with the spawns below them, then the hills with the saved
    // records below them.
    Kelvane::Rect area(0.0f, 0.0f, column, window.y);
    glm::vec2 pen(std::floor(4.0f * s), top);
    // One label column per form column, as wide as its longest label, so that its boxes stand one
    // under another; a box ends before the next column, the last column's inside the panel's frame.
    float labels = kProceduralLabelWidth;
    float right = column - gap;
    // Holds area, pen, labels and right by reference: changing those four further down moves the
    // same row code to the second column.
    auto row = [&](Kelvane::InputBox& box, const std::string& label) {
        // At scale 1 with labels of 48 the first column leaves 119 - 4 - 48 = 67 for a box and the
        // second 238 - 125 - 48 = 65, so the preferred 68 gives way in both.
        fitWidth(box, std::min(std::floor(68.0f * s), right - pen.x - std::floor(labels * s)));
        layoutInputRow(box, label, pen, *ui, labels, 20.0f, area);
        pen.y -= gap;
    };
    for (const char* label : {"Name:", "Biome:"})
        labels = labelColumnUnits(*ui, {label}, labels);
    for (int tile = 0; tile < ProceduralEditState::HillWall; ++tile)
        labels = labelColumnUnits(*ui, {kTileLabels[tile]}, labels);
    row(nameBox, "Name:");
    row(biomeBox, "Biome:");
    for (int tile = 0; tile < ProceduralEditState::HillWall; ++tile)
        row(tileBoxes[static_cast<std::size_t>(tile)], kTileLabels[tile]);
    const float spawnTop = pen.y;
    area = Kelvane::Rect(column, 0.0f, column, window.y);
    pen = glm::vec2(column + std::floor(4.0f * s), top);
    labels = kProceduralLabelWidth;
    right = 2.0f * column - std::floor(4.0f * s);
    for (int tile = ProceduralEditState::HillWall; tile < ProceduralEditState::TileCount; ++tile)
        labels = labelColumnUnits(*ui, {kTileLabels[tile]}, labels);
    for (const char* label : kPairLabels)
        labels = labelColumnUnits(*ui, {label}, labels);
    for (int tile = ProceduralEditState::HillWall; tile < ProceduralEditState::TileCount; ++tile)
        row(tileBoxes[static_cast<std::size_t>(tile)], kTileLabels[tile]);
    for (std::size_t pair = 0; pair < pairBoxes.size(); ++pair) {
        // The row layout puts the second box 23 units after the first.
        const float secondLeft = pen.x + std::floor(labels * s) + std::floor(23.0f * s);
        // At scale 1 with labels of 48 the second box starts at 196 and has 42 left, so it keeps
        // 30; labels of 62 put it at 210 and narrow it to 28.
        fitWidth(pairBoxes[pair][1], std::min(std::floor(30.0f * s), right - secondLeft));
        layoutInputRowWithWidget(pairBoxes[pair][0], pairBoxes[pair][1], kPairLabels[pair], pen, *ui, labels, 20.0f,
                                 area);
        if (state.pairRefused[pair]) {
            for (const Kelvane::IntegerInputBox& box : pairBoxes[pair])
                ui->drawTexture(box.bounds, AssetRegistry::instance().getUiImage(kProceduralDrawBlank), 19.5f,
                                Kelvane::Color{kRefusedTint.r, kRefusedTint.g, kRefusedTint.b, 120});
        }
        pen.y -= gap;
    }
    savedTop = std::floor(pen.y - 6.0f * s);
    // The spawns fill the first column under its last row.
    glm::vec2 listAt(std::floor(5.0f * s), std::floor(spawnTop - 12.0f * s));
    // The band reaches from the list's start down to 8 units above the window's bottom, but is at
    // least 26. At scale 1 a spawnTop of 150 gives 138 - 8 = 130, while 40 gives 28 - 8 = 20,
    // raised to 26.
    entityList->bandHeight = std::max(std::floor(26.0f * s), std::floor(listAt.y - 2.0f * s - 6.0f * s));
    entityList->draw(*ui, listAt, 10.0f);
    (void)pointer;
}

void ProceduralMapMakerScreen::drawSavedSettings(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const float s = scale;
    const float line = static_cast<float>(ui->getFontHeight());
    const Kelvane::Rect header(std::floor((kProceduralColumn + 23.0f) * s), savedTop - std::floor(12.0f * s),
                               std::floor(70.0f * s), std::floor(12.0f * s));
    ui->drawTexture(header, AssetRegistry::instance().getUiImage(kProceduralTabImage), 5.0f, Kelvane::WHITE);
    Kelvane::TextLabel title("Saved Map Settings", editorTextColor, 1);
    ui->drawText(title, glm::floor(glm::vec2(header.x() + header.width / 2.0f, header.y() + (header.height - line) / 2.0f)),
                 5.1f);
    if (state.settings.biome < 1)
        return;
    const std::vector<ProceduralMapSettings>& records =
        WorldDatabase::instance().getBiomeMapSettings(state.settings.biome);
    const int count = static_cast<int>(records.size());
    // The last row is the lowest, so it gives the y of the area, and the height runs up to the top
    // of row 0. The gaps between rows are inside, so the wheel works there too.
    const Kelvane::Rect listArea(savedRow(0).x(), savedRow(kShownRecords - 1).y(), savedRow(0).width,
                                 savedRow(0).y() + savedRow(0).height - savedRow(kShownRecords - 1).y());
    if (listArea.contains(pointer)) {
        const int steps =
            (input.isKeyPressed(Kelvane::WHEEL_DOWN) ? 1 : 0) - (input.isKeyPressed(Kelvane::WHEEL_UP) ? 1 : 0);
        if (steps != 0) {
            input.consumeKey(Kelvane::WHEEL_UP);
            input.consumeKey(Kelvane::WHEEL_DOWN);
        }
        listStart += steps;
    }
    // Clamped on each draw and not only after the wheel, since another biome can have fewer
    // records. If ten rows were shown, 12 records would allow a start of 0 to 2, and 7 records
    // only 0.
    listStart = std::clamp(listStart, 0, std::max(0, count - kShownRecords));
    // Only the id is noted in the loop. openRecord() can change state.editedIndex, which the rows
    // still to be drawn compare with their own id.
    int open = 0;
    for (int row = 0; row < kShownRecords && listStart + row < count; ++row) {
        const ProceduralMapSettings& record = records[static_cast<std::size_t>(listStart + row)];
        const Kelvane::Rect rect = savedRow(row);
        const bool hovered = rect.contains(pointer);
        const bool edited = record.id == state.editedIndex;
        ui->drawTexture(rect, AssetRegistry::instance().getUiImage(kProceduralDrawBlank), 5.0f,
                        hovered  ? Kelvane::Color{95, 85, 60, 230}
                        : edited ? Kelvane::Color{60, 90, 60, 230}
                                 : Kelvane::Color{61, 55, 42, 200});
        Kelvane::TextLabel name(fmt::format("{} {}", record.id, record.name), editorTextColor, 0);
        // The name is free text, so a piece of it that looks like a colour tag is shown as it
        // stands and not read as markup.
        name.parseMarkup = false;
        ui->drawText(name, glm::floor(glm::vec2(rect.x() + 2.0f * s, rect.y() + (rect.height - line) / 2.0f)), 5.1f,
                     0.0f, 0.0f, {-1.0f, -1.0f}, rect);
        if (!hovered)
            continue;
        // F5 opens the row under the pointer, as a click does.
        if (input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON) || input.isKeyPressed(SDLK_F5)) {
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            input.consumeKey(SDLK_F5);
            open = record.id;
        } else {
            drawMessageTooltip(*ui, rect, kProceduralOpenText);
        }
    }
    if (open > 0) {
        playProceduralTabClick();
        openRecord(open);
    }
}

void ProceduralMapMakerScreen::drawReadouts(glm::vec2 pointer)
{
    const float s = scale;
    const Kelvane::Rect& view = previewCamera.view;
    const glm::vec2 world(view.x() + pointer.x / previewCamera.scale, view.y() + pointer.y / previewCamera.scale);
    // Rounded down and not cut towards zero: with a tileSize of 16, 40 lies in tile 2 and -5 in
    // tile -1, which a bare cast would call 0.
    const int x = static_cast<int>(std::floor(world.x / tileSize));
    const int y = static_cast<int>(std::floor(world.y / tileSize));
    Kelvane::TextLabel level(fmt::format("Current z-level: {}", zLevel), Kelvane::WHITE, 2);
    ui->drawText(level, {window.x - std::floor(3.0f * s), std::floor(13.0f * s)}, 40.0f);
    Kelvane::TextLabel tile(fmt::format("{},{}", x, y), Kelvane::WHITE, 2);
    ui->drawText(tile, {window.x - std::floor(3.0f * s), std::floor(3.0f * s)}, 40.0f);
    if (!notice.empty()) {
        Kelvane::TextLabel text(notice, kProceduralNoticeColour, 0);
        text.parseMarkup = false;
        // Across the preview, above the refusals: a notice naming a file keeps to a few lines there, where
        // the form's second column let it climb over the form.
        const float left = leftPanelArea().width + std::floor(4.0f * s);
        text.wrapWidth = static_cast<int>(std::floor(window.x - left - 4.0f * s));
        drawNoticeUpFrom(*ui, text, {left, std::floor(30.0f * s)}, 40.0f);
    }
    // Each pair has its own line at 3, 13 or 23 units, whether or not the others are refused, so
    // all three start below the notice at 30.
    for (std::size_t pair = 0; pair < state.pairRefused.size(); ++pair) {
        if (!state.pairRefused[pair])
            continue;
        Kelvane::TextLabel text(
            Kelvane::safeFormat(MessageDatabase::instance().getMessage(ProceduralEditorText::BadPair).text,
                                std::string(kPairLabels[pair]).substr(0, std::string(kPairLabels[pair]).size() - 1)),
            kProceduralNoticeColour, 0);
        text.parseMarkup = false;
        ui->drawText(text, {leftPanelArea().width + std::floor(4.0f * s), std::floor(3.0f * s + 10.0f * s * static_cast<float>(pair))},
                     40.0f);
    }
}
