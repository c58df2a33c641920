/*
 * Shows the mods in the left column and the chosen one's details in the right, and lets the player
 * enable, reorder, publish and edit them. Clicks on a row are handled while it is drawn, because
 * its rectangles are worked out anew for each drawing; the publish and edit buttons are handled in
 * input. A publication spans many input passes: startPublication begins it and continuePublication
 * polls the store until it ends. selection and iconPaths go by row number, so whatever changes
 * mods.entries must also restore the selection by name and call resolveIcons.
 */
#include "ui/frontend/ModsScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <tuple>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/SafePath.h"
#include "Kelvane/render/TextureCache.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/widgets/ToastList.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "data/assets/AssetRegistry.h"
#include "data/mods/LoaderSupport.h"
#include "data/texts/MessageDatabase.h"
#include "platform/SteamWrapper.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/settings/SettingsWidgets.h"

using nlohmann::json;

namespace {

constexpr int kModsTitle = 250;
constexpr int kModsEditLabel = 251;
constexpr int kModsPublishLabel = 317;
constexpr int kModsNoStoreText = 714;
// The mod's files the last load could not read.
constexpr int kModsUnreadText = 818;
constexpr int kModsButtonsSheet = 30;
constexpr int kModsRowSheet = 31;
constexpr int kModsArrowSheet = 2;
constexpr int kModsCheckboxOff = 93;
constexpr int kModsCheckboxHover = 94;
constexpr int kModsCheckboxOn = 95;
constexpr int kModsTextColor = 1;
constexpr int kModsAuthorColor = 3;
constexpr int kModsDamageColor = 4;
constexpr int kModsVersionColor = 17;

// One opener is shared by all screens of this class. It is empty until setEditorOpener fills it,
// and editOffered tests for that.
ModsScreen::EditorOpener& modsEditorOpener()
{
    static ModsScreen::EditorOpener opener;
    return opener;
}

// A missing key or a value that is not text gives an empty string, so optional keys such as
// "description" and the documents of damaged mods can be asked without a check.
std::string modsText(const json& document, const char* key)
{
    const auto found = document.find(key);
    return found != document.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Interface y runs upward, so a rectangle's y is its lower edge and the top is y plus height.
float modsTop(const Kelvane::Rect& rect)
{
    return rect.y() + rect.height;
}

float modsRight(const Kelvane::Rect& rect)
{
    return rect.x() + rect.width;
}

Kelvane::TextLabel modsLabel(std::string text, int colorType)
{
    Kelvane::TextLabel label(std::move(text), AssetRegistry::instance().getColor(colorType), 0);
    // Names and descriptions come from other players' mods: their brackets are text, not mark-up.
    label.parseMarkup = false;
    return label;
}

// The workshop item id in the mod's document; 0 for none, so that a stored 0 creates a new item.
std::uint64_t modsPublishId(const json& document)
{
    const auto found = document.find("steam_publish_id");
    if (found == document.end())
        return 0;
    // The JSON parser stores whole numbers without a minus sign as unsigned; the signed branch
    // below catches positive values stored as signed. A negative number or an id written as text
    // counts as none.
    if (found->is_number_unsigned())
        return found->get<std::uint64_t>();
    if (found->is_number_integer() && found->get<std::int64_t>() > 0)
        return static_cast<std::uint64_t>(found->get<std::int64_t>());
    return 0;
}

std::string modsAbsoluteFolder(const std::string& name)
{
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::absolute("data/mods/" + name, ignored);
    // With an error code, absolute does not throw but returns an empty path on failure; the
    // relative path is used then.
    return folder.empty() ? "data/mods/" + name : folder.string();
}

std::string modsDamageText(const ModEntry& entry)
{
    return Kelvane::safeFormat(MessageDatabase::instance().getMessage(entry.damageMessage).text, entry.damageDetail);
}

} // namespace

// Setting an empty function takes the edit button away, since editOffered requires an opener.
void ModsScreen::setEditorOpener(EditorOpener opener)
{
    modsEditorOpener() = std::move(opener);
}

void ModsScreen::onEntry()
{
    PreGameScreen::onEntry();
    knownSubscribedCount = 0;
    rebuildModList();
    // Measures from the panel's edges, so the panel has to be placed before this.
    layOutButtons();
}

void ModsScreen::onExit()
{
    // The rows themselves are kept, so the rebuild of the next visit starts from the mod that is
    // in the first row now and follows it by name.
    selection = 0;
}

void ModsScreen::rebuildModList()
{
    const ModEntry* chosen = selectedEntry();
    // The name is copied because the rebuild clears the entries, after which `chosen` points at
    // nothing valid.
    const std::string chosenName = chosen ? chosen->name : std::string();
    mods.rebuild(GlobalSettings::instance().mods, store());
    // Noted here so that update does not take the same items for new ones.
    knownSubscribedCount = store().subscribedIds().size();
    // The selection follows the mod to its new row. If the mod is gone, the old number stays while
    // it is in range: row 4 of a list that now has three rows becomes row 0, and an empty list
    // gives -1.
    if (!chosenName.empty() && mods.rowOf(chosenName) >= 0)
        selection = mods.rowOf(chosenName);
    if (selection >= static_cast<int>(mods.entries.size()))
        selection = mods.entries.empty() ? -1 : 0;
    resolveIcons();
}

// A store set in `workshop` takes the place of the shared one.
Kelvane::SteamWrapper& ModsScreen::store()
{
    return workshop ? *workshop : Kelvane::SteamWrapper::instance();
}

void ModsScreen::resolveIcons()
{
    Kelvane::SteamWrapper& items = store();
    // One path for each row, in row order. An empty path means no icon, and each `continue` below
    // leaves it so.
    iconPaths.assign(mods.entries.size(), std::string());
    for (std::size_t i = 0; i < mods.entries.size(); ++i) {
        const ModEntry& entry = mods.entries[i];
        const auto icon = entry.document.find("icon");
        // A mod without an icon, or with an empty name for it, is normal and is not logged; a
        // value of another type is.
        if (icon == entry.document.end() || (icon->is_string() && icon->get_ref<const std::string&>().empty()))
            continue;
        if (!icon->is_string()) {
            modLog()->error("Unable to load icon for mod {}. Cause: \"icon\" holds no text", entry.name);
            continue;
        }
        const std::string folder =
            entry.workshop ? items.getItemInstallFolder(std::stoull(entry.name)) : "data/mods/" + entry.name;
        if (folder.empty())
            continue;
        const std::optional<std::string> path =
            modFilePath(folder, icon->get<std::string>(), fmt::format("the mod.json of mod {}", entry.name));
        // The icon's name comes from the mod's own document, so a path is kept only when
        // modFilePath accepts the name and the file exists.
        if (path && Kelvane::fileExists(*path))
            iconPaths[i] = *path;
    }
}

// The pointer leads into mods.entries and holds only until the rows are rebuilt or reordered.
// Nothing selected gives null.
const ModEntry* ModsScreen::selectedEntry() const
{
    if (selection < 0 || selection >= static_cast<int>(mods.entries.size()))
        return nullptr;
    return &mods.entries[static_cast<std::size_t>(selection)];
}

// Both input and drawEditButton ask this, so the button can be clicked exactly when it is drawn.
// Without an owner the cast gives null and the answer is no.
bool ModsScreen::editOffered() const
{
    const ModEntry* entry = selectedEntry();
    const auto* game = dynamic_cast<const Game*>(getOwner());
    return entry && !entry->workshop && !entry->damaged() && modsEditorOpener() && game &&
           game->hasScreen(ScreenId::MapMaker) && isEditableMod(entry->name);
}

void ModsScreen::layOutButtons()
{
    const float s = GlobalSettings::instance().getUiScale();
    const float width = std::floor(82.0f * s);
    const float height = std::floor(14.0f * s);
    const float bottom = std::floor(panel.y() + 12.0f * s);
    // Both buttons are placed from their right edges. At scale 2 each is 164 wide: this one begins
    // 196 pixels left of the panel's right edge and the publish button ends 204 left of it, which
    // leaves a gap of 8.
    editButton = Kelvane::Rect(std::floor(modsRight(panel) - 16.0f * s) - width, bottom, width, height);
    publishButton = Kelvane::Rect(std::floor(modsRight(panel) - 102.0f * s) - width, bottom, width, height);
}

void ModsScreen::input()
{
    PreGameScreen::input();
    Kelvane::IMainGame* owner = getOwner();
    if (!owner || leaving)
        return;
    Kelvane::InputManager& input = owner->input;
    const glm::vec2 pointer = interfacePointer(input);
    if (publishButton.contains(pointer) && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON) && publishOffered()) {
        // The click is consumed even while another publication runs, so it does not reach a
        // control asked later.
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        SettingsWidgets::playClick();
        // One publication at a time: the one under way still has to write its mod's id.
        if (!publishing)
            startPublication(*selectedEntry());
    }
    // Polled on every pass and ahead of the early return below, so a publication moves on even
    // when nothing is clicked.
    continuePublication();

