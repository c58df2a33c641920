// The wanderer's fights: a foe or beast walked to, struck by the attack the action ring offers, or met
// with an ability from the action bar (put there from the skills tab when the bar holds none). A blow
// that hurts has its line; a fight no line tells is a failure.

#include <algorithm>
#include <cstdlib>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "Kelvane/util/Random.h"
#include "components/AbilityUser.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Food.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/LiquidSource.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/Stamina.h"
#include "core/ScreenId.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/actions/ActionSelector.h"
#include "systems/actions/PlayerInputStates.h"
#include "systems/combat/BaseAttack.h"
#include "systems/crafting/Recipes.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/menu/GameMenuTab.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"
#include "ui/play/PlayMenuSteps.h"
#include "ui/play/PlayWander.h"

namespace {

// Frames a fight or an ability is given before the wanderer gives up the chase.
constexpr int wanderFightFrames = 400;
// Frames the action ring is given to show its icons, and clicks on the icon chosen before it is given up.
constexpr int wanderRingFrames = 60;
constexpr int wanderRingTries = 2;
constexpr int wanderFightPressFrames = 5;
// The share of an ability's stamina cost a use must show spent.
constexpr float wanderCostShare = 0.5f;
constexpr const char* wanderHotkeys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "="};

float wanderHealthOf(int entity)
{
    Manager& manager = Manager::instance();
    return manager.entities.contains(entity) && manager.has<Health>(entity)
               ? manager.getComponent<Health>(entity).current
               : 0.0f;
}

// The creatures to strike: those hostile to the player, else the beasts; nobody's neighbour is struck.
std::vector<int> wanderFoes(const std::vector<int>& near)
{
    Manager& manager = Manager::instance();
    const int p = playerEntityId;
    std::vector<int> foes;
    std::vector<int> beasts;
    for (const int e : near) {
        if (isHostileTo(manager, e, p))
            foes.push_back(e);
        else if (!manager.has<Humanoid>(e))
            beasts.push_back(e);
    }
    return foes.empty() ? beasts : foes;
}

// An ability used fired: its cost spent, its line written, the game's time gone on; or it did not and the
// log says why not. Empty when so, else what was expected and what happened.
std::string wanderAbilityJudged(const WanderSnapshot& was, const Ability& ability, float lastUse,
                                const std::string& target, float targetBefore, float targetNow, bool reached)
{
    const WanderSnapshot now = wanderSnapshot();
    const AbilityUser& user = Manager::instance().getComponent<AbilityUser>(playerEntityId);
    const auto last = user.lastUse.find(ability.id);
    const bool fired = last != user.lastUse.end() && last->second != lastUse;
    const std::vector<std::string> lines = wanderLinesSince(was.log);
    const float spent = now.stamina - was.stamina;
    const float minutes = wanderMinutesSince(was);
    const std::string seen =
        fmt::format("stamina spent {:.1f} before, {:.1f} now; {} {:.1f} health before, {:.1f} now; {:.1f} "
                    "minutes passed; the log has {}",
                    was.stamina, now.stamina, target, targetBefore, targetNow, minutes, wanderQuoted(lines));
    if (!fired)
        return lines.empty() ? fmt::format("expected {} used on {} to fire or the log to say why not, but it "
                                           "did not fire ({})",
                                           ability.name, target, seen)
                             : std::string();
    std::string missing;
    // Regeneration over the use's minutes may give back a little of the cost.
    if (ability.costStamina > 0 && spent < static_cast<float>(ability.costStamina) * wanderCostShare)
        missing += fmt::format("{}its cost of {} stamina spent", missing.empty() ? "" : ", ", ability.costStamina);
    // A use aimed at a target that moved off or that the walk there did not reach strikes the tiles it was
    // aimed at, and an empty tile has no line to write.
    if (lines.empty() && reached)
        missing += fmt::format("{}its line written", missing.empty() ? "" : ", ");
    // A use with a cast time (its own, or its weapon's at -1) takes the game's time.
    if ((ability.castTime > 0.0f || ability.castTime <= -1.0f) && minutes <= 0.0f)
        missing += fmt::format("{}the game's time gone on", missing.empty() ? "" : ", ");
    if (missing.empty())
        return {};
    return fmt::format("expected {} used on {} to fire with {}, but it fired without ({})", ability.name, target,
                       missing, seen);
}

} // namespace

