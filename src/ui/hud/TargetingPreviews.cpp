// The previews of the ability being aimed, one per kind of target, and the hand-over of its targets.
#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/ModuleRandom.h"
#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/Health.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/abilities/AbilityRange.h"
#include "systems/items/ItemHelper.h"
#include "ui/hud/DrawTargeting.h"
#include "core/drawing/HighlightMarker.h"

namespace {
// Shared by the whole file and kept between calls, so one random pick follows on from the last.
// Only the Random target draws from it.
Kelvane::ModuleRandom randomTargetEngine;

constexpr std::uint32_t kPreviewLeftButton = 1;
constexpr int kPreviewLivingMessage = 20;
constexpr int kPreviewCorpseMessage = 21;
constexpr int kPreviewCreatureMessage = 22;
constexpr int kPreviewObjectMessage = 23;
constexpr int kPreviewTooCloseMessage = 30;
constexpr int kPreviewTooFarMessage = 88;
constexpr int kPreviewTileMessage = 346;
constexpr int kPreviewClickSound = 33;
constexpr const char* kPreviewRollbackAnimation = "36";

// The eight neighbour offsets in the order the cross line turns through them.
constexpr std::array<glm::ivec2, 8> kPreviewCrossDirections{
    {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};

// Ids of the ability target types.
namespace PreviewTarget {
constexpr int Any = 1, Tile = 2, Item = 3, Health = 4, Self = 5, Line = 6, AoeTarget = 7, AoeSelf = 8,
              AoeTile = 9, Cone = 10, Corpse = 11, LineCone = 12, NonActor = 13, Actor = 14,
              LineHealth = 15, BackAndForth = 16, HorizontalLine = 17, Random = 18;
}

int previewDistance(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    // A diagonal step counts as one, and each level of height adds one more: from (0, 0, 0) to (3,
    // -5, 1) the distance is 5 + 1 = 6.
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) + std::abs(a.z - b.z);
}

// A missing modifier reads as 0, so callers can pass a lookup result on without testing it.
int previewModifierValue(const AbilityEffect* effect) { return effect ? effect->value.asInt() : 0; }

// Looks through the ability's own effects and leaves its amplifiers out, unlike the lookups that
// go through collectAbilityModifiers.
const AbilityEffect* previewOwnFirst(const Ability& ability, EffectKind kind)
{
    return firstModifierOf(ability.effects, kind);
}

// The aoe_break bits: 1 stops at what stops sight lines, 2 at blocked tiles (creatures count with 4).
bool previewEndsRay(Manager& manager, const Kelvane::GridPosition& at, int breakBits)
{
    // The bits combine: 3 stops a ray at either kind of obstacle, and 6 at blocked tiles with
    // creatures counted. Bit 4 only refines bit 2, so 4 alone stops nothing, and neither does 0.
    RegionMap& map = RegionMap::instance();
    if ((breakBits & 1) && map.blocksLine(at))
        return true;
    return (breakBits & 2) && map.isBlocked(manager, at, (breakBits & 4) != 0, true);
}

int previewTopEntity(const Kelvane::GridPosition& at) { return RegionMap::instance().topLayerAt(at).entityId; }

// The line up to where its drawing stopped, unless it stopped at its end.
void previewCutAt(Kelvane::PositionList& line, const Kelvane::GridPosition& stop)
{
    if (line.empty() || stop == line.back())
        return;
    // The stop tile itself stays in the line: a, b, c, d stopped at b becomes a, b. A stop that is
    // not on the line leaves it whole.
    const auto found = std::find(line.begin(), line.end(), stop);
    if (found != line.end())
        line.erase(found + 1, line.end());
}

void playPreviewClick()
{
    AssetRegistry::instance().playSoundAtVolume(
        kPreviewClickSound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}
} // namespace

// Keeps a list for the order of discovery and a set for the quick test, which must change
// together. The result is true only the first time a tile comes in, and callers use that to mark a
// tile once however many rays cross it.
bool TargetArea::add(const Kelvane::GridPosition& position)
{
    if (!seen.insert(position).second)
        return false;
    list.push_back(position);
    return true;
}

bool TargetArea::contains(const Kelvane::GridPosition& position) const { return seen.contains(position); }

std::size_t TargetArea::Hash::operator()(const Kelvane::GridPosition& p) const noexcept
{
    // Going through uint32 gives negative coordinates a defined value before they widen: -1
    // becomes 4294967295. Multiplying between the parts makes their order count, so (1, 2, 0) and
    // (2, 1, 0) differ, and the final shift brings high bits down into the low ones.
    std::size_t h = static_cast<std::uint32_t>(p.x);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(p.y);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(p.z);
    return h ^ (h >> 29);
}

// An ability pierces through an effect of its own or through one of its amplifiers. Empty
// amplifier ids are passed over before the database is asked.
bool abilityPierces(const Ability& ability)
{
    if (ability.hasEffect(EffectKind::Pierce))
        return true;
    return std::any_of(ability.amplifiers.begin(), ability.amplifiers.end(), [](const std::string& id) {
        if (id.empty())
            return false;
        const AbilityAmplifier& amplifier = SkillDatabase::instance().getAmplifier(id);
        return std::any_of(amplifier.effects.begin(), amplifier.effects.end(),
                           [](const AbilityEffect& e) { return e.kind == EffectKind::Pierce; });
    });
}

// Ends the aiming: builds the cast animation, returns a player to the normal state and moves the
// slot from selected to used. The list passed in shapes only the animation. The tiles the ability
// is to act on must already be in user.targetPositions, which the callers fill first and this
// method leaves alone.
void DrawTargeting::confirmAbility(int entity, const Kelvane::GridPosition& origin,
                                   const Kelvane::PositionList& targetList, bool noAnimation)
{
    if (!manager->has<AbilityUser>(entity))
        return;
    AbilityUser& user = manager->getComponent<AbilityUser>(entity);
    if (user.selectedSlot < 0)
        return;
    const Ability ability = user.abilityInSlot(user.selectedSlot);
    Kelvane::PositionList targets = targetList;
    Kelvane::PositionList animationPath = targets;
    const int range = getAbilityRange(*manager, ability, user.weapon);
    bool followPath = false;
    bool extraAnimation = false;
    RegionMap& map = RegionMap::instance();
    // Charge, Lunge and Rollback move the caster, so its layer on the origin tile is flagged as
    // moving as soon as the cast is confirmed.
    auto markCasterMoving = [&] {
        if (TileLayer* layer = map.findLayer(entity, origin))
            layer->moving = true;
    };
    for (const AbilityEffect& modifier : collectAbilityModifiers(ability)) {
        if (modifier.kind == EffectKind::Charge && !targets.empty()) {
            markCasterMoving();
            const Kelvane::GridPosition last = targets.back();
            // The charge path ends one tile short of the target. A list with several tiles just
            // loses its last; a list holding the target alone would leave nothing, so the line
            // from the origin is built instead and shortened the same way.
            if (!animationPath.empty())
                animationPath.pop_back();
            if (animationPath.empty()) {
                animationPath = Kelvane::linePositions(origin, last, range);
                if (!animationPath.empty())
                    animationPath.pop_back();
            }
            targets = {last};
            followPath = true;
        } else if (modifier.kind == EffectKind::Lunge && !targets.empty()) {
            markCasterMoving();
            // The animation gets the whole line up to the last target, even where the caller
            // passed just the target tile.
            targets = Kelvane::linePositions(origin, targets.back(), range);
        } else if (modifier.kind == EffectKind::Rollback) {
            markCasterMoving();
            animationPath.clear();
            const glm::ivec2 back = manager->has<Sight>(entity) ? -manager->getComponent<Sight>(entity).facing
                                                                 : glm::ivec2(0, 0);
            // Walks backwards, against the facing, and stops at the first tile that cannot be
            // entered. Facing (1, 0) at (5, 5) with a value of 3 gives (4, 5), (3, 5), (2, 5); if
            // (3, 5) is blocked, only (4, 5) remains.
            for (int i = 1; i <= modifier.value.asInt(); ++i) {
                const Kelvane::GridPosition tile{origin.x + i * back.x, origin.y + i * back.y, origin.z};
                const LocalMap* level = map.levelAt(tile.z);
                if (!map.isInBounds(tile) || !level || !level->canEnter(*manager, tile, true, true))
                    break;
                animationPath.push_back(tile);
            }
            // If the ability itself rolls back, its own animation follows the path. If the
            // rollback came in only through the collected modifiers, the ability's animation still
            // goes to its targets and the roll is queued as a second one.
            followPath = ability.hasEffect(EffectKind::Rollback);
            extraAnimation = !followPath;
        }
    }
    // previewLineCone passes true because it has already put together a bolt and cone animation,
    // which would be overwritten here.
    if (!noAnimation) {
        user.castAnimation = makeAbilityAnimation(ability.animation, origin, followPath ? animationPath : targets, entity);
        if (extraAnimation)
            user.animationQueue.push_back(makeAbilityAnimation(kPreviewRollbackAnimation, origin, animationPath, entity));
    }
    if (manager->has<Player>(entity))
        manager->getComponent<Player>(entity).state = PlayerState::Normal;
    // The used slot must be copied before the selection is cleared, or it would become -1 too. A
    // selected slot of -1 is also how callers see that the cast was confirmed.
    user.usedSlot = user.selectedSlot;
    user.selectedSlot = -1;
    user.weapon = 0;
}

// Draws the preview that fits the ability's target type and, where a click is needed, confirms
// once there is one. Most branches fill targetEntity and targetPositions before they confirm,
// because confirmAbility does not set them. The player entity must have a Player component by the
// time its state is read.
void DrawTargeting::dispatchPreview(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera, AbilityUser& user,
                                    const Ability& ability)
{
    const int player = playerEntityId;
    if (!manager->has<Position2D>(player))
        return;
    const Kelvane::GridPosition caster = manager->getComponent<Position2D>(player).grid();
    const Kelvane::GridPosition hovered = RegionMap::instance().mouseTile;
    const int range = getAbilityRange(*manager, ability, user.weapon);
    const bool clicked = leftClick();
    const int state = manager->getComponent<Player>(player).state;
    auto confirmWith = [&](const Kelvane::PositionList& list) { confirmAbility(player, caster, list, false); };
    switch (ability.target) {
    case PreviewTarget::Any:
    case PreviewTarget::Tile:
    case PreviewTarget::Health:
    case PreviewTarget::Corpse:
    case PreviewTarget::NonActor:
    case PreviewTarget::Actor:
        // This type of target decides about clicks, messages and confirming by itself.
        previewSingleTarget(renderer, camera, user, state);
        break;
    case PreviewTarget::Self:
        // There is nothing to aim, so the cast is confirmed on the first call without waiting for
        // a click.
        user.targetEntity = player;
        user.targetPositions = {caster};
        confirmWith({caster});
        break;
    case PreviewTarget::Line:
    case PreviewTarget::LineHealth: {
        const Kelvane::PositionList line = previewLine(renderer, camera, user);
        if (!clicked || line.empty())
            break;
        // The number of tiles in the line is held against the minimum range: two tiles with a
        // minimum of 3 is too close. The slot stays selected, so the player can aim again.
        if (static_cast<int>(line.size()) < ability.minRange) {
            ItemHelper::postMessage(kPreviewTooCloseMessage, ability.name);
            break;
        }
        if (ability.target == PreviewTarget::LineHealth) {
            // A LineHealth line must end on something with health, and any layer on the last tile
            // will do, not just the top one.
            const auto& layers = RegionMap::instance().tileAt(line.back());
            const bool living = std::any_of(layers.begin(), layers.end(),
                                            [&](const TileLayer& l) { return manager->has<Health>(l.entityId); });
            if (!living) {
                ItemHelper::postMessage(kPreviewLivingMessage, ability.name);
                break;
            }
            user.targetPositions.push_back(line.back());
        } else {
            user.targetPositions = line;
        }
        user.targetEntity = 0;
        confirmWith(line);
        break;
    }
    case PreviewTarget::AoeTarget: {
        Kelvane::PositionList line = previewLine(renderer, camera, user);
        // With no line to follow, the area is laid around the caster's own tile.
        if (line.empty())
            line = {caster};
        user.targetPositions = previewArea(renderer, camera, line.back(), user, caster, false);
        if (!clicked)
            break;
        const AbilityEffect* shape = previewOwnFirst(ability, EffectKind::AoeShape);
        // For shape 2, the cross line, the animation is given the tiles of the area; for other
        // shapes it is given the line that leads there.
        if (shape && shape->value.asInt() == 2)
            line = user.targetPositions;
        user.targetEntity = 0;
        confirmWith(line);
        break;
    }
    case PreviewTarget::AoeSelf: {
        int entity = player;
        bool exclude = false;
        // The first effect that is a shape or in the harmful list settles the matter, so the order
        // of the effects counts. A shape first clears the target entity and keeps the centre; a
        // harmful effect first keeps the player as target entity and leaves the centre tile out.
        for (const AbilityEffect& effect : ability.effects) {
            if (effect.kind == EffectKind::AoeShape) {
                entity = 0;
                break;
            }
            const EffectKind harmful[] = {EffectKind::Fear,  EffectKind::Damage, EffectKind::PoisonEffect,
                                          EffectKind::Burn,  EffectKind::Corrupt, EffectKind::Stun,
                                          EffectKind::Bleed, EffectKind::Frostbite};
            if (std::find(std::begin(harmful), std::end(harmful), effect.kind) != std::end(harmful)) {
                exclude = true;
                break;
            }
        }
        user.targetPositions = previewArea(renderer, camera, caster, user, caster, exclude);
        if (clicked) {
            user.targetEntity = entity;
            confirmWith({caster});
        }
        break;
    }
    case PreviewTarget::AoeTile: {
        if (hovered == Kelvane::noPosition)
            break;
        user.targetPositions = previewArea(renderer, camera, hovered, user, caster, false);
        if (!clicked)
            break;
        // previewArea returns nothing when the tile lies beyond the range, so an empty area on a
        // click is reported as too far and the selection is dropped.
        if (!user.targetPositions.empty()) {
            confirmWith({user.targetPositions.back()});
        } else {
            ItemHelper::postMessage(kPreviewTooFarMessage);
            dropSelection(user);
            playPreviewClick();
        }
        break;
    }
    case PreviewTarget::Cone: {
        const Kelvane::PositionList cone = previewCone(renderer, camera, ability, caster, hovered, range);
        if (clicked && !cone.empty()) {
            user.targetEntity = 0;
            user.targetPositions = cone;
            confirmWith(cone);
        }
        break;
    }
    case PreviewTarget::LineCone:
        // previewLineCone fills the positions and confirms by itself, which leaves only the target
        // entity to clear.
        previewLineCone(renderer, camera, user);
        if (clicked)
            user.targetEntity = 0;
        break;
    case PreviewTarget::BackAndForth:
    case PreviewTarget::HorizontalLine: {
        const Kelvane::PositionList line = ability.target == PreviewTarget::BackAndForth
                                               ? previewBackAndForth(renderer, camera, user)
                                               : previewHorizontalLine(renderer, camera, user);
        if (clicked && !line.empty()) {
            user.targetEntity = 0;
            user.targetPositions = line;
            confirmWith(line);
        }
        break;
    }
    case PreviewTarget::Random: {
        // No click is awaited here either: the area is shuffled in place, its last tile becomes
        // the target and the cast is confirmed. An empty area falls back to the caster's tile.
        Kelvane::PositionList area = computeAbilityArea(*manager, ability, caster, caster);
        if (area.empty())
            area = {caster};
        for (std::size_t i = 2; i <= area.size(); ++i)
            std::swap(area[i - 1], area[static_cast<std::size_t>(randomTargetEngine.upTo(i - 1))]);
        user.targetEntity = player;
        user.targetPositions = {area.back()};
        confirmWith(user.targetPositions);
        break;
    }
    default:
        // "item" targets are chosen elsewhere; unknown types draw nothing.
        break;
    }
}

// Aims at one tile, taken from the highlighted entity if there is one and from the mouse
// otherwise. A highlighted entity counts as a click, so it can confirm or bring up a message
// without the button. Nothing happens if there is no tile to aim at, for instance when the
// highlighted entity has no position.
void DrawTargeting::previewSingleTarget(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera, AbilityUser& user,
                                        int state)
{
    const int player = playerEntityId;
    const Player& playerState = manager->getComponent<Player>(player);
    const int partner = playerState.highlightedEntity;
    const Ability& ability = user.abilityInSlot(user.selectedSlot);
    const Kelvane::GridPosition caster = manager->getComponent<Position2D>(player).grid();
    const int range = getAbilityRange(*manager, ability, user.weapon);
    Kelvane::GridPosition target = RegionMap::instance().mouseTile;
    if (partner != 0)
        target = manager->has<Position2D>(partner) ? manager->getComponent<Position2D>(partner).grid()
                                                   : Kelvane::noPosition;
    if (target == Kelvane::noPosition)
        return;
    // A highlighted entity out of range ends the selection at once. The mouse is treated more
    // gently: its line is cut at the range and the preview goes on from there.
    if (partner != 0 && previewDistance(caster, target) > range) {
        ItemHelper::postMessage(kPreviewTooFarMessage, ability.name);
        dropSelection(user);
        return;
    }
    const Kelvane::PositionList toward = Kelvane::linePositions(caster, target, range);
    // The tile tested is the last one the line reaches within range, which may lie short of the
    // target. An empty line leaves the target itself.
    const Kelvane::GridPosition at = toward.empty() ? target : toward.back();
    const bool lunge = ability.hasEffect(EffectKind::Lunge);
    const bool clicked = leftClick();
    int distance = 0;
    bool blocked = false;
    bool counted = false;
    bool flag = false;
    RegionMap& map = RegionMap::instance();
    const auto matches = [&](int entity) {
        switch (ability.target) {
        case PreviewTarget::Any: return entity != 0;
        case PreviewTarget::Tile: return true;
        case PreviewTarget::Health: return manager->has<Health>(entity);
        case PreviewTarget::Corpse: return entity != 0 && manager->isCorpseFor(entity, player);
        case PreviewTarget::NonActor: return manager->has<Health>(entity) && !manager->has<Actor>(entity);
        case PreviewTarget::Actor: return manager->has<Actor>(entity);
        default: return false;
        }
    };
    const LayerStack& layers = map.tileAt(at);
    // Goes from the last layer of the stack to the first and stops at the first one that fits, so
    // at most one entity on the tile is chosen.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        distance = previewDistance(caster, at);
        // A Tile target must be enterable. If it is not, the search ends as blocked, and a lunge
        // also lets go of the highlighted entity.
        if (ability.target == PreviewTarget::Tile) {
            const LocalMap* level = map.levelAt(at.z);
            if (!level || !level->canEnter(*manager, at, true, true)) {
                blocked = true;
                if (lunge)
                    manager->getComponent<Player>(player).highlightedEntity = 0;
                break;
            }
        }
        if (!matches(layer->entityId) || !layer->visible || distance > range || distance < ability.minRange)
            continue;
        counted = true;
        flag = !layer->moving;
        if (clicked || partner != 0) {
            user.targetEntity = layer->entityId;
            user.targetPositions = {at};
            if (lunge) {
                // A lunge acts on the area around the landing tile but not on that tile. Without a
                // lunge the aimed tile comes first in the list, followed by its area.
                const Kelvane::PositionList line = Kelvane::linePositions(caster, at, range);
                const Kelvane::GridPosition landing = line.empty() ? at : line.back();
                Kelvane::PositionList around = previewArea(renderer, camera, landing, user, caster, false);
                std::erase(around, landing);
                user.targetPositions = around;
            } else {
                const Kelvane::PositionList around = previewArea(renderer, camera, at, user, caster, false);
                user.targetPositions.insert(user.targetPositions.end(), around.begin(), around.end());
            }
            if (state == 2)
                confirmAbility(player, caster, {at}, false);
        }
        break;
    }
    // confirmAbility has just cleared the slot if the cast went through. This return is needed
    // because previewArea below looks the ability up by that slot.
    if (user.selectedSlot == -1)
        return;
    const bool valid = counted && !blocked && flag;
    if (!valid && (clicked || partner != 0)) {
        int message = kPreviewLivingMessage;
        // Too close goes before the messages about the kind of target. Any and Health targets keep
        // the message set above.
        if (distance < ability.minRange)
            message = kPreviewTooCloseMessage;
        else if (ability.target == PreviewTarget::Corpse)
            message = kPreviewCorpseMessage;
        else if (ability.target == PreviewTarget::Actor)
            message = kPreviewCreatureMessage;
        else if (ability.target == PreviewTarget::NonActor)
            message = kPreviewObjectMessage;
        else if (ability.target == PreviewTarget::Tile)
            message = kPreviewTileMessage;
        // A target in sight beyond the reach is too far, not missing.
        if (at != target && distance >= ability.minRange) {
            // A tile different from the target shows that the line was cut short. With a range of
            // 5 and a fitting creature 8 tiles away, the message becomes too far instead of the
            // one about a missing creature.
            const LayerStack& pointed = map.tileAt(target);
            if (std::any_of(pointed.begin(), pointed.end(), [&](const TileLayer& l) {
                    return l.visible && l.entityId != 0 && matches(l.entityId);
                }))
                message = kPreviewTooFarMessage;
        }
        ItemHelper::postMessage(message, ability.name);
        // The press is used up once it has been answered with a message.
        consume(kPreviewLeftButton);
    }
    HighlightMarker& marker = HighlightMarker::instance();
    if (distance < ability.minRange) {
        marker.drawAtTile(*manager, renderer, camera.view, at, valid);
        return;
    }
    // previewArea marks its own tiles. The single marker is drawn when it returns none, which
    // happens for an ability without a shape or a centre out of range.
    if (previewArea(renderer, camera, at, user, caster, false).empty())
        marker.drawAtTile(*manager, renderer, camera.view, at, valid);
}