    editHovered = editButton.contains(pointer);
    if (!editHovered || !input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON) || !editOffered())
        return;
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    SettingsWidgets::playClick();
    // The cast cannot give null here, because editOffered has just made the same one.
    auto* game = dynamic_cast<Game*>(owner);
    // A copy, so the name stays valid for the log whatever the opener does to the rows.
    const std::string mod = selectedEntry()->name;
    if (!modsEditorOpener()(*game, mod))
        modLog()->error("The mod {} could not be opened in the editors.", mod);
}

bool ModsScreen::publishOffered() const
{
    const ModEntry* entry = selectedEntry();
    // The method is const and cannot call store(), so it makes the same choice itself.
    const Kelvane::SteamWrapper& items = workshop ? *workshop : Kelvane::SteamWrapper::instance();
    return items.initialised && entry && !entry->workshop && !entry->damaged() && entry->name != "core_2" &&
           isValidModName(entry->name) && modsText(entry->document, "author") != "Official";
}

// A mod without an item id first needs an item, and its content is sent later by
// continuePublication; a mod with an id is sent at once. If the store refuses to begin, no state
// is set and the next click tries again.
void ModsScreen::startPublication(const ModEntry& entry)
{
    Kelvane::SteamWrapper& items = store();
    if (modsPublishId(entry.document) == 0) {
        if (!items.createItem())
            return;
        publishCreating = true;
    } else {
        // A copy, so that the row's document stays as it is whatever the store does with this one.
        json document = entry.document;
        if (!items.updateWorkshopItem(document, modsAbsoluteFolder(entry.name)))
            return;
        publishCreating = false;
    }
    publishing = true;
    // The name is kept rather than the row, since the rows may be rebuilt before the store
    // answers.
    publishingMod = entry.name;
}