bool wanderHarmedByOthers(Manager& manager, int target, int player)
{
    if (manager.entities.contains(target) && manager.has<Effects>(target))
        for (const auto& [kind, harm] : manager.getComponent<Effects>(target).damageOverTime)
            if (harm.lastTick >= 0.0f && static_cast<int>(harm.source) != player)
                return true;
    const bool placed = manager.entities.contains(target) && manager.has<Position2D>(target);
    for (const int e : manager.getStorage<Actor>().direct) {
        if (e == player || e == target)
            continue;
        for (const Action& action : manager.getComponent<Actor>(e).actionQueue)
            if (action.target == target)
                return true;
        // A mind plans its blow and strikes it within one frame: one set against the target beside it
        // may have struck between two looks.
        if (placed && manager.has<ArtificialIntelligence>(e) && manager.has<Position2D>(e)) {
            const ArtificialIntelligence& mind = manager.getComponent<ArtificialIntelligence>(e);
            const Kelvane::GridPosition at = manager.getComponent<Position2D>(e).grid();
            const Kelvane::GridPosition there = manager.getComponent<Position2D>(target).grid();
            if ((mind.countsAsEnemy(target) || mind.target == target) && at.z == there.z &&
                wanderChebyshev(at, there) <= 1)
                return true;
        }
    }
    return false;
}

// The action ring opened on the creature with a right click and its attack chosen; the fight is
// judged by its lines.
void PlayDriver::addWanderAttack(const std::shared_ptr<Wander>& wander)
{
    const std::uint64_t choice = wander->engine();
    wander->action = "attack";
    addWanderSeek(
        wander,
        [this, choice](bool anywhere) {
            return wanderPick(
                wanderFoes(creaturesNear(anywhere ? LocalMap::kLevelSide : wanderFar, false, anywhere)),
                choice, anywhere);
        },
        [this, wander](int target) {
            wander->action += fmt::format(" {}", wanderName(target));
            addWanderCloseIn(wander, target, 1);
            addWanderRingStrike(wander, target);
        },
        ", but no foe or beast is in the region");
}

void PlayDriver::addWanderRing(const std::shared_ptr<Wander>& wander,
                               const std::function<Kelvane::GridPosition()>& tile,
                               const std::vector<int>& types, const std::shared_ptr<std::string>& offered)
{
    // A right click made while an animation holds the game opens the ring only once it is over, after
    // the wait below: the ring would open behind the wanderer's back and swallow the next clicks.
    addWanderKeyFree(wander);
    addClick([this, tile] { return tileOnWindow(tile()); }, 3);
    auto opened = std::make_shared<int>(-1);
    addWait([this, wander, opened, offered, types] {
        if (*opened < 0)
            *opened = frame;
        wanderNoteTile(*wander);
        for (const int type : types) {
            const std::string name = MessageDatabase::instance().getActionType(type, false);
            if (publishedHudArea(name)) {
                *offered = name;
                return true;
            }
        }
        return frame - *opened >= wanderRingFrames;
    });
    ticks.push_back([this, wander, offered] {
        if (offered->empty()) {
            // Shut again, as a player shuts it with a second right click; a ring the first click never
            // opened is not opened by it, to swallow the next walk's clicks.
            addAhead([this, wander] { addWanderShutRing(wander, wanderRingTries + 1); });
            return Tick::Next;
        }
        addAhead([&] { addWanderRingChoice(wander, offered, 0); });
        return Tick::Next;
    });
}

void PlayDriver::addWanderRingChoice(const std::shared_ptr<Wander>& wander,
                                     const std::shared_ptr<std::string>& offered, int tries)
{
    addClick([this, offered] {
        const std::optional<Kelvane::Rect> area = publishedHudArea(*offered);
        return area ? onWindow(area->center()) : tileOnWindow(playerTile());
    });
    addPause(wanderFightPressFrames);
    // A choice the ring took closes it; one it did not is tried again, then given up, the ring shut.
    ticks.push_back([this, wander, offered, tries] {
        const int p = playerEntityId;
        Manager& manager = Manager::instance();
        if (p == 0 || !manager.has<Player>(p) ||
            manager.getComponent<Player>(p).menuTarget == Kelvane::noPosition)
            return Tick::Next;
        if (tries + 1 < wanderRingTries) {
            addAhead([&] { addWanderRingChoice(wander, offered, tries + 1); });
            return Tick::Next;
        }
        wander->action += fmt::format(", but the ring took no choice of {}", *offered);
        offered->clear();
        addAhead([this, wander] { addWanderShutRing(wander, wanderRingTries + 1); });
        return Tick::Next;
    });
}