// Draws the line from the caster towards the mouse and returns it cut where the drawing stopped,
// so the tiles a caller targets are the ones shown. An empty result means there was no line.
Kelvane::PositionList DrawTargeting::previewLine(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera,
                                                 AbilityUser& user)
{
    const Ability& ability = user.abilityInSlot(user.selectedSlot);
    const int player = playerEntityId;
    const Kelvane::GridPosition caster = manager->getComponent<Position2D>(player).grid();
    Kelvane::PositionList line = Kelvane::linePositions(caster, RegionMap::instance().mouseTile,
                                                        getAbilityRange(*manager, ability, user.weapon));
    if (!line.empty())
        previewCutAt(line, HighlightMarker::instance().drawPath(*manager, renderer, camera.view, line, abilityPierces(ability)));
    return line;
}

// Lays a bar across the end of the aiming line, reaching out to both sides. A missing or
// non-positive AoeRange counts as a reach of 1.
Kelvane::PositionList DrawTargeting::previewHorizontalLine(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera,
                                                           AbilityUser& user)
{
    const Ability& ability = user.abilityInSlot(user.selectedSlot);
    const Kelvane::GridPosition caster = manager->getComponent<Position2D>(playerEntityId).grid();
    const Kelvane::PositionList aim = Kelvane::linePositions(caster, RegionMap::instance().mouseTile,
                                                             getAbilityRange(*manager, ability, user.weapon));
    if (aim.empty())
        return {};
    const Kelvane::GridPosition end = aim.back();
    const int reachValue = previewModifierValue(previewOwnFirst(ability, EffectKind::AoeRange));
    const int reach = reachValue > 0 ? reachValue : 1;
    const glm::ivec2 along{end.x - caster.x, end.y - caster.y};
    auto sign = [](int v) { return static_cast<float>((v > 0) - (v < 0)); };
    // Quarter turns of the aim: (x, y) -> (-y, x) and (y, -x).
    const glm::vec2 left{sign(-along.y), sign(along.x)};
    const glm::vec2 right{sign(along.y), sign(-along.x)};
    Kelvane::PositionList result = Kelvane::rayPositions(end, left, reach);
    // The first side is turned round so the bar reads as one path from tip to tip with the aimed
    // tile in between. Drawing and cutting both go by that order.
    std::reverse(result.begin(), result.end());
    result.push_back(end);
    const Kelvane::PositionList other = Kelvane::rayPositions(end, right, reach);
    result.insert(result.end(), other.begin(), other.end());
    previewCutAt(result, HighlightMarker::instance().drawPath(*manager, renderer, camera.view, result, true));
    return result;
}