// Runs in two stages: while publishCreating is set it waits for the new item's id, then it writes
// the id and starts the upload; after that it waits for the upload to end. A mod that already had
// an id begins with the second stage.
void ModsScreen::continuePublication()
{
    if (!publishing)
        return;
    Kelvane::SteamWrapper& items = store();
    if (!publishCreating) {
        if (!items.isUpdatingItem())
            endPublication();
        return;
    }
    if (items.isCreatingItem())
        return;
    // From here on the later passes take the upload branch above, and publishing stays set until
    // that has finished.
    publishCreating = false;
    if (items.createdItemId == 0) {
        // Nothing was created: the mod.json stays as the player wrote it, and the next click tries again.
        modLog()->error("No workshop item could be made for mod {}; its mod.json is left as it was.", publishingMod);
        endPublication();
        return;
    }
    // The file as it is now, found by the mod's name, not by a row that may have moved meanwhile.
    std::optional<ParsedModFile> file = parseModFile("data/mods/" + publishingMod + "/mod.json");
    if (!file || !file->document.is_object()) {
        modLog()->error("The workshop item {} of mod {} could not be written into its mod.json.", items.createdItemId,
                        publishingMod);
        endPublication();
        return;
    }
    // The stored id makes the next publication of this mod update the same item instead of
    // creating another.
    file->document["steam_publish_id"] = items.createdItemId;
    // Dropped before the upload and the write, so the key reaches neither.
    file->document.erase("enabled");
    if (!items.updateWorkshopItem(file->document, modsAbsoluteFolder(publishingMod))) {
        endPublication();
        return;
    }
    // The rebuild reads the file again, which gives the row's document the new id for
    // startPublication to find. The publication itself is still running at this point.
    if (writeBackModFile(*file, tabIndentedJson(file->document)))
        rebuildModList();
}