void PlayDriver::addWanderShutRing(const std::shared_ptr<Wander>& wander, int tries)
{
    addWanderKeyFree(wander);
    ticks.push_back([this, wander, tries] {
        const int p = playerEntityId;
        Manager& manager = Manager::instance();
        if (tries <= 0 || p == 0 || !manager.has<Player>(p) ||
            manager.getComponent<Player>(p).menuTarget == Kelvane::noPosition)
            return Tick::Next;
        const Kelvane::GridPosition ring = manager.getComponent<Player>(p).menuTarget;
        addAhead([&] {
            addClick([this, ring] { return tileOnWindow(ring); }, 3);
            addPause(wanderFightPressFrames);
            addWanderShutRing(wander, tries - 1);
        });
        return Tick::Next;
    });
}

void PlayDriver::addWanderRingStrike(const std::shared_ptr<Wander>& wander, int target)
{
    auto health = std::make_shared<float>(0.0f);
    auto offered = std::make_shared<std::string>();
    // Whether anyone else went for the target from the look at its health on.
    auto others = std::make_shared<bool>(false);
    addWanderWait(wander, "the player to stand still", wanderLongFrames,
                  [this] { return playerIdle() || currentScreen() != ScreenId::Game; });
    ticks.push_back([this, wander, target, health, others] {
        wander->before = wanderSnapshot();
        wander->doing.clear();
        *health = wanderHealthOf(target);
        *others = wanderHarmedByOthers(Manager::instance(), target, playerEntityId);
        // A target the walk there did not reach is struck from afar.
        Manager& m = Manager::instance();
        wander->beside = m.entities.contains(target) && m.has<Position2D>(target) &&
                         wanderChebyshev(playerTile(), m.getComponent<Position2D>(target).grid()) <= 1;
        return Tick::Next;
    });
    addWanderRing(
        wander,
        [this, target] {
            Manager& m = Manager::instance();
            if (!m.entities.contains(target) || !m.has<Position2D>(target))
                return playerTile();
            return m.getComponent<Position2D>(target).grid();
        },
        {ActionType::MeleeAttacking, ActionType::Shooting}, offered);
    ticks.push_back([wander, offered] {
        if (offered->empty())
            wander->action += ", but the ring offered no attack";
        return Tick::Next;
    });
    addWanderFight(wander, target, health, offered, others);
}

// Until the strike is over (the player idle again), or given up as a player gives up a chase; then
// the log must tell the blow or why there was none.
void PlayDriver::addWanderFight(const std::shared_ptr<Wander>& wander, int target,
                                const std::shared_ptr<float>& health,
                                const std::shared_ptr<std::string>& offered, const std::shared_ptr<bool>& others)
{
    auto started = std::make_shared<int>(-1);
    addWait([this, wander, started, target, others] {
        if (*started < 0)
            *started = frame;
        wanderNoteTile(*wander);
        *others = *others || wanderHarmedByOthers(Manager::instance(), target, playerEntityId);
        if (wanderPlayerState() == PlayerState::Conversation)
            return true;
        return (frame - *started > 10 && playerIdle()) || frame - *started >= wanderFightFrames;
    });
    // Named now: a creature that dies of the blow is gone by the time the blow is judged.
    const std::string name = wanderName(target);
    ticks.push_back([this, wander, target, health, offered, name, others] {
        if (offered->empty() || wander->before.region != RegionMap::instance().regionIndex)
            return Tick::Next;
        if (!playerIdle()) {
            wander->action += ", gave up the chase";
            addAhead([&] { addWanderCancel(wander); });
            return Tick::Next;
        }
        const std::vector<std::string> lines = wanderLinesSince(wander->before.log);
        const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(name) != std::string::npos;
        });
        const float now = wanderHealthOf(target);
        if (lines.empty() && wander->beside)
            wanderPurposeFailed(*wander, "attack",
                                fmt::format("expected the attack on {} beside the player to land or miss with "
                                            "its line, or the log to say why not, but the log gained no line ({} "
                                            "health {} before, {} now); {}",
                                            name, name, *health, now, wanderDoing(wander->doing)));
        // A fall another's blow or harm may have dealt is told only where the player sees the striker.
        else if (now < *health && !named && !*others)
            wanderPurposeFailed(*wander, "attack",
                                fmt::format("expected the blow that took {} from {} to {} health to have its "
                                            "line, but the log has {}",
                                            name, *health, now, wanderQuoted(lines)));
        return Tick::Next;
    });
}

