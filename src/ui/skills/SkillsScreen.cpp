/*
 * Places the panels of a menu tab, feeds their scroll bars and draws everything through one Frame
 * per drawing. layout turns the content rectangle into panel rectangles, which the input and
 * drawing code then read, so it has to run before either is useful. drawUI gathers scale, pointer
 * and player parts once and passes them to the panel drawers, some of which also react to clicks
 * and change the selection. The milestone list is cached and rebuilt only when the selection or
 * the registry's revision differs.
 */
#include "ui/skills/SkillsScreen.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/AbilityUser.h"
#include "components/Humanoid.h"
#include "components/Skills.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/ActionBarSlots.h"
#include "ui/items/PanelTitles.h"
#include "ui/menu/MenuSound.h"
#include "ui/skills/SkillsFrame.h"

namespace {

constexpr int kSkillsPanelImage = 143;
constexpr int kSkillsRailImage = 155;
constexpr int kSkillsHandleImage = 156;
constexpr int kSkillsHandleHoverImage = 157;
constexpr int kSkillsClickSound = 33;
constexpr std::uint32_t kSkillsRightButton = 3;
constexpr float kBarClockPeriodMs = 1000.0f;

// Exact comparison of floats suffices: an unchanged content rectangle brings the same values, and
// a mismatch costs only one more layout.
bool sameSkillsRect(const Kelvane::Rect& a, const Kelvane::Rect& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width == b.width && a.height == b.height;
}

// Gives null when there is no player (id 0), the entity is gone or it lacks the part, so callers
// test the pointer. The checks run in this order because each relies on the one before. drawUI
// fetches the pointers anew for each drawing instead of storing them.
template <class Part> Part* playerPart(Manager& manager)
{
    if (playerEntityId == 0 || !manager.entities.contains(playerEntityId) || !manager.has<Part>(playerEntityId))
        return nullptr;
    return &manager.getComponent<Part>(playerEntityId);
}

} // namespace

// Without an input manager no button counts as pressed, so panel code can ask without a null check
// of its own.
bool SkillsScreen::Frame::leftPressed() const
{
    return input != nullptr && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
}

bool SkillsScreen::Frame::rightPressed() const
{
    return input != nullptr && input->isKeyPressed(kSkillsRightButton);
}

bool SkillsScreen::Frame::leftHeld() const
{
    return input != nullptr && input->isKeyDown(Kelvane::LEFT_MOUSE_BUTTON);
}

// The 19 by 500 rectangles are only a starting size; layout hands each bar to placeScrollBar
// together with its panel.
SkillsScreen::SkillsScreen(Manager& manager)
    : MenuTabScreen(manager), skillListScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      milestonesScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      passivesScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      actionsScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      abilitiesScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      amplifiersScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true)
{
}

void SkillsScreen::layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float)
{
    if (sameSkillsRect(content, contentRect))
        return;
    contentRect = content;
    const float s = GlobalSettings::instance().getUiScale();
    const float t = s / 1.5f;
    // Tiles grow in whole steps: a scale of 1.5 gives t = 1 and c = 1, while a scale of 2 gives t
    // = 1.33 and c = 2.
    const float c = std::ceil(t);
    const float X = content.x(), Y = content.y(), W = content.width, H = content.height;
    const float g = static_cast<float>(renderer.getFontHeight());
    // The strip kept free above the columns for the titles, high enough for the icon or the text,
    // whichever is taller. At scale 1.5 with a font height of 20 it is max(25, 29) = 29.
    const float f = std::max(std::floor(16.0f * c + 6.0f * s), std::floor(g + 6.0f * s));
    const float L = std::floor(0.92f * H - f);
    // Four columns of 23% with gaps of 1% and margins of 2%. For X = 0 and W = 1000, R is 230 and
    // the columns start at 20, 260, 500 and 740, ending at 970.
    const float R = std::floor(0.25f * W - 0.02f * W);
    const float B = std::floor(0.03f * H + Y + f);
    const float T = B + L;
    const float x0 = std::floor(0.02f * W + X);
    const float x1 = std::floor(x0 + R + 0.01f * W);
    const float x2 = std::floor(x1 + R + 0.01f * W);
    const float x3 = std::floor(x2 + R + 0.01f * W);
    // The width of two columns with their gap, measured on the left pair and used for the right
    // one: 260 + 230 - 20 = 470, the same as 740 + 230 - 500.
    const float S = x1 + R - x0;
    const float P = std::floor(0.2f * H);
    const float Q = std::max(std::floor(0.12f * H), 60.0f * c);
    skillListRect = Kelvane::Rect(x0, B, R, L);
    milestonesRect = Kelvane::Rect(x1, B, R, L);
    // The right half is stacked downwards from T, since y grows upwards: passives beside actions,
    // then abilities, amplifiers and slots. With H = 800, P is 160 and Q is 96 at c = 1. The
    // action bar is placed from the bottom edge B instead, centred under the wide panels.
    passivesRect = Kelvane::Rect(x2, T - P, R, P);
    actionsRect = Kelvane::Rect(x3, T - P, R, P);
    abilitiesRect = Kelvane::Rect(x2, T - 2.0f * P, S, P);
    amplifiersRect = Kelvane::Rect(x2, T - 3.0f * P, S, P);
    abilitySlotsRect = Kelvane::Rect(x2, T - 3.0f * P - Q, S, Q);
    actionBarRect = Kelvane::Rect(std::floor(S / 2.0f + x2 - 200.0f * t), std::floor(5.0f * t + B),
                                  std::floor(400.0f * t), std::floor(47.0f * t));
    placeScrollBar(skillListScroll, skillListRect);
    placeScrollBar(milestonesScroll, milestonesRect);
    placeScrollBar(passivesScroll, passivesRect);
    placeScrollBar(actionsScroll, actionsRect);
    placeScrollBar(abilitiesScroll, abilitiesRect);
    placeScrollBar(amplifiersScroll, amplifiersRect);
}

