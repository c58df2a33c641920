#include "editors/animator/AnimatorScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/map/GridShapes.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/AbilityUser.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Name.h"
#include "components/Sight.h"
#include "components/Statistics.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/drawing/LevelDrawing.h"
#include "core/drawing/RevealAllTiles.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/animations/AnimationBuilder.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WorldDatabase.h"
#include "editors/animator/AbilityMaker.h"
#include "editors/animator/AnimationMaker.h"
#include "editors/animator/AnimatorWidgets.h"
#include "editors/inputs/RowLayout.h"
#include "systems/animation/AnimationPlayer.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/tooltips/TooltipBox.h"
#include "worldgen/LocalMapGenerator.h"

using nlohmann::json;

namespace {

constexpr int animatorBlank = 1;
constexpr int animatorBorder = 2;
constexpr int animatorPanelImage = 72;
constexpr int grasslandBiome = 8;
constexpr std::uint64_t previewSeed = 4242;
constexpr int openTip = 269;
constexpr int copyTip = 270;
constexpr int abilitiesHeading = 66;
constexpr int animationsHeading = 507;
constexpr int targetTip = 271;
constexpr float replayPause = 600.0f;
const Kelvane::Color animatorMarker{130, 215, 221, 100};
const Kelvane::Color animatorNotice{230, 190, 90, 255};
const Kelvane::Color animatorChosen{40, 40, 40, 255};

// Back to the list's first entry.
void toFirstRow(Kelvane::Scroll& scroll)
{
    scroll.offset = scroll.range;
    if (scroll.range > 0.0f)
        scroll.updateHandle();
}

// The bar beside a list reaches from `top` down to `bottom`; built anew only when that length changes.
void fitListScroll(Kelvane::Scroll& scroll, float left, float bottom, float top, float s)
{
    const float height = std::max(1.0f, std::floor(top - bottom));
    if (scroll.bounds.height != height || scroll.bounds.width != std::floor(6.0f * s)) {
        Kelvane::Scroll fitted(Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), height), true);
        fitted.fineSteps = true;
        const AssetRegistry& assets = AssetRegistry::instance();
        fitted.setStyle(assets.getUiImage(110), assets.getUiImage(82), assets.getUiImage(83), s, 0.0f, 0.0f);
        fitted.range = scroll.range;
        fitted.offset = scroll.offset;
        scroll = fitted;
    }
    scroll.setPosition({std::floor(left), std::floor(bottom)});
    if (scroll.range > 0.0f)
        scroll.updateHandle();
}

} // namespace

const char* const kAnimatorTopBar[6] = {"F1. Map", "F2. Entities", "F3. Reload", "F6. Tables", "N. New Ability",
                                        "A. New Animation"};

std::vector<Kelvane::GridPosition> animatorPreviewTargets(int targetType, const Kelvane::GridPosition& p)
{
    const Kelvane::GridPosition ahead{p.x + 7, p.y, 0};
    switch (targetType) {
    case 2:
        return {ahead};
    case 5:
        return {p};
    case 7:
        return {{p.x + 1, p.y, 0}, {p.x + 1, p.y + 1, 0}, {p.x + 1, p.y - 1, 0}};
    case 8:
        return Kelvane::discPositions(p, 4);
    case 10: {
        std::vector<Kelvane::GridPosition> result;
        const auto add = [&](const Kelvane::GridPosition& at) {
            if (std::find(result.begin(), result.end(), at) == result.end())
                result.push_back(at);
        };
        for (const Kelvane::GridPosition& tile : Kelvane::conePositions(p, ahead, 7, 45.0f))
            for (const Kelvane::GridPosition& at : Kelvane::linePositions(p, tile, 7)) {
                add(at);
                if (at.x == p.x + 5 && at.y == p.y - 2)
                    add({p.x + 6, p.y - 3, 0});
            }
        return result;
    }
    default:
        return Kelvane::linePositions(p, ahead, 7);
    }
}

bool isPlayableAnimation(const json& definition)
{
    if (!definition.is_object())
        return false;
    if (const auto particles = definition.find("particles"); particles != definition.end())
        if (!particles->is_null() && !((particles->is_object() || particles->is_array()) && particles->empty()))
            return true;
    const auto inner = definition.find("animation");
    return inner != definition.end() && inner->is_string() && !inner->get<std::string>().empty();
}