// An ability of the action bar's first page used on a creature: the bar given one from the skills tab
// first when it holds none, the creature closed in on to the ability's reach, the key pressed and the
// creature clicked while the ability waits for its target.
void PlayDriver::addWanderAbility(const std::shared_ptr<Wander>& wander)
{
    const std::uint64_t choice = wander->engine();
    wander->action = "use an ability";
    ticks.push_back([this, wander] {
        Manager& manager = Manager::instance();
        const int p = player();
        if (!manager.has<AbilityUser>(p))
            return Tick::Next;
        const AbilityUser& user = manager.getComponent<AbilityUser>(p);
        bool held = false;
        for (std::size_t slot = 0; slot < kSlotsPerBar && !held; ++slot)
            held =
                user.slots[slot] >= 0 && static_cast<std::size_t>(user.slots[slot]) < user.abilities.size();
        if (!held && !user.abilities.empty())
            addAhead([&] { addWanderBarAbility(wander); });
        return Tick::Next;
    });
    ticks.push_back([this, wander, choice] {
        Manager& manager = Manager::instance();
        const int p = player();
        if (!manager.has<AbilityUser>(p) || currentScreen() != ScreenId::Game) {
            wander->action = "use an ability, but the player has none";
            return Tick::Next;
        }
        const AbilityUser& user = manager.getComponent<AbilityUser>(p);
        std::vector<int> columns;
        for (std::size_t slot = 0; slot < kSlotsPerBar; ++slot)
            if (user.slots[slot] >= 0 && static_cast<std::size_t>(user.slots[slot]) < user.abilities.size())
                columns.push_back(static_cast<int>(slot));
        if (columns.empty()) {
            wander->action = "use an ability, but the bar holds none";
            return Tick::Next;
        }
        const int column = columns[choice % columns.size()];
        const Ability ability =
            user.abilities[static_cast<std::size_t>(user.slots[static_cast<std::size_t>(column)])];
        wander->action = fmt::format("use {}", ability.name);
        addAhead([&] {
            addWanderSeek(
                wander,
                [this, choice](bool anywhere) {
                    return wanderPick(wanderFoes(creaturesNear(anywhere ? LocalMap::kLevelSide : wanderFar,
                                                               false, anywhere)),
                                      choice >> 8, anywhere);
                },
                [this, wander, column, ability](int target) {
                    addWanderUse(wander, column, ability, target);
                },
                ", but no foe or beast is in the region");
        });
        return Tick::Next;
    });
}