int SkillsScreen::update(float elapsedMs)
{
    if (AbilityUser* user = playerPart<AbilityUser>(*manager)) {
        user->barAnimationTime += elapsedMs;
        // Subtracting the period rather than setting zero keeps the remainder, so 1030 ms becomes
        // 30 ms and the animation runs on evenly.
        if (user->barAnimationTime > kBarClockPeriodMs)
            user->barAnimationTime -= kBarClockPeriodMs;
    }
    // When the drag's ageing reports true, the left button is spent here so that later code does
    // not act on the same press.
    if (ageAmplifierDrag(amplifierDrag, elapsedMs)) {
        click();
        consume(static_cast<int>(Kelvane::LEFT_MOUSE_BUTTON));
    }
    return 0;
}

void SkillsScreen::input()
{
    Kelvane::InputManager* input = manager->inputManager;
    if (input == nullptr)
        return;
    handleActionBarDrop(*manager, actionBarRect);
    const glm::vec2 pointer = interfacePointer(*input);
    const auto dragSound = [this] { click(); };
    for (Kelvane::Scroll* scroll : {&skillListScroll, &milestonesScroll, &passivesScroll, &actionsScroll,
                                    &abilitiesScroll, &amplifiersScroll})
        scroll->handleInput(*input, pointer, dragSound);
}

void SkillsScreen::drawUI(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    // Without an input manager the pointer keeps its default of (-1, -1), and a part the player
    // lacks stays null; the panel drawers have to cope with both.
    Frame frame;
    frame.s = s;
    frame.t = s / 1.5f;
    frame.c = std::ceil(frame.t);
    frame.input = manager->inputManager;
    if (frame.input != nullptr)
        frame.pointer = interfacePointer(*frame.input);
    frame.skills = playerPart<Skills>(*manager);
    frame.user = playerPart<AbilityUser>(*manager);
    frame.humanoid = playerPart<Humanoid>(*manager);

    // The abilities come before the slots because drawAbilities may change selectedAbility; the
    // slots drawn after it then already follow the new choice.
    drawScrollBars(renderer);
    drawSkillList(renderer, frame);
    drawMilestones(renderer, frame);
    drawPassives(renderer, frame);
    drawActions(renderer, frame);
    drawAbilities(renderer, frame);
    drawAmplifiers(renderer, frame);
    drawAbilitySlots(renderer, frame);
    drawDraggedAmplifier(renderer, frame);
    drawActionBarFrame(renderer, actionBarRect, *manager, frame.t);
    drawActionBarSlots(renderer, actionBarRect, *manager, frame.t);
    drawDraggedSlotIcon(renderer, *manager, frame.t);
}

void SkillsScreen::drawScrollBars(Kelvane::Renderer& renderer)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    for (Kelvane::Scroll* scroll : {&skillListScroll, &milestonesScroll, &passivesScroll, &actionsScroll,
                                    &abilitiesScroll, &amplifiersScroll}) {
        // The style is set again at each drawing, so a changed interface scale reaches the bars
        // without a new layout.
        scroll->setStyle(assets.getUiImage(kSkillsRailImage), assets.getUiImage(kSkillsHandleImage),
                         assets.getUiImage(kSkillsHandleHoverImage), s, std::floor(2.0f * s), std::floor(3.0f * s));
        scroll->draw(renderer, 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
    }
}

void SkillsScreen::drawPanelFrame(Kelvane::Renderer& renderer, int titleMessage, const Kelvane::Rect& panel)
{
    const float s = GlobalSettings::instance().getUiScale();
    drawPanelTitle(renderer, titleMessage, panel);
    renderer.drawTexture(panel, AssetRegistry::instance().getUiImage(kSkillsPanelImage), 20.2f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
}

const std::vector<const Milestone*>& SkillsScreen::selectedMilestones()
{
    const SkillDatabase& database = SkillDatabase::instance();
    // The list holds pointers into the registry, so the revision must match as well as the skill;
    // a stale list could point at milestones that are gone. The initial key and revision are
    // chosen to match neither, which makes the first call gather.
    if (sortedFor == selectedSkill && sortedRevision == database.revision())
        return sortedMilestones;
    sortedFor = selectedSkill;
    sortedRevision = database.revision();
    sortedMilestones.clear();
    // No selection is cached as an empty list, and the sort counter stays as it was.
    if (selectedSkill.empty())
        return sortedMilestones;
    for (const auto& [id, milestone] : database.milestones())
        if (milestone.skillId == selectedSkill)
            sortedMilestones.push_back(&milestone);
    // Level decides first, then name: "Bow" at 5, "Spear" at 5, "Axe" at 10. Equal pairs keep the
    // registry's order.
    std::stable_sort(sortedMilestones.begin(), sortedMilestones.end(), [](const Milestone* a, const Milestone* b) {
        if (a->requiredLevel != b->requiredLevel)
            return a->requiredLevel < b->requiredLevel;
        return a->name < b->name;
    });
    ++milestoneSorts;
    return sortedMilestones;
}

void SkillsScreen::click() const
{
    playMenuSound(kSkillsClickSound);
}

void SkillsScreen::consume(int button) const
{
    if (manager->inputManager != nullptr)
        manager->inputManager->consumeKey(static_cast<std::uint32_t>(button));
}
