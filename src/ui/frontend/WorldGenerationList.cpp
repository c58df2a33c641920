// The saved-world list of the world generation screen: reading it, drawing it, choosing and deleting.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/SavedWorldList.h"
#include "core/save/WorldSummary.h"
#include "data/assets/AssetRegistry.h"
#include "data/mods/ModLoader.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/frontend/WorldGenerationScreen.h"
#include "ui/tooltips/TooltipBox.h"
#include "worldgen/WorldEntry.h"
#include "worldgen/WorldSaving.h"
#include "worldgen/WorldSeed.h"
#include "ui/frontend/PageLayout.h"

namespace {

constexpr int worldListPanelImage = 143;
constexpr int worldEntrySheet = 31;
// Faces of the entry sheet, which the form's buttons share: the chosen world is lit green, a hovered one
// lighter than the rest, one that cannot be loaded brown.
constexpr int worldEntryTile = 0;
constexpr int worldEntryHoveredTile = 1;
constexpr int worldEntryMissingTile = 6;
constexpr int worldEntryChosenTile = 8;
constexpr int worldIconSheet = 2;
constexpr int worldListTextColor = 1;
constexpr int worldListNoCharacterColor = 19;
constexpr int worldListTitleMessage = 423;
constexpr int worldListEmptyMessage = 424;
constexpr int worldListYearMessage = 425;
constexpr int worldListNoCharacterMessage = 426;
constexpr int worldListNewWorldMessage = 557;
constexpr int worldListMissingModsMessage = 589;
constexpr int worldListDamagedMessage = 763;
constexpr int worldListDamagedHintMessage = 764;
constexpr int worldListClickSound = 33;

// What is wrong with a damaged world, in the player's words; the file's name fills the message's "{}".
constexpr std::pair<WorldFolderDamage, int> worldDamageMessages[] = {
    {WorldFolderDamage::FolderIsLink, 765},      {WorldFolderDamage::FolderUnreadable, 766},
    {WorldFolderDamage::FileMissing, 767},       {WorldFolderDamage::SummaryUnreadable, 768},
    {WorldFolderDamage::FileTooLarge, 769},      {WorldFolderDamage::FileIsLink, 770},
    {WorldFolderDamage::FileNotAFile, 771},      {WorldFolderDamage::FileUnreadable, 772},
};

std::string damageText(const SavedWorld& damaged)
{
    for (const auto& [damage, message] : worldDamageMessages) {
        if (damage != damaged.damage)
            continue;
        const std::string& text = MessageDatabase::instance().getMessage(message).text;
        return damaged.file.empty() ? text : Kelvane::safeFormat(text, damaged.file);
    }
    return {};
}

std::string summaryText(const nlohmann::json& summary, const char* key)
{
    const auto found = summary.find(key);
    return found != summary.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> summaryMods(const nlohmann::json& summary)
{
    std::vector<std::string> mods;
    const auto listed = summary.find("required_mods");
    if (listed != summary.end() && listed->is_array())
        for (const nlohmann::json& name : *listed)
            if (name.is_string())
                mods.push_back(name.get<std::string>());
    return mods;
}

void playListClick()
{
    AssetRegistry::instance().playSoundAtVolume(worldListClickSound,
                                                GlobalSettings::instance().getEffectsVolume(), 0);
}

} // namespace

const std::vector<std::string>& WorldGenerationScreen::missingModsOf(const std::string& folder) const
{
    static const std::vector<std::string> none;
    const auto found = missingMods.find(folder);
    return found == missingMods.end() ? none : found->second;
}

void WorldGenerationScreen::loadWorldList()
{
    world.worldSummaries.clear();
    missingMods.clear();
    damagedWorlds.clear();
    listedFolders.clear();
    for (SavedWorld& listed : listSavedWorlds(SaveGameIO::instance().savesRoot())) {
        const std::string& folder = listed.folder;
        listedFolders.push_back(folder);
        if (listed.damage != WorldFolderDamage::None) {
            if (listed.file == worldSummaryName)
                Kelvane::getLogger("errors.log")
                    ->error("Unable to load save {}. Could be corrupted general.json file. More info: {}",
                            folder, listed.detail);
            else
                Kelvane::getLogger("errors.log")
                    ->error("The world {} is damaged and cannot be played: {}", folder, listed.detail);
            damagedWorlds[folder] = {std::move(listed.summary), damageText(listed)};
            continue;
        }
        nlohmann::json summary = std::move(listed.summary);
        if (!summary.contains("required_mods"))
            summary["required_mods"] = nlohmann::json::array({coreModName});
        if (world.chosenWorld.empty())
            world.chosenWorld = folder;
        missingMods[folder] = labelMissingMods(summaryMods(summary));
        world.worldSummaries.emplace(folder, std::move(summary));
    }
}

void WorldGenerationScreen::deleteWorld(const std::string& folder)
{
    if (!world.worldSummaries.contains(folder) && !damagedWorlds.contains(folder))
        return;
    const bool wasChosen = folder == world.chosenWorld;
    // A chosen world whose load failed is dropped first, so its folder can go.
    if (wasChosen)
        resetWorldState();
    if (!SaveGameIO::instance().removeWorldFolders(folder))
        Kelvane::logError(fmt::format("The world {:?} was not wholly deleted", folder));
    clearSettlementLogs(folder);
    if (!wasChosen) {
        loadWorldList();
        return;
    }
    world.chosenWorld.clear();
    world.savedFolder.clear();
    loadWorldList();
    // The world in memory was the deleted one: whatever is chosen now is loaded, never assumed.
    if (hasSelection()) {
        startWorld(world);
        world.savedFolder = world.chosenWorld;
        return;
    }
    // The new world empties the world and loads the mods of the settings itself.
    worldNameBox.text.clear();
    seedBox.text = generateSeedText();
    newWorldFromScratch();
}

void WorldGenerationScreen::drawWorldList()
{
    AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    const float s = GlobalSettings::instance().getUiScale();
    renderer.drawTexture(listPanel, assets.getUiImage(worldListPanelImage), 20.2f, Kelvane::WHITE);
    renderer.setCurrentFont(0);

    const float fontHeight = static_cast<float>(renderer.getFontHeight());
    const float entryHeight = std::floor(2.0f * fontHeight + 4.0f * s);
    const float entryWidth = std::floor(listPanel.width - 10.0f * s);
    const float iconSide = std::floor(std::max(3.0f, s) * 7.0f);
    const int fitting = static_cast<int>((listPanel.height - 13.0f * s) / (entryHeight + 2.0f * s));
    const float maximum =
        static_cast<float>(std::max(0, static_cast<int>(listedFolders.size()) - fitting));
    if (maximum != listScroll.range) {
        const bool atEnd = listScroll.offset == listScroll.range;
        listScroll.range = maximum;
        listScroll.offset = listScroll.startsAtTop && atEnd ? maximum : 0.0f;
        if (maximum > 0.0f)
            listScroll.updateHandle();
    }
    const int first = static_cast<int>(listScroll.getOffset());
    const Kelvane::Rect clip(listPanel.x(), std::floor(6.0f * s + listPanel.y()),
                             std::floor(listPanel.width - 4.0f * s),
                             std::floor(listPanel.height - 18.0f * s));
    const bool pointerInClip = clip.contains(pointer);
    const bool busy = runGoing();
    // The first entry starts below the list's title.
    const float top = std::min(listPanel.y() + listPanel.height, listTitleY + 13.0f * s);
    const Kelvane::TileSheet& entries = assets.getTileSheet(worldEntrySheet);
    const Kelvane::TileSheet& icons = assets.getTileSheet(worldIconSheet);
    const Kelvane::Color textColor = assets.getColor(worldListTextColor);
    const MessageDatabase& messages = MessageDatabase::instance();

    int k = 0;
    for (const std::string& folder : listedFolders) {
        const int row = k++;
        if (row < first)
            continue;
        const auto readable = world.worldSummaries.find(folder);
        const auto damaged = damagedWorlds.find(folder);
        if (readable == world.worldSummaries.end() && damaged == damagedWorlds.end())
            continue;
        const nlohmann::json& summary =
            readable != world.worldSummaries.end() ? readable->second : damaged->second.summary;
        const bool isDamaged = damaged != damagedWorlds.end();
        const Kelvane::Rect entry(
            std::floor(5.0f * s + listPanel.x()),
            std::floor(top - 15.0f * s - static_cast<float>(row - first + 1) * entryHeight), entryWidth,
            entryHeight);
        const float entryTop = entry.y() + entry.height;
        const Kelvane::Rect icon(std::floor(entry.x() + entry.width - 1.6f * iconSide),
                                 std::floor(entryTop - iconSide - 6.0f * s), iconSide, iconSide);
        const std::vector<std::string>& missing = missingModsOf(folder);
        const bool playable = missing.empty() && !isDamaged;
        const bool hovered = entry.contains(pointer) && pointerInClip && !busy;
        const bool chosen = folder == world.chosenWorld;
        const int tile = !playable ? worldEntryMissingTile
                         : chosen  ? worldEntryChosenTile
                         : hovered ? worldEntryHoveredTile
                                   : worldEntryTile;
        renderer.drawTile(entry, entries, tile, 20.2f, s, Kelvane::WHITE, clip);

        // A damaged world whose summary does not read is known by its folder alone.
        const std::string shownName = summaryText(summary, "world_name");
        const auto year = summary.find("year");
        Kelvane::TextLabel firstLine(
            shownName.empty() && isDamaged
                ? Kelvane::escapeMarkup(folder)
                : fmt::format("{}, {} {}", Kelvane::escapeMarkup(shownName),
                              messages.getMessage(worldListYearMessage).text,
                              year != summary.end() && year->is_number_integer() ? year->get<long long>() : 0),
            textColor, 0);
        const std::string player = summaryText(summary, "player_name");
        Kelvane::TextLabel secondLine =
            isDamaged        ? messages.getMessage(worldListDamagedMessage)
            : player.empty() ? Kelvane::TextLabel(messages.getMessage(worldListNoCharacterMessage).text,
                                                  assets.getColor(worldListNoCharacterColor), 0)
                             : Kelvane::TextLabel(Kelvane::escapeMarkup(player), textColor, 0);
        const glm::vec2 textAt(std::round(entry.x() + 5.0f * s),
                               std::round(entryTop - fontHeight - 2.0f * s));
        renderer.drawText(firstLine, textAt, 20.3f, 0.0f, 0.0f, pointer, clip);
        renderer.drawText(secondLine, textAt - glm::vec2(0.0f, fontHeight), 20.3f, 0.0f, 0.0f, pointer, clip);

        const bool onIcon = icon.contains(pointer);
        renderer.drawTile(icon, icons, busy ? 1 : onIcon ? 3 : 0, 20.3f, s, Kelvane::WHITE, clip);
        if (isDamaged && entry.contains(pointer) && pointerInClip) {
            drawTooltipBox(renderer, entry,
                           fmt::format("{}\n{}", Kelvane::escapeMarkup(damaged->second.reason),
                                       messages.getMessage(worldListDamagedHintMessage).text));
        } else if (!missing.empty() && entry.contains(pointer) && pointerInClip) {
            std::string names;
            for (const std::string& mod : missing)
                names += (names.empty() ? "" : "\n") + Kelvane::escapeMarkup(mod);
            drawTooltipBox(
                renderer, entry,
                fmt::format("{}:\n{}", messages.getMessage(worldListMissingModsMessage).text, names));
        }
        if (!input || busy || !pointerInClip || !input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
            continue;
        if (onIcon) {
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            playListClick();
            deleteWorld(std::string(folder));
            break;
        }
        if (hovered && playable && !chosen) {
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            world.chosenWorld = folder;
            startWorld(world);
            world.savedFolder = world.chosenWorld;
            playListClick();
            break;
        }
    }
    if (listScroll.range > 0.0f)
        listScroll.draw(renderer, 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
}

void WorldGenerationScreen::drawWorldListHeader()
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const MessageDatabase& messages = MessageDatabase::instance();
    Kelvane::TextLabel title(
        messages.getMessage(listedFolders.empty() ? worldListEmptyMessage : worldListTitleMessage)
            .text,
        assets.getColor(worldListTextColor), 0);
    renderer.setCurrentFont(1);
    const glm::vec2 at = panelTitleAt(listPanel, static_cast<float>(renderer.getFontHeight()), s);
    listTitleY = at.y;
    renderer.drawText(title, at, 20.3f);
    renderer.setCurrentFont(0);

    const float side = std::floor(10.0f * s);
    const Kelvane::Rect icon(listPanel.x() + listPanel.width - 6.0f * s - side, at.y, side, side);
    Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    const bool busy = runGoing();
    const bool hovered = icon.contains(pointer);
    const bool clicked = hovered && !busy && input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
    const int tile = busy ? 9 : clicked ? 10 : hovered ? 11 : 8;
    // Over the list's panel, so that it shows.
    renderer.drawTile(icon, assets.getTileSheet(worldIconSheet), tile, 20.4f, s, Kelvane::WHITE);
    if (hovered)
        drawMessageTooltip(renderer, icon, worldListNewWorldMessage);
    if (clicked) {
        input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        world.chosenWorld.clear();
        worldNameBox.text.clear();
        seedBox.text = generateSeedText();
        newWorldFromScratch();
    }
}