AnimatorScreen::AnimatorScreen() = default;

AnimatorScreen::~AnimatorScreen() = default;

void AnimatorScreen::build() {}

void AnimatorScreen::destroy()
{
    releaseRenderer(uiRenderer);
    releaseRenderer(previewRenderer);
}

void AnimatorScreen::onEntry()
{
    Kelvane::IMainGame* game = getOwner();
    Kelvane::InputManager* input = game ? &game->input : nullptr;
    // The registries hold the mod being edited and the mods it needs, as its files say now.
    modFiles.reloadIfChanged(ModLoader::instance());
    revealAllTiles = true;

    GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    scale = settings.getUiScale();
    window = settings.resolutionSize();
    tileWidth = static_cast<float>(std::clamp(settings.tileDimensions.x, 8, 160));
    tileHeight = static_cast<float>(std::clamp(settings.tileDimensions.y, 8, 160));
    for (Kelvane::Renderer* renderer : {&uiRenderer, &previewRenderer}) {
        renderer->initShaders();
        renderer->initSpriteBatch();
        renderer->spriteBatch->defaultMask = assets.getUiImage(animatorBlank).id;
        renderer->loadFont(0, assets.getFontPath(settings.mainFont), settings.mainFontSizeUiSmall);
        // The makers' titles and captions are drawn in the second font.
        renderer->loadFont(1, assets.getFontPath(settings.secondaryFont), settings.secondaryFontBonusUi + 13);
        renderer->setCurrentFont(0);
    }
    uiCamera.init(Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    uiCamera.centerOn(window / 2.0f);
    uiCamera.updateMatrix();
    previewCamera.init(Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    previewCamera.centerOn(glm::vec2((static_cast<float>(playerPosition.x) + 3.5f) * tileWidth,
                                     (static_cast<float>(playerPosition.y) + 0.5f) * tileHeight));
    previewCamera.updateMatrix();

    options = std::make_unique<EditorOptions>(EditorOptions::fromRegistries());
    abilityMaker = std::make_unique<AbilityMaker>(*options);
    animationMaker = std::make_unique<AnimationMaker>(*options);
    animationPlayer = std::make_unique<AnimationPlayer>(RegionMap::instance());
    const float s = scale;
    const Kelvane::Rect box(std::floor(17.0f * s), 0.0f, std::floor(100.0f * s), std::floor(10.0f * s));
    abilitySearchBox = makeTextBox(box, lineLengthLimit);
    animationSearchBox = makeTextBox(box, lineLengthLimit);
    abilitySearchText = animationSearchText = "\x01";
    selectedAbilityId.clear();
    selectedAnimationId.clear();
    notice.clear();
    // Emptied in place; while a pass of its systems runs the registry empties itself after it, and the
    // preview is made then, so nothing of it is swept away.
    Manager::instance().rebuild([this, input](Manager& manager) {
        manager.inputManager = input;
        generatePreview();
    });
    std::puts("Animator entered");
    std::fflush(stdout);
}

void AnimatorScreen::generatePreview()
{
    Manager& manager = Manager::instance();
    auto log = Kelvane::getLogger("errors.log");
    previewPlayer = -1;
    try {
        const auto& grass = WorldDatabase::instance().getBiomeMapSettings(grasslandBiome);
        if (grass.empty()) {
            log->warn("The animator has no grassland map settings; the preview has no ground.");
        } else {
            LocalMapGenerator generator(previewSeed, 0);
            generator.generate(manager, grass.front(), "", "");
        }
        // The preview shows every tile, seen and in full daylight.
        if (LocalMap* level = RegionMap::instance().levelAt(0)) {
            level->light.assign(static_cast<std::size_t>(level->width() * level->height()), 1.0f);
            for (auto& column : level->tiles)
                for (auto& stack : column)
                    for (TileLayer& layer : stack)
                        layer.visible = layer.remembered = true;
        }
    } catch (const std::exception& error) {
        log->error("The animator's preview map could not be made: {}", error.what());
    }
    try {
        Humanoid humanoid;
        humanoid.race = "0";
        previewPlayer = manager.createPlayerEntity(playerPosition, Name("", "Preview", "", "", ""), Statistics{},
                                                   AbilityUser{}, Health{}, Sight{}, Equipment{}, Crafter{}, humanoid);
        if (LocalMap* level = RegionMap::instance().levelAt(playerPosition.z)) {
            TileLayer layer = makeTileEntry(manager, previewPlayer);
            layer.visible = layer.remembered = true;
            level->pushLayer(layer, playerPosition);
        }
    } catch (const std::exception& error) {
        // A mod set without the player's race or tag still edits; the preview is only without its player.
        log->warn("The animator's preview has no player: {}", error.what());
    }
}

void AnimatorScreen::switchTo(int screenId)
{
    auto* game = dynamic_cast<Game*>(getOwner());
    if (game && game->hasScreen(screenId))
        game->switchScreen(screenId);
}

bool AnimatorScreen::keyboardHeld() const
{
    return abilitySearchBox.focused || animationSearchBox.focused ||
           (abilityMaker && abilityMaker->active && abilityMaker->input.holdsKeyboard()) ||
           (animationMaker && animationMaker->active && animationMaker->input.holdsKeyboard());
}

void AnimatorScreen::reloadAssets()
{
    ModLoader& loader = ModLoader::instance();
    if (!loader.currentMod.empty())
        loader.reloadMods();
    *options = EditorOptions::fromRegistries();
    abilityMaker->input.refreshImagePicker();
    animationMaker->input.particleInput.refreshGlyphPicker();
    abilitySearchText = animationSearchText = "\x01";
}

void AnimatorScreen::handleHotkeys(Kelvane::InputManager& input)
{
    if (keyboardHeld())
        return;
    const auto take = [&](SDL_Keycode key) {
        if (!input.isKeyPressed(static_cast<std::uint32_t>(key)))
            return false;
        input.consumeKey(static_cast<std::uint32_t>(key));
        return true;
    };
    if (take(SDLK_F1))
        switchTo(ScreenId::MapMaker);
    else if (take(SDLK_F2))
        switchTo(ScreenId::EntityMaker);
    else if (take(SDLK_F3))
        reloadAssets();
    else if (take(SDLK_F6))
        switchTo(ScreenId::DataTable);
    else if (!abilityMaker->active && !animationMaker->active && take(SDLK_n))
        newAbility();
    else if (!abilityMaker->active && !animationMaker->active && take(SDLK_a))
        newAnimation();
}

void AnimatorScreen::newAbility()
{
    animationMaker->close();
    abilityMaker->loadDefinition("");
    abilityMaker->activate();
}

void AnimatorScreen::newAnimation()
{
    abilityMaker->close();
    animationMaker->loadDefinition("");
    animationMaker->active = true;
}

void AnimatorScreen::openAbility(const std::string& id)
{
    animationMaker->close();
    selectedAbilityId = id;
    abilityMaker->loadDefinition(id);
    abilityMaker->activate();
    if (abilityMaker->readOnly)
        notice = Kelvane::safeFormat(MessageDatabase::instance().getMessage(AnimatorText::ReadOnly).text,
                                     abilityMaker->readOnlyReason);
}

void AnimatorScreen::openAnimation(const std::string& id)
{
    abilityMaker->close();
    selectedAnimationId = id;
    animationMaker->loadDefinition(id);
    animationMaker->active = true;
    replayIn = 0.0f;
}

void AnimatorScreen::searchAbilities(const std::string& text)
{
    abilitySearchText = text;
    abilityList = AbilityDatabase::instance().searchAbilities(text);
    toFirstRow(abilityScroll);
}

void AnimatorScreen::searchAnimations(const std::string& text)
{
    animationSearchText = text;
    animationList.clear();
    std::string wanted = text;
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [id, definition] : EntityDatabase::instance().animations()) {
        const auto name = definition.find("name");
        std::string shown = name != definition.end() && name->is_string() ? name->get<std::string>() : id;
        std::string lowered = shown;
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lowered.find(wanted) != std::string::npos)
            animationList[id] = shown;
    }
    toFirstRow(animationScroll);
}