Kelvane::PositionList DrawTargeting::previewBackAndForth(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera,
                                                         AbilityUser& user)
{
    const Ability& ability = user.abilityInSlot(user.selectedSlot);
    const Kelvane::GridPosition caster = manager->getComponent<Position2D>(playerEntityId).grid();
    const Kelvane::GridPosition hovered = RegionMap::instance().mouseTile;
    const int range = getAbilityRange(*manager, ability, user.weapon);
    const bool pierces = abilityPierces(ability);
    HighlightMarker& marker = HighlightMarker::instance();
    // Each of the two lines is drawn and cut on its own, so an obstacle on one side does not
    // shorten the other.
    auto markedLine = [&](const Kelvane::GridPosition& toward) {
        Kelvane::PositionList line = Kelvane::linePositions(caster, toward, range);
        if (!line.empty())
            previewCutAt(line, marker.drawPath(*manager, renderer, camera.view, line, pierces));
        return line;
    };
    Kelvane::PositionList result = markedLine(hovered);
    const Kelvane::PositionList mirror =
        markedLine({2 * caster.x - hovered.x, 2 * caster.y - hovered.y, caster.z});
    result.insert(result.end(), mirror.begin(), mirror.end());
    return result;
}

// Sends a line from the origin to every position of the cone and gathers the tiles passed, in the
// order they are first met. Going ray by ray lets an obstacle shadow what lies behind it on that
// ray alone. The break bits come from the last AoeBreak among the ability's own effects.
Kelvane::PositionList DrawTargeting::previewCone(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera,
                                                 const Ability& ability, const Kelvane::GridPosition& origin,
                                                 const Kelvane::GridPosition& target, int length)
{
    const int breakBits = previewModifierValue(lastModifierOf(ability.effects, EffectKind::AoeBreak));
    TargetArea cone;
    RegionMap& map = RegionMap::instance();
    HighlightMarker& marker = HighlightMarker::instance();
    for (const Kelvane::GridPosition& direction : Kelvane::conePositions(origin, target, length, 45.0f)) {
        for (const Kelvane::GridPosition& at : Kelvane::linePositions(origin, direction, length)) {
            if (cone.add(at)) {
                const TileLayer& top = map.topLayerAt(at);
                // False only where the top entity has health and is standing still.
                const bool flag = top.entityId == 0 || !manager->has<Health>(top.entityId) || top.moving;
                marker.drawAtTile(*manager, renderer, camera.view, at, flag);
            }
            // Tested even for a tile that an earlier ray has added, because that tile must stop
            // this ray as well.
            if (previewEndsRay(*manager, at, breakBits))
                break;
        }
    }
    return cone.positions();
}