void ModsScreen::endPublication()
{
    // Clearing this lets the next click on the publish button start a publication.
    publishing = false;
    publishCreating = false;
    publishingMod.clear();
}

void ModsScreen::update(float milliseconds)
{
    PreGameScreen::update(milliseconds);
    const Kelvane::SteamWrapper& items = store();
    // Items can be subscribed while the screen is open, and a changed count is the sign for it. An
    // item given up meanwhile keeps its row until the next full rebuild.
    if (items.subscribedIds().size() != knownSubscribedCount) {
        const ModEntry* chosen = selectedEntry();
        const std::string chosenName = chosen ? chosen->name : std::string();
        mods.addWorkshopItems(GlobalSettings::instance().mods, items);
        knownSubscribedCount = items.subscribedIds().size();
        // addWorkshopItems removes no row, so the chosen mod still has one and the lookup cannot
        // give -1.
        if (!chosenName.empty())
            selection = mods.rowOf(chosenName);
        resolveIcons();
    }
}

void ModsScreen::drawContent()
{
    drawFrame(kModsTitle);
    // The font is state of the renderer, so the previous one is put back at the end for whatever
    // is drawn next.
    const int previous = renderer.currentFont;
    renderer.setCurrentFont(3);
    const glm::vec2 pointer =
        getOwner() ? interfacePointer(getOwner()->input) : glm::vec2(-1.0f, -1.0f);
    drawModList(pointer);
    // Asked only after the list is drawn, because a click there can change the selection or
    // rebuild the rows within this frame.
    if (selectedEntry())
        drawModDetails();
    drawPublishButton(pointer);
    drawEditButton(pointer);
    renderer.setCurrentFont(previous);
}

void ModsScreen::drawModList(glm::vec2 pointer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& column = leftColumn;
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    listArea = Kelvane::Rect(column.x(), std::floor(column.y() + 6.0f * s), column.width,
                             std::floor(column.height - 18.0f * s));
    // Name and author are two lines: a tall font makes the row taller, never the lines overflow it.
    const float rowHeight = std::floor(std::max(lineHeight + 14.0f * s, 2.0f * lineHeight + 6.0f * s));
    // At scale 2 with a line height of 20, a row is the larger of 48 and 52, so 52, and the step
    // to the next row is 56.
    const float step = rowHeight + std::floor(2.0f * s);
    const float content = static_cast<float>(mods.entries.size()) * step;
    // Ten rows with a step of 56 need 560 pixels; a column 400 high shows 360 of them at scale 2,
    // which leaves a range of 200. The range is fitted before the scroll position is read, because
    // the list may have become shorter.
    fitColumnRange(leftScroll, std::max(0.0f, std::ceil(content - (column.height - 20.0f * s))));
    const float scrolled = columnScrolled(leftScroll);

    const std::vector<std::string>& enabled = GlobalSettings::instance().mods;
    rows.clear();
    for (std::size_t i = 0; i < mods.entries.size(); ++i) {
        RowLayout layout;
        // Later rows lie lower, so their distance is subtracted, and scrolling down the list adds
        // to y and lifts them all.
        const float bottom = std::floor(modsTop(column) - 36.0f * s - static_cast<float>(i) * step + scrolled);
        layout.row = Kelvane::Rect(std::floor(column.x() + 7.0f * s), bottom, std::floor(column.width - 14.0f * s),
                                   rowHeight);
        const float iconSide = std::floor(rowHeight - 10.0f * s);
        layout.icon = Kelvane::Rect(std::floor(layout.row.x() + 5.0f * s),
                                    std::floor(bottom + (rowHeight - iconSide) / 2.0f), iconSide, iconSide);
        const float box = std::floor(7.0f * s);
        layout.checkBox = Kelvane::Rect(std::floor(modsRight(layout.row) - 11.0f * s),
                                        std::floor(bottom + (rowHeight - box) / 2.0f), box, box);
        const float arrowsRight = layout.checkBox.x() - std::floor(s);
        const float frameTop = modsTop(layout.icon) + std::floor(2.0f * s);
        const float frameBottom = layout.icon.y() - std::floor(2.0f * s);
        // An arrow that may not be used keeps its empty rectangle, and drawModRow skips arrows
        // without width.
        if (mods.arrowPartner(static_cast<int>(i), -1, enabled))
            layout.upArrow = Kelvane::Rect(arrowsRight - box, frameTop - box, box, box);
        if (mods.arrowPartner(static_cast<int>(i), 1, enabled))
            layout.downArrow = Kelvane::Rect(arrowsRight - box, frameBottom, box, box);
        rows.push_back(layout);
    }
    const bool pointerInList = listArea.contains(pointer);
    bool changed = false;
    // The call stands before `||`, so the remaining rows are still drawn after one has reported a
    // change.
    for (std::size_t i = 0; i < rows.size(); ++i)
        changed = drawModRow(i, rows[i], pointer, pointerInList) || changed;
    // Put off until all rows are drawn: a rebuild replaces the entries that drawModRow refers to
    // and the order that `rows` was laid out for.
    if (changed)
        rebuildModList();
}