void AnimatorScreen::tell(const DefinitionSaveOutcome& outcome)
{
    const std::string& format = MessageDatabase::instance().getMessage(outcome.message).text;
    const std::vector<std::string>& a = outcome.arguments;
    notice = a.empty() ? Kelvane::safeFormat(format)
             : a.size() == 1 ? Kelvane::safeFormat(format, a[0])
                             : Kelvane::safeFormat(format, a[0], a[1]);
    if (outcome.saved) {
        // The pickers offer what was just saved from the next opening on.
        *options = EditorOptions::fromRegistries();
        abilitySearchText = animationSearchText = "\x01";
    }
}

void AnimatorScreen::input()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game || !pollEvents(*game))
        return;
    Kelvane::InputManager& input = game->input;
    const Kelvane::IGameScreen* before = game->getCurrentScreen();
    handleHotkeys(input);
    if (game->getCurrentScreen() != before)
        return;
    const glm::vec2 pointer = interfacePointer(input);
    handleBoxesFocusedFirst({&abilitySearchBox, &animationSearchBox}, input, pointer);
    if (abilitySearchBox.text != abilitySearchText)
        searchAbilities(abilitySearchBox.text);
    if (animationSearchBox.text != animationSearchText)
        searchAnimations(animationSearchBox.text);
    if (auto outcome = abilityMaker->handleInput(input, pointer))
        tell(*outcome);
    if (auto outcome = animationMaker->handleInput(input, pointer))
        tell(*outcome);
}