// Previews a bolt that opens into a cone when its end tile is blocked, creatures included. Without
// a click it only draws and returns nothing. With one it fills the targets and confirms by itself,
// so the caller must not confirm again.
Kelvane::PositionList DrawTargeting::previewLineCone(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera,
                                                     AbilityUser& user)
{
    const Kelvane::PositionList line = previewLine(renderer, camera, user);
    if (line.empty())
        return {};
    const Ability ability = user.abilityInSlot(user.selectedSlot);
    const int player = playerEntityId;
    const Kelvane::GridPosition caster = manager->getComponent<Position2D>(player).grid();
    const Kelvane::GridPosition end = line.back();
    const bool clicked = leftClick();
    // An end tile that is free makes this a plain line: no cone is drawn, and a click casts along
    // the line alone.
    if (!RegionMap::instance().isBlocked(*manager, end, true, true)) {
        if (!clicked)
            return {};
        user.targetPositions = line;
        confirmAbility(player, caster, line, false);
        return line;
    }
    const glm::vec2 direction = glm::normalize(glm::vec2(end.x - caster.x, end.y - caster.y));
    // The bolt's animation has to exist before the cone's, because its steps say what follows on
    // impact and its total duration is passed on to the follow-up.
    if (clicked)
        user.castAnimation = makeAbilityAnimation(ability.animation, caster, line, player);
    // The ray only supplies a point to aim the cone at. How far the cone reaches comes from the
    // ability's AoeRange.
    const Kelvane::PositionList ray = Kelvane::rayPositions(end, direction, 4);
    const Kelvane::GridPosition coneTarget = ray.empty() ? end : ray.back();
    const Kelvane::PositionList cone = previewCone(
        renderer, camera, ability, end, coneTarget, previewModifierValue(previewOwnFirst(ability, EffectKind::AoeRange)));
    if (!clicked)
        return {};
    // The cone's own animation follows the bolt's, from the blocked end along the cone.
    for (AnimationParticle& particle : user.castAnimation.steps) {
        if (particle.onImpact.empty())
            continue;
        const AbilityAnimation followUp =
            makeAbilityAnimation(particle.onImpact, end, cone, player, user.castAnimation.totalDuration);
        // This must be cleared before the insert, which may move the steps in memory and leave
        // `particle` dangling. The loop's own iterators go bad in the same way, so the break has
        // to follow directly; only the first step with an impact animation is expanded.
        particle.onImpact.clear();
        user.castAnimation.steps.insert(user.castAnimation.steps.end(), followUp.steps.begin(), followUp.steps.end());
        break;
    }
    Kelvane::PositionList all = line;
    all.insert(all.end(), cone.begin(), cone.end());
    user.targetPositions = all;
    // The last argument keeps confirmAbility from replacing the animation joined together above.
    confirmAbility(player, caster, all, true);
    return all;
}