// Draws one row, acts on a click in it and returns whether the enabled list changed. The arrows
// are tested first, then the box, then the row as a whole; each consumes the press, so a click on
// an arrow does not also select the row beneath it.
bool ModsScreen::drawModRow(std::size_t index, const RowLayout& layout, glm::vec2 pointer, bool pointerInList)
{
    GlobalSettings& settings = GlobalSettings::instance();
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = settings.getUiScale();
    const ModEntry& entry = mods.entries[index];
    const bool enabled = settings.isModEnabled(entry.name);
    Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
    // Read once for both arrows. The box and the row ask the input again, because an arrow may
    // have consumed the press by then.
    const bool clicked = input && pointerInList && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
    const Kelvane::Rect& clip = listArea;

    bool changed = false;
    // Each arrow has its plain picture at `tile`, the clicked one at +2 and the hovered one at +3:
    // 8, 10 and 11 for up, 4, 6 and 7 for down.
    for (auto [arrow, direction, tile] : {std::tuple{&layout.upArrow, -1, 8}, std::tuple{&layout.downArrow, 1, 4}}) {
        if (arrow->width <= 0.0f)
            continue;
        int shown = tile;
        if (pointerInList && arrow->contains(pointer)) {
            shown = tile + 3;
            if (clicked) {
                input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                shown = tile + 2;
                const std::optional<std::string> partner = mods.arrowPartner(static_cast<int>(index), direction, settings.mods);
                if (partner && ModList::swapNames(settings.mods, entry.name, *partner)) {
                    // The settings hold the list twice, as `mods` and inside the document, and
                    // both have to agree before the save.
                    settings.document["mods"] = settings.mods;
                    SettingsWidgets::save();
                    changed = true;
                }
            }
        }
        renderer.drawTile(*arrow, assets.getTileSheet(kModsArrowSheet), shown, 20.5f, s, Kelvane::WHITE, clip);
    }

    const bool overBox = pointerInList && layout.checkBox.contains(pointer);
    if (overBox && input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
        // Consumed before the rule is asked, so a refused click on the core mod's box does not
        // select the row instead.
        input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        if (ModList::canToggle(entry, enabled)) {
            SettingsWidgets::playClick();
            SettingsWidgets::reportSave(enabled ? settings.removeMod(entry.name) : settings.addMod(entry.name));
            changed = true;
        }
    }
    // Asked again after the click, so the box shows its new state in this same frame.
    const bool ticked = settings.isModEnabled(entry.name);
    const int boxPicture = ticked ? kModsCheckboxOn : (overBox ? kModsCheckboxHover : kModsCheckboxOff);
    renderer.drawTexture(layout.checkBox, assets.getUiImage(boxPicture), 20.5f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, clip);

    const bool selected = static_cast<int>(index) == selection;
    const bool overRow = pointerInList && layout.row.contains(pointer);
    if (!selected && overRow && input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
        input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        selection = static_cast<int>(index);
        SettingsWidgets::playClick();
        // The details of another mod are read from the beginning, which is offset `range` for a
        // column that starts at its top and 0 otherwise.
        rightScroll.offset = rightScroll.startsAtTop ? rightScroll.range : 0.0f;
        if (rightScroll.range > 0.0f)
            rightScroll.updateHandle();
    }
    // Compares with selection anew instead of using `selected`, so a row clicked just now is
    // already drawn as chosen.
    const int background = static_cast<int>(index) == selection ? 0 : (overRow ? 1 : 2);
    renderer.drawTile(layout.row, assets.getTileSheet(kModsRowSheet), background, 20.3f, s, Kelvane::WHITE, clip);
    const Kelvane::Rect frame(layout.icon.x() - std::floor(2.0f * s), layout.icon.y() - std::floor(2.0f * s),
                              layout.icon.width + std::floor(4.0f * s), layout.icon.height + std::floor(4.0f * s));
    renderer.drawTile(frame, assets.getTileSheet(kModsButtonsSheet), 10, 20.4f, s, Kelvane::WHITE, clip);
    if (index < iconPaths.size() && !iconPaths[index].empty())
        renderer.drawTexture(layout.icon, Kelvane::TextureCache::getTexture(iconPaths[index]), 20.45f,
                             Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, clip);

    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const float textLeft = std::floor(modsRight(frame) + 3.0f * s);
    const float nameBottom = std::floor(modsTop(layout.row) - 3.0f * s - lineHeight);
    // A damaged mod may have no readable name, so its folder name or item id is shown, with the
    // damage in place of the author.
    Kelvane::TextLabel name = modsLabel(entry.damaged() ? entry.name : modsText(entry.document, "name"), kModsTextColor);
    // Only the presence of "is_owner" counts here, not its value.
    if (entry.workshop && entry.document.contains("is_owner"))
        name.text = "[W] " + name.text;
    Kelvane::TextLabel second = entry.damaged() ? modsLabel(modsDamageText(entry), kModsDamageColor)
                                                : modsLabel(modsText(entry.document, "author"), kModsAuthorColor);
    // Long names stop short of the arrows and the box.
    const Kelvane::Rect textClip(textLeft, std::max(clip.y(), layout.row.y()),
                                 std::max(0.0f, std::min(layout.checkBox.x() - std::floor(8.0f * s), modsRight(clip)) - textLeft),
                                 std::max(0.0f, std::min(modsTop(clip), modsTop(layout.row)) - std::max(clip.y(), layout.row.y())));
    // The clip is the part of the row inside the list. A row from 300 to 352 over a list that
    // begins at 340 leaves 12 pixels, and a row wholly below it leaves 0, so its text is skipped.
    if (textClip.width >= 1.0f && textClip.height >= 1.0f) {
        renderer.drawTextAt(name, {textLeft, nameBottom}, textClip, 20.5f);
        renderer.drawTextAt(second, {textLeft, nameBottom - lineHeight}, textClip, 20.5f);
    }
    return changed;
}