void AnimatorScreen::update(float milliseconds)
{
    Manager& manager = Manager::instance();
    if (!animationMaker->active)
        selectedAnimationId.clear();
    animationPlayer->update(manager, milliseconds);
    replayIn -= milliseconds;
    if (!animationMaker->active || replayIn > 0.0f)
        return;
    replayIn = replayPause;
    const json definition = animationMaker->definition;
    if (!isPlayableAnimation(definition))
        return;
    try {
        AbilityAnimation animation =
            buildAbilityAnimation(EntityDatabase::instance().animations(), definition, playerPosition,
                                  animatorPreviewTargets(targetType, playerPosition), 0, 0.0f);
        animationPlayer->start(animation);
        replayIn = std::max(replayPause, animationPlayer->blockingTime + replayPause);
    } catch (const std::exception& error) {
        // What is typed is often half done: the preview waits for a definition it can play.
        Kelvane::getLogger("errors.log")->debug("The animator's preview cannot play the animation: {}", error.what());
    }
}

Kelvane::Rect AnimatorScreen::panelArea() const
{
    return Kelvane::Rect(0.0f, 0.0f, std::floor(121.0f * scale), window.y);
}

Kelvane::Rect AnimatorScreen::topButton(int index) const
{
    // Six fit the width beside the panel whatever the scale.
    const float w = std::floor(std::min(70.0f * scale, (window.x - panelArea().width) / 6.0f - 2.0f));
    const float h = std::floor(10.0f * scale);
    return Kelvane::Rect(panelArea().width + static_cast<float>(index) * (w + 2.0f), window.y - h, w, h);
}

Kelvane::Rect AnimatorScreen::targetButton(int index) const
{
    const float size = std::floor(std::ceil(scale / 3.0f) * 32.0f);
    return Kelvane::Rect(std::floor(17.0f * scale) + static_cast<float>(index) * (size + 2.0f), std::floor(6.0f * scale),
                         size, size);
}