void PlayDriver::addWanderUse(const std::shared_ptr<Wander>& wander, int column, const Ability& ability,
                              int target)
{
    wander->action += fmt::format(" on {}", wanderName(target));
    addWanderCloseIn(wander, target, std::max(1, ability.range));
    addWanderWait(wander, "the player to stand still", wanderLongFrames,
                  [this] { return playerIdle() || currentScreen() != ScreenId::Game; });
    struct Use
    {
        // When the ability was last used before the key, -1 never.
        float lastUse = -1.0f;
        float targetHealth = 0.0f;
        // The target was gone or out of the window when the ability asked for it: left unjudged.
        bool left = false;
        // The target stood within the ability's reach when its key was pressed.
        bool reached = false;
    };
    auto use = std::make_shared<Use>();
    addWanderKeyFree(wander);
    ticks.push_back([this, wander, use, target, id = ability.id, reach = std::max(1, ability.range)] {
        wander->before = wanderSnapshot();
        Manager& m = Manager::instance();
        use->reached = m.entities.contains(target) && m.has<Position2D>(target) &&
                       wanderChebyshev(playerTile(), m.getComponent<Position2D>(target).grid()) <= reach;
        const AbilityUser& user = Manager::instance().getComponent<AbilityUser>(player());
        const auto last = user.lastUse.find(id);
        use->lastUse = last == user.lastUse.end() ? -1.0f : last->second;
        use->targetHealth = wanderHealthOf(target);
        return Tick::Next;
    });
    addKeyPress(wanderKey(wanderHotkeys[column]));
    addPause(wanderFightPressFrames);
    ticks.push_back([this, target, use] {
        if (wanderPlayerState() != wanderChoosingSlotTarget)
            return Tick::Next;
        Manager& m = Manager::instance();
        // Gone, or walked off where the window shows it: the choice is left.
        if (!m.entities.contains(target) || !m.has<Position2D>(target) ||
            !tileClickable(m.getComponent<Position2D>(target).grid())) {
            use->left = true;
            return Tick::Next;
        }
        const Kelvane::GridPosition there = m.getComponent<Position2D>(target).grid();
        addAhead([&] {
            addClick([this, there] { return tileOnWindow(there); });
            addPause(wanderFightPressFrames);
        });
        return Tick::Next;
    });
    auto started = std::make_shared<int>(-1);
    addWait([this, wander, started] {
        if (*started < 0)
            *started = frame;
        wanderNoteTile(*wander);
        return (frame - *started > 10 && playerIdle() && wanderPlayerState() != wanderChoosingSlotTarget) ||
               frame - *started >= wanderFightFrames;
    });
    const std::string targetName = wanderName(target);
    ticks.push_back([this, wander, use, ability, target, targetName] {
        if (wander->before.region != RegionMap::instance().regionIndex || currentScreen() != ScreenId::Game)
            return Tick::Next;
        // Left as a player leaves it, so that the next action is not swallowed.
        if (wanderPlayerState() == wanderChoosingSlotTarget) {
            addAhead([this] { addKeyPress(SDLK_ESCAPE); });
            return Tick::Next;
        }
        if (!playerIdle()) {
            wander->action += ", gave up the chase";
            addAhead([&] { addWanderCancel(wander); });
            return Tick::Next;
        }
        if (use->left)
            return Tick::Next;
        if (const std::string wrong = wanderAbilityJudged(wander->before, ability, use->lastUse, targetName,
                                                          use->targetHealth, wanderHealthOf(target), use->reached);
            !wrong.empty())
            wanderPurposeFailed(*wander, "ability", wrong);
        return Tick::Next;
    });
}

void PlayDriver::addWanderBarAbility(const std::shared_ptr<Wander>& wander)
{
    const std::string opened = "the skills tab";
    addWanderKeyUntil(wander, wanderKey("v"), opened,
                      [] { return playShownMenuTab() == static_cast<int>(GameMenuTab::Skills); });
    addPause(wanderFightPressFrames);
    ticks.push_back([this, wander] {
        const auto cells = publishedHudAreas("skills_ability_");
        const std::optional<glm::vec2> slot = playSkillsBarSlotPoint(0);
        if (cells.empty() || !slot) {
            wanderPurposeFailed(
                *wander, "ability",
                fmt::format("expected the skills tab to show the player's {} abilities to drag "
                            "onto the bar, but it shows none",
                            Manager::instance().getComponent<AbilityUser>(player()).abilities.size()));
            return Tick::Next;
        }
        const std::string name = cells.front().first;
        const glm::vec2 from = cells.front().second.center();
        wander->action +=
            fmt::format(", put {} on the bar first", name.substr(std::string("skills_ability_").size()));
        addAhead([&] {
            addDrag([this, from] { return onWindow(from); }, [this, to = *slot] { return onWindow(to); });
            addPause(wanderFightPressFrames);
            ticks.push_back([this, wander] {
                const AbilityUser& user = Manager::instance().getComponent<AbilityUser>(player());
                if (user.slots[0] < 0 || static_cast<std::size_t>(user.slots[0]) >= user.abilities.size())
                    wanderPurposeFailed(
                        *wander, "ability", "expected the ability dragged onto the bar's first slot to lie there, "
                                 "but the slot is empty");
                return Tick::Next;
            });
        });
        return Tick::Next;
    });
    addWanderEscape(wander, opened, 0);
}