// Marks the ability's area around a centre and returns its tiles. Shape 1 is a disc reached by
// rays, 4 a ring, 2 a line across the aim and 3 a square; any other value, or no shape at all,
// gives an empty area. Unlike previewCone, it reads shape, reach and break bits from the collected
// modifiers, where the last of a kind wins.
Kelvane::PositionList DrawTargeting::previewArea(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera,
                                                 const Kelvane::GridPosition& centre, AbilityUser& user,
                                                 const Kelvane::GridPosition& caster, bool excludeCentre)
{
    const Ability& ability = user.abilityInSlot(user.selectedSlot);
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(ability);
    const int shape = previewModifierValue(lastModifierOf(modifiers, EffectKind::AoeShape));
    const int breakBits = previewModifierValue(lastModifierOf(modifiers, EffectKind::AoeBreak));
    const int reach = previewModifierValue(lastModifierOf(modifiers, EffectKind::AoeRange));
    RegionMap& map = RegionMap::instance();
    HighlightMarker& marker = HighlightMarker::instance();
    auto hasHealth = [&](const Kelvane::GridPosition& at) { return manager->has<Health>(previewTopEntity(at)); };
    Kelvane::PositionList area;
    if (shape == 1 || shape == 4) {
        TargetArea found;
        const bool exclude = excludeCentre || shape == 4;
        // Marks a tile when it is first met but tests every tile for the end of the ray, so a
        // blocker found by an earlier ray still holds this one back.
        auto walkRay = [&](const Kelvane::PositionList& ray) {
            for (const Kelvane::GridPosition& at : ray) {
                if (found.add(at)) {
                    const bool flag = !hasHealth(at) || map.topLayerAt(at).moving;
                    marker.drawAtTile(*manager, renderer, camera.view, at, flag);
                }
                if (previewEndsRay(*manager, at, breakBits))
                    break;
            }
        };
        if (shape == 1) {
            // The disc's radius is one less than the reach, so a reach of 1 covers the centre
            // alone. The centre gets an empty ray here and is added after the loop unless it is to
            // be left out.
            for (const Kelvane::GridPosition& g : Kelvane::discPositions(centre, reach - 1))
                walkRay(g == centre ? Kelvane::PositionList{} : Kelvane::linePositions(centre, g, reach));
        } else {
            // A ring leaves its centre out, also where the smallest circle is the whole block.
            for (const Kelvane::GridPosition& g : Kelvane::circlePositions(centre, reach - 1))
                if (g != centre)
                    walkRay({g});
        }
        if (!exclude && found.add(centre))
            marker.drawAtTile(*manager, renderer, camera.view, centre, !hasHealth(centre));
        area = found.positions();
    } else if (shape == 2 || shape == 3) {
        area = shape == 2 ? previewCrossLine(centre, caster, reach, excludeCentre)
                          : previewSquare(centre, reach, excludeCentre);
        for (const Kelvane::GridPosition& at : area) {
            marker.drawAtTile(*manager, renderer, camera.view, at, hasHealth(at));
            if (previewEndsRay(*manager, at, breakBits))
                break;
        }
    }
    // The range is tested after the marking: a centre out of reach still shows its shape, but the
    // caller gets no tiles to target.
    if (previewDistance(caster, centre) > selectedAbilityRange(*manager, user))
        return {};
    return area;
}

