/*
 * Opens one ability's document into a panel, takes its input and writes the edited document back
 * as a definition file. Loading fills the panel and decides whether the ability is read-only;
 * activating places and shows the panel; each input step may then end in a close or a save
 * attempt, whose outcome is handed to the caller. A save is built from the opened document with
 * the panel's edits on it and passes several refusals before a file is written. Drawing also sets
 * the close square that the next input step tests.
 */
#include "editors/animator/AbilityMaker.h"

#include <cmath>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/abilities/AbilityReader.h"
#include "data/assets/AssetRegistry.h"
#include "data/mods/ModLoader.h"
#include "editors/animator/AnimatorWidgets.h"
#include "editors/inputs/RowLayout.h"

using nlohmann::json;

namespace {

constexpr int abilityMakerBackground = 72;

} // namespace

// The ability that readAbility builds is dropped; what counts is whether it throws, and the
// exception's text becomes the reason. save() hands this function to saveDefinitionFile as its
// check.
std::string abilityRefusal(const json& document)
{
    try {
        readAbility(document);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

AbilityMaker::AbilityMaker(const EditorOptions& options) : input(options)
{
    const float s = editorScale();
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    const float w = std::floor(340.0f * s);
    const float h = std::floor(253.0f * s);
    // Centred in the window: at scale 2 in a 1920 by 1080 window the panel is 680 by 506 and
    // stands at (620, 287).
    panelRect = Kelvane::Rect(std::floor((window.x - w) / 2.0f), std::floor((window.y - h) / 2.0f), w, h);
}

void AbilityMaker::loadDefinition(const std::string& id)
{
    definitionId = id;
    // Everything of the previous ability goes before the empty id returns, so a new ability starts
    // with a blank panel, an empty document and no found file.
    input.resetPanel();
    opened = json::object();
    found.reset();
    readOnly = false;
    readOnlyReason.clear();
    if (id.empty())
        return;
    found = findDefinitionFile("abilities", id, ModLoader::instance().currentMod);
    if (!found) {
        // Saving it would make a second file of this id beside the one the game read.
        readOnly = true;
        readOnlyReason = "its file is in no mod this one can reach";
        const Ability stored = AbilityDatabase::instance().getAbility(id);
        input.nameBox.text = stored.name;
        Kelvane::getLogger("errors.log")->warn("Ability {} opens read-only: {}.", id, readOnlyReason);
        return;
    }
    opened = found->document;
    try {
        input.loadDefinition(opened);
    } catch (const std::exception& error) {
        // The load may have filled part of the panel before it threw, so the panel is emptied
        // again rather than left half read.
        input.resetPanel();
        readOnly = true;
        readOnlyReason = error.what();
        Kelvane::getLogger("errors.log")->error("Ability {} of {} opens read-only: {}", id, found->path, error.what());
    }
}

void AbilityMaker::activate()
{
    // The pictures may have changed since the maker was last open.
    input.refreshImagePicker();
    active = true;
    const float s = editorScale();
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    // One short side is enough. At scale 1 in a 1280 by 720 window the 340 wide panel moves to x
    // 940, y 0, and the Save button, placed from the moved panel, starts at x 1183, y 5.
    if (window.x < 1400.0f || window.y < 800.0f)
        panelRect = Kelvane::Rect(window.x - panelRect.width, 0.0f, panelRect.width, panelRect.height);
    saveButtonRect = Kelvane::Rect(std::floor(panelRect.x() + panelRect.width - 97.0f * s),
                                   std::floor(5.0f * s + panelRect.y()), std::floor(82.0f * s), std::floor(14.0f * s));
}

void AbilityMaker::close()
{
    active = false;
    saveHovered = false;
    closeHovered = false;
    definitionId.clear();
    input.resetPanel();
    opened = json::object();
    found.reset();
    readOnly = false;
}

json AbilityMaker::buildDocument()
{
    // The edits go onto a copy, so after a refused save the next try starts from the same opened
    // document.
    json document = opened;
    input.saveOnto(document);
    return document;
}

DefinitionSaveOutcome AbilityMaker::save()
{
    // The refusals run from the general to the particular, and each returns before anything is
    // written, with the maker still open and its edits kept.
    if (readOnly) {
        DefinitionSaveOutcome refused;
        refused.message = AnimatorText::ReadOnly;
        refused.arguments = {readOnlyReason};
        refused.id = definitionId;
        return refused;
    }
    if (input.effects.rows.empty()) {
        DefinitionSaveOutcome refused;
        refused.message = AnimatorText::NoEffect;
        refused.id = definitionId;
        return refused;
    }
    // The first faulty row is named; any others come up on later tries.
    if (const std::vector<std::string> faulty = input.missingChoices(); !faulty.empty()) {
        DefinitionSaveOutcome refused;
        refused.message = AnimatorText::Refused;
        refused.arguments = {"the value of " + faulty.front() + " is not one the game reads"};
        refused.id = definitionId;
        return refused;
    }
    // The lambda tells whether an id is already taken: the database's answer for a known ability
    // carries a non-empty id.
    DefinitionSaveOutcome outcome = saveDefinitionFile(
        "abilities", buildDocument(), definitionId, found,
        [](const std::string& id) { return !AbilityDatabase::instance().getAbility(id).id.empty(); }, abilityRefusal);
    if (!outcome.saved)
        return outcome;
    // The id comes from the outcome, since the save may have settled it for a new ability. This
    // and the reload are reached after a successful write.
    definitionId = outcome.id;
    ModLoader::instance().reloadMods();
    active = false;
    return outcome;
}

std::optional<DefinitionSaveOutcome> AbilityMaker::handleInput(Kelvane::InputManager& manager, glm::vec2 pointer)
{
    if (!active)
        return std::nullopt;
    // The panel's widgets take their input first, so the keyboard checks below see the focus as
    // this step leaves it.
    input.handleInput(manager, pointer);
    closeHovered = closeRect.contains(pointer);
    saveHovered = saveButtonRect.contains(pointer);
    if (closeHovered && manager.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
        manager.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        playAnimatorClick();
        close();
        return std::nullopt;
    }
    // While a box holds the keyboard, Escape and Ctrl+S are left alone, so typing in a box neither
    // closes the maker nor saves.
    if (!input.holdsKeyboard() && manager.isKeyPressed(SDLK_ESCAPE)) {
        manager.consumeKey(SDLK_ESCAPE);
        close();
        return std::nullopt;
    }
    const bool ctrl = manager.isKeyDown(SDLK_LCTRL) || manager.isKeyDown(SDLK_RCTRL);
    if (!input.holdsKeyboard() && ctrl && manager.isKeyPressed(SDLK_s)) {
        manager.consumeKey(SDLK_s);
        return save();
    }
    if (saveHovered && manager.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
        manager.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        playAnimatorClick();
        return save();
    }
    return std::nullopt;
}

void AbilityMaker::draw(Kelvane::Renderer& renderer, float depth)
{
    if (!active)
        return;
    const float s = editorScale();
    AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTexture(panelRect, assets.getUiImage(abilityMakerBackground), depth, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    const float top = panelRect.y() + panelRect.height;
    const float right = panelRect.x() + panelRect.width;
    glm::vec2 at{std::floor(panelRect.x() + 3.0f * s), std::floor(top - 6.0f * s)};
    input.draw(renderer, at, depth + 0.1f);
    drawSaveButton(renderer, depth);
    // The square grows in whole steps of 16 pixels: 16 at scale 1, 32 at scale 2 and still 32 at
    // scale 3.
    const float side = std::floor(std::ceil(s / 1.5f) * 16.0f);
    // Inside the panel's top-right corner rather than across it, so it stays in the window while the
    // panel stands at the window's edge.
    closeRect = Kelvane::Rect(std::floor(std::floor(right - 3.0f * s) - side), std::floor(std::floor(top - 3.0f * s) - side),
                              side, side);
    renderer.drawTile(closeRect, assets.getTileSheet(2), closeHovered ? 3 : 0, depth + 0.6f, 1.0f, Kelvane::WHITE);
}

void AbilityMaker::drawSaveButton(Kelvane::Renderer& renderer, float depth)
{
    animatorSaveButton(renderer, saveButtonRect, saveHovered, depth + 0.5f);
}
