/*
 * Runs the animation editing panel from opening to saving. loadDefinition fills `opened` and
 * `found`, and the input widgets take their values from `opened`. While the maker is active,
 * handleInput lets the panel act first, then tests close and Escape, and only then rebuilds
 * `definition` from `opened` plus the panel's edits. A save hands that document to
 * saveDefinitionFile with animationRefusal as its check, then reloads the mods and opens the
 * result again. The rectangles are set once in the constructor, and input and drawing share them.
 */
#include "editors/animator/AnimationMaker.h"

#include <cmath>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/animations/AnimationDefinitionCheck.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/json/JsonRead.h"
#include "data/mods/ModLoader.h"
#include "editors/animator/AnimatorWidgets.h"
#include "editors/inputs/RowLayout.h"

using nlohmann::json;

namespace {

constexpr int animationMakerBackground = 72;

} // namespace

// Tries the document as if it were already loaded: it goes into a copy of the loaded animations,
// replacing an older one of the same id, and loops are searched in that copy. The registry itself
// stays as it was. Whatever the checks throw becomes the refusal text.
std::string animationRefusal(const json& document)
{
    try {
        checkAnimationDefinition(document);
        AnimationDefinitions all = EntityDatabase::instance().animations();
        const std::string id = jsonId(document.at("id"), "id");
        all[id] = document;
        // Loops reported under other ids do not block this save.
        for (const auto& [loopId, chain] : findAnimationLoops(all))
            if (loopId == id)
                return "its inner animations lead back to it: " + chain;
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// Lays out the panel against the right edge of the window, with y growing upwards. Button sizes
// use `b`, half the scale rounded up, so they stay whole multiples. At scale 3 in a window 1920
// wide, the panel is 420 wide from x 1500, `b` is 2, and the Save button is 180 by 50 at x 1620, y
// 21.
AnimationMaker::AnimationMaker(const EditorOptions& options) : input(options)
{
    const float s = editorScale();
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    const float width = std::floor(140.0f * s);
    panelRect = Kelvane::Rect(window.x - width, 0.0f, width, std::floor(window.y - 20.0f * s));
    const float b = std::ceil(s * 0.5f);
    saveButtonRect = Kelvane::Rect(std::floor(panelRect.x() + width * 0.5f - std::floor(90.0f * b) * 0.5f),
                                   std::floor(7.0f * s), std::floor(90.0f * b), std::floor(25.0f * b));
    closeRect = Kelvane::Rect(window.x - std::floor(16.0f * b), panelRect.y() + panelRect.height - std::floor(16.0f * b),
                              std::floor(16.0f * b), std::floor(16.0f * b));
}

void AnimationMaker::loadDefinition(const std::string& id)
{
    definitionId = id;
    input.resetPanel();
    found.reset();
    opened = json::object();
    if (!id.empty()) {
        found = findDefinitionFile("animations", id, ModLoader::instance().currentMod);
        if (found) {
            opened = found->document;
        } else if (const auto& loaded = EntityDatabase::instance().animations(); loaded.count(id) != 0) {
            // `found` stays empty here, so a later save has no earlier file to compare with or
            // remove, yet it keeps the id.
            opened = loaded.at(id);
        }
        input.loadDefinition(opened);
    }
    definition = opened;
}

void AnimationMaker::close()
{
    active = false;
    closeHovered = false;
    saveHovered = false;
    definitionId.clear();
    input.resetPanel();
    found.reset();
    opened = json::object();
    definition = opened;
}

// Starts from `opened` again on each call, so edits from an earlier call do not pile up in
// `definition`.
void AnimationMaker::refreshDefinition()
{
    definition = opened;
    input.saveOnto(definition);
}

// A refused save returns before anything is reloaded, so the panel keeps the user's edits.
DefinitionSaveOutcome AnimationMaker::save()
{
    refreshDefinition();
    DefinitionSaveOutcome outcome = saveDefinitionFile(
        "animations", definition, definitionId, found,
        [](const std::string& id) { return EntityDatabase::instance().animations().count(id) != 0; }, animationRefusal);
    if (!outcome.saved)
        return outcome;
    // The maker stays open on what was written, now the opened file.
    definitionId = outcome.id;
    ModLoader::instance().reloadMods();
    // Loading resets the panel, so the open particle's number is kept here and opened again
    // afterwards.
    const int particle = input.openParticle;
    loadDefinition(definitionId);
    input.openParticleNumber(particle);
    return outcome;
}

// Returns an outcome only when a save was tried, refused ones included; closing gives nothing.
std::optional<DefinitionSaveOutcome> AnimationMaker::handleInput(Kelvane::InputManager& manager, glm::vec2 pointer)
{
    if (!active)
        return std::nullopt;
    input.handleInput(manager, pointer);
    closeHovered = closeRect.contains(pointer);
    saveHovered = saveButtonRect.contains(pointer);
    if (closeHovered && manager.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
        manager.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        playAnimatorClick();
        close();
        return std::nullopt;
    }
    // While a field of the panel holds the keyboard, Escape and Ctrl+S are left alone here.
    if (!input.holdsKeyboard() && manager.isKeyPressed(SDLK_ESCAPE)) {
        manager.consumeKey(SDLK_ESCAPE);
        close();
        return std::nullopt;
    }
    // Must follow the panel's input, so that this step's edits are in `definition`.
    refreshDefinition();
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

void AnimationMaker::drawHeader(Kelvane::Renderer& renderer, float depth, const Kelvane::Rect& rect)
{
    const float s = editorScale();
    renderer.drawTexture(rect, AssetRegistry::instance().getUiImage(animationMakerBackground), 0.0f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    const float top = rect.y() + rect.height;
    const Kelvane::Rect band(std::floor(rect.x() + 4.0f * s), std::floor(top - 20.0f * s),
                             std::floor(rect.width - 9.0f * s), std::floor(15.0f * s));
    if (definitionId.empty())
        animatorTitle(renderer, "Creating New Animation", band, depth + 0.1f);
    else
        animatorTitle(renderer, "Editing Animation ", definitionId, band, depth + 0.1f);
}

void AnimationMaker::drawSaveButton(Kelvane::Renderer& renderer, float depth)
{
    animatorSaveButton(renderer, saveButtonRect, saveHovered, depth);
}

void AnimationMaker::draw(Kelvane::Renderer& renderer, float depth)
{
    if (!active)
        return;
    const float s = editorScale();
    drawHeader(renderer, depth, panelRect);
    renderer.drawTile(closeRect, AssetRegistry::instance().getTileSheet(2), closeHovered ? 3 : 0, depth, 1.0f,
                      Kelvane::WHITE);
    drawSaveButton(renderer, depth + 0.5f);
    const float top = panelRect.y() + panelRect.height;
    // The panel's rows start 23 scaled units below the top edge, just under the title band, which
    // ends at 20.
    glm::vec2 at{std::floor(panelRect.x() + 3.0f * s), std::floor(top - 23.0f * s)};
    input.draw(renderer, at, depth + 0.1f);
}