// The side is 2 * reach + 1, as the reach is used in full: a reach of 1 gives 9 tiles, or 8
// without the centre. The tiles come column by column, all on the centre's level.
Kelvane::PositionList DrawTargeting::previewSquare(const Kelvane::GridPosition& centre, int reach,
                                                   bool excludeCentre) const
{
    Kelvane::PositionList square;
    for (int x = centre.x - reach; x <= centre.x + reach; ++x)
        for (int y = centre.y - reach; y <= centre.y + reach; ++y)
            if (!excludeCentre || x != centre.x || y != centre.y)
                square.push_back({x, y, centre.z});
    return square;
}

// Builds a line through the centre at right angles to the direction from the caster. The centre
// comes first, then one arm outwards and then the other.
Kelvane::PositionList DrawTargeting::previewCrossLine(const Kelvane::GridPosition& centre,
                                                      const Kelvane::GridPosition& caster, int reach,
                                                      bool excludeCentre) const
{
    Kelvane::PositionList line;
    if (!excludeCentre)
        line.push_back(centre);
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    const Kelvane::GridPosition aim{sign(centre.x - caster.x), sign(centre.y - caster.y), sign(centre.z - caster.z)};
    // A centre on another level has no sideways direction on the grid, so the list stays at the
    // centre, or empty if that is excluded.
    if (aim.z != 0)
        return line;
    const auto found = std::find(kPreviewCrossDirections.begin(), kPreviewCrossDirections.end(), glm::ivec2(aim.x, aim.y));
    // The direction (0, 0) is not in the table, so a centre on the caster's own tile gets no arms.
    if (found == kPreviewCrossDirections.end())
        return line;
    const std::size_t i = static_cast<std::size_t>(found - kPreviewCrossDirections.begin());
    // Neighbours in the table are an eighth of a turn apart, so 2 and 6 places on are the two
    // quarter turns. An aim of (1, 0) has index 2 and leads to 4, (0, -1), and 0, (0, 1). With the
    // centre at (5, 5) and a reach of 2 the arms are (5, 4), (5, 3) and (5, 6), (5, 7).
    for (std::size_t turn : {(i + 2) % 8, (i + 6) % 8}) {
        const glm::ivec2 step = kPreviewCrossDirections[turn];
        for (int j = 1; j <= reach; ++j)
            line.push_back({centre.x + j * step.x, centre.y + j * step.y, centre.z});
    }
    return line;
}