// Needs a selected row, which drawContent checks. textHeight grows with each block drawn; it
// places the list of unread files and finally sets the scroll range.
void ModsScreen::drawModDetails()
{
    const ModEntry& entry = *selectedEntry();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& column = rightColumn;
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const Kelvane::Rect clip(column.x(), std::floor(column.y() + 6.0f * s), column.width,
                             std::floor(column.height - 18.0f * s));
    const float firstLine = std::floor(modsTop(column) - 17.0f * s - lineHeight);
    const int wrap = static_cast<int>(column.width - 18.0f * s);
    const float left = std::floor(column.x() + 9.0f * s);

    // A damaged mod has no description here, which leaves the space two lines below its name free
    // for the damage text.
    Kelvane::TextLabel body = modsLabel(
        fmt::format("{}\n\n{}", entry.damaged() ? entry.name : modsText(entry.document, "name"),
                    entry.damaged() ? std::string() : modsText(entry.document, "description")),
        kModsTextColor);
    body.wrapWidth = wrap;
    renderer.drawTextAt(body, {left, firstLine + columnScrolled(rightScroll)}, clip, 20.4f);
    float textHeight = renderer.measureText(body).y;
    if (entry.damaged()) {
        Kelvane::TextLabel damage = modsLabel(modsDamageText(entry), kModsDamageColor);
        damage.wrapWidth = wrap;
        renderer.drawTextAt(damage, {left, firstLine - 2.0f * lineHeight + columnScrolled(rightScroll)}, clip, 20.4f);
        textHeight += renderer.measureText(damage).y;
    }
    if (const std::string unread = unreadFilesOfMod(entry.name); !unread.empty() && !entry.damaged()) {
        Kelvane::TextLabel files = modsLabel(
            Kelvane::safeFormat(MessageDatabase::instance().getMessage(kModsUnreadText).text, unread), kModsDamageColor);
        files.wrapWidth = wrap;
        // One empty line separates this from the text above: with 100 pixels used and lines of 20,
        // it starts 120 below the first line.
        renderer.drawTextAt(files, {left, firstLine - textHeight - lineHeight + columnScrolled(rightScroll)}, clip,
                            20.4f);
        textHeight += lineHeight + renderer.measureText(files).y;
    }
    // The full height is known only now, so the text above was scrolled by the range of the
    // previous drawing. At scale 2, 500 pixels of text in a column 400 high give a range of 152.
    fitColumnRange(rightScroll, std::max(0.0f, textHeight - (column.height - 26.0f * s)));

    if (!entry.damaged()) {
        Kelvane::TextLabel version = modsLabel(modsText(entry.document, "version"), kModsVersionColor);
        version.alignment = 2;
        // Drawn without the scroll offset, so the version stays in its corner while the text
        // moves.
        renderer.drawText(version, {std::floor(modsRight(column) - 9.0f * s), firstLine}, 20.4f);
    }
    // Publishing would be offered for this mod, but the workshop is reached only through the store client.
    const bool publishable = !entry.workshop && !entry.damaged() && modsText(entry.document, "author") != "Official";
    if (publishable && !store().initialised) {
        const Kelvane::TextLabel& note = MessageDatabase::instance().getMessage(kModsNoStoreText);
        Kelvane::TextLabel label(note.text, note.color, 0);
        label.wrapWidth = wrap;
        // The position is that of the first line, so the height less one line is added to rest the
        // last line on the margin. With the margin at 116 and three lines of 20, they stand at
        // 156, 136 and 116.
        renderer.drawText(label, {left, std::floor(column.y() + 8.0f * s) + renderer.measureText(label).y - lineHeight},
                          20.45f);
    }
}