void AnimatorScreen::draw()
{
    clearFrame();
    if (!getOwner())
        return;
    Kelvane::InputManager& input = getOwner()->input;
    Manager& manager = Manager::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    previewCamera.updateMatrix();
    animationPlayer->applyCameraShake(previewCamera);
    previewRenderer.begin(previewCamera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    const glm::ivec2 tile(static_cast<int>(tileWidth), static_cast<int>(tileHeight));
    if (const LocalMap* level = RegionMap::instance().levelAt(0))
        drawLocalMapPreview(*level, manager, previewRenderer, previewCamera, tile, assets.getUiImage(animatorBlank).id,
                            glm::vec2(0.0f), 0);
    for (const Kelvane::GridPosition& at : animatorPreviewTargets(targetType, playerPosition))
        previewRenderer.drawTexture(Kelvane::Rect(static_cast<float>(at.x) * tileWidth, static_cast<float>(at.y) * tileHeight,
                                                  tileWidth, tileHeight),
                                    assets.getUiImage(animatorBorder), 5.1f, animatorMarker);
    animationPlayer->draw(previewRenderer, previewCamera, manager);
    previewRenderer.end();

    uiRenderer.begin(uiCamera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    ui = &uiRenderer;
    drawInterface(input, interfacePointer(input));
    uiRenderer.end();
}

void AnimatorScreen::drawInterface(Kelvane::InputManager& input, glm::vec2 pointer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    ui->drawTexture(panelArea(), assets.getUiImage(animatorPanelImage), 0.0f, Kelvane::WHITE,
                           Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), scale);
    drawLists(input, pointer);
    drawTargetTypes(input, pointer);
    drawTopBar(input, pointer);
    abilityMaker->draw(*ui, 40.0f);
    animationMaker->draw(*ui, 20.0f);
    if (!notice.empty()) {
        Kelvane::TextLabel shown(notice, animatorNotice, 0);
        shown.parseMarkup = false;
        shown.wrapWidth = static_cast<int>(window.x / 2.0f);
        drawNoticeUpFrom(*ui, shown, glm::floor(glm::vec2(panelArea().width + 8.0f * scale, 8.0f * scale)), 60.0f);
    }
}

void AnimatorScreen::drawTopBar(Kelvane::InputManager& input, glm::vec2 pointer)
{
    for (int i = 0; i < 6; ++i) {
        if (!animatorButton(*ui, topButton(i), kAnimatorTopBar[i], input, pointer, 30.0f))
            continue;
        switch (i) {
        case 0: switchTo(ScreenId::MapMaker); return;
        case 1: switchTo(ScreenId::EntityMaker); return;
        case 2: reloadAssets(); break;
        case 3: switchTo(ScreenId::DataTable); return;
        case 4: newAbility(); break;
        default: newAnimation(); break;
        }
    }
}

void AnimatorScreen::drawTargetTypes(Kelvane::InputManager& input, glm::vec2 pointer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    for (int i = 0; i < 6; ++i) {
        const Kelvane::Rect button = targetButton(i);
        const bool hovered = button.contains(pointer);
        const int type = animatorTargetTypes[i];
        if (hovered && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            targetType = type;
            replayIn = 0.0f;
            playAnimatorClick();
        }
        ui->drawTexture(button, assets.getUiImage(5), 1.0f, hovered ? Kelvane::WHITE : Kelvane::Color{255, 255, 255, 200});
        if (targetType == type)
            ui->drawTexture(button, assets.getUiImage(13), 1.1f, Kelvane::WHITE);
        ui->drawTile(button, assets.getTileSheet(9), 5 + i, 1.2f, 1.0f, Kelvane::WHITE);
        if (hovered)
            drawTooltipBox(*ui, button, messages.getMessage(targetTip).text + messages.getAbilityTarget(type));
    }
}

void AnimatorScreen::drawLists(Kelvane::InputManager& input, glm::vec2 pointer)
{
    const float s = scale;
    const MessageDatabase& messages = MessageDatabase::instance();
    const float rowHeight = std::floor(std::max(static_cast<float>(ui->getFontHeight()), 10.0f * s) + s);
    const float left = std::floor(4.0f * s);
    const float width = panelArea().width - std::floor(12.0f * s);
    const float bottomLimit = targetButton(0).y() + targetButton(0).height + 4.0f * s;
    const float half = std::floor((window.y - bottomLimit) / 2.0f);
    const float icon = std::floor(8.0f * s);

    const auto drawList = [&](bool abilities, float top) {
        animatorLabel(*ui, messages.getMessage(abilities ? abilitiesHeading : animationsHeading).text,
                      {left, top - 4.0f * s - static_cast<float>(ui->getFontHeight())}, 10.0f);
        Kelvane::InputBox& box = abilities ? abilitySearchBox : animationSearchBox;
        box.setPosition({left, top - std::floor(8.0f * s) - static_cast<float>(ui->getFontHeight()) - box.bounds.height});
        box.draw(*ui, 10.0f, s, Kelvane::WHITE, Kelvane::Rect());
        float y = box.bounds.y() - 2.0f * s;
        const float floor = top - half + std::floor(16.0f * s);
        // Rows that do not fit above the list's foot are scrolled to, a whole row a wheel notch.
        Kelvane::Scroll& scroll = abilities ? abilityScroll : animationScroll;
        const int entries = static_cast<int>(abilities ? abilityList.size() : animationList.size());
        const int fitting = std::max(1, static_cast<int>(std::floor((y - floor) / rowHeight)));
        settleScrollRange(scroll, static_cast<float>(std::max(0, entries - fitting)));
        fitListScroll(scroll, left + width + s, y - static_cast<float>(fitting) * rowHeight, y, s);
        scroll.wheelArea = scroll.range > 0.0f ? Kelvane::Rect(left, scroll.bounds.y(), width + 7.0f * s, scroll.bounds.height)
                                               : Kelvane::Rect();
        scroll.handleInput(input, pointer, [] {});
        scroll.draw(*ui, 10.0f, s, Kelvane::WHITE, Kelvane::Rect());
        int skip = std::clamp(static_cast<int>(scroll.getOffset()), 0, entries);
        std::string openId;
        std::string copyId;
        const auto row = [&](const std::string& id, const std::string& name, bool chosen) {
            if (y - rowHeight < floor)
                return false;
            y -= rowHeight;
            const Kelvane::Rect area(left, y, width, rowHeight);
            if (chosen)
                ui->drawTexture(area, AssetRegistry::instance().getUiImage(animatorBlank), 0.5f, animatorChosen);
            Kelvane::TextLabel label(name, editorTextColor, 0);
            label.parseMarkup = false;
            ui->drawText(label, glm::floor(glm::vec2(left + 2.0f * s, y + (rowHeight - ui->getFontHeight()) / 2.0f)),
                                10.0f, 0.0f, 0.0f, {-1.0f, -1.0f}, Kelvane::Rect(left, y, width - 2.0f * icon - 4.0f * s, rowHeight));
            const Kelvane::Rect open(left + width - icon - s, y + (rowHeight - icon) / 2.0f, icon, icon);
            const Kelvane::Rect copy(open.x() - icon - 1.0f, open.y(), icon, icon);
            // While an ability is being edited no row opens another in its place: its edits would be lost.
            const bool opens = !abilityMaker->active;
            if (animatorButton(*ui, open, ">", input, pointer, 5.0f) && opens)
                openId = id;
            if (open.contains(pointer) && opens)
                drawMessageTooltip(*ui, open, openTip);
            if (animatorButton(*ui, copy, "+", input, pointer, 5.0f))
                copyId = id;
            if (copy.contains(pointer))
                drawMessageTooltip(*ui, copy, copyTip);
            return true;
        };
        if (abilities) {
            for (const auto& [id, ability] : abilityList)
                if (skip > 0)
                    --skip;
                else if (!row(id, ability.name, id == selectedAbilityId))
                    break;
            if (!openId.empty())
                openAbility(openId);
            // A listed ability's values go into the open maker under the id being edited.
            if (!copyId.empty() && abilityMaker->active && !abilityMaker->readOnly)
                if (auto found = findDefinitionFile("abilities", copyId, ModLoader::instance().currentMod))
                    abilityMaker->input.loadJson(found->document);
        } else {
            for (const auto& [id, name] : animationList)
                if (skip > 0)
                    --skip;
                else if (!row(id, name, id == selectedAnimationId))
                    break;
            if (!openId.empty())
                openAnimation(openId);
            if (!copyId.empty() && animationMaker->active) {
                const auto& loaded = EntityDatabase::instance().animations();
                if (const auto found = loaded.find(copyId); found != loaded.end())
                    animationMaker->input.loadJson(found->second);
            }
        }
    };
    drawList(true, window.y);
    drawList(false, window.y - half);
}