void ModsScreen::drawEditButton(glm::vec2 pointer)
{
    if (!editOffered())
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const bool hovered = editButton.contains(pointer);
    renderer.drawTile(editButton, AssetRegistry::instance().getTileSheet(kModsRowSheet), hovered ? 1 : 0, 20.5f, s,
                      Kelvane::WHITE);
    Kelvane::TextLabel label = modsLabel(MessageDatabase::instance().getMessage(kModsEditLabel).text, kModsTextColor);
    label.alignment = 1;
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    // The text is centred on the button: a line of 20 in a button 28 high starts 4 pixels above
    // its lower edge.
    renderer.drawText(label,
                      {std::floor(editButton.x() + editButton.width / 2.0f),
                       std::floor(editButton.y() + editButton.height / 2.0f - lineHeight / 2.0f)},
                      20.6f);
}

void ModsScreen::drawPublishButton(glm::vec2 pointer)
{
    if (!publishOffered())
        return;
    const float s = GlobalSettings::instance().getUiScale();
    // The third picture shows while any publication runs, whichever mod is selected, because input
    // starts no second one until it ends.
    const int tile = publishing ? 2 : (publishButton.contains(pointer) ? 1 : 0);
    renderer.drawTile(publishButton, AssetRegistry::instance().getTileSheet(kModsRowSheet), tile, 20.5f, s,
                      Kelvane::WHITE);
    Kelvane::TextLabel label = modsLabel(MessageDatabase::instance().getMessage(kModsPublishLabel).text, kModsTextColor);
    label.alignment = 1;
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(label,
                      {std::floor(publishButton.x() + publishButton.width / 2.0f),
                       std::floor(publishButton.y() + publishButton.height / 2.0f - lineHeight / 2.0f)},
                      20.6f);
}
