/*
 * Answers the player's queued tracking action within a single update: it searches for the nearest
 * creature outside the party on the same level, writes the result into the label and adds it to
 * both message logs. The update and the drawing pass share the label and the timer. The update
 * sets the timer and counts it down, and the drawing pass shows the label while time is left.
 */
#include "systems/combat/Tracking.h"

#include <algorithm>
#include <cstdlib>

#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Actor.h"
#include "components/Humanoid.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "core/drawing/TileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "systems/combat/CombatSupport.h"

namespace {

constexpr int kTrackActionType = 47;
constexpr int kFoundTracksMessage = 630;
constexpr int kNoTracksMessage = 670;

int directionSign(int value)
{
    // The comparisons count as 0 or 1: 7 gives 1 - 0 = 1, -3 gives 0 - 1 = -1, and 0 gives 0.
    return (value > 0) - (value < 0);
}

std::string trackedName(Manager& manager, int entity)
{
    // The name of the race comes before the entity's own name. With neither, the result is empty,
    // which update treats as having found no tracks.
    if (const auto* humanoid = Combat::componentOrNull<Humanoid>(manager, entity); humanoid && !humanoid->race.empty()) {
        const std::string& race = CharacterDatabase::instance().getRaceById(humanoid->race).name;
        if (!race.empty())
            return race;
    }
    const auto* name = Combat::componentOrNull<Name>(manager, entity);
    return name ? name->name : std::string();
}

} // namespace

std::string directionText(int xSign, int ySign)
{
    // The north or south letter is added first, so a diagonal is looked up as "se" for signs 1 and
    // -1, and not as "es".
    std::string key;
    if (ySign > 0)
        key += 'n';
    else if (ySign < 0)
        key += 's';
    if (xSign > 0)
        key += 'e';
    else if (xSign < 0)
        key += 'w';
    const auto& directions = MessageDatabase::instance().directions;
    const auto found = directions.find(key);
    if (found != directions.end())
        return found->second;
    // A key the table lacks falls back on its first entry, and an empty table on an empty text, so
    // the caller gets a string in every case.
    return directions.empty() ? std::string() : directions.begin()->second;
}

int Tracking::update(float elapsedMs)
{
    // Counted down ahead of the action check, so the label also runs out while no tracking is
    // queued.
    timer = std::max(0.0f, timer - elapsedMs);
    const int player = playerEntityId.load();
    auto* actor = Combat::componentOrNull<Actor>(*manager, player);
    if (!actor || actor->actionQueue.empty() || actor->actionQueue.front().type != kTrackActionType)
        return 0;
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(player).grid();
    int nearest = 0;
    // Also the limit of the search: a creature 1000 or more tiles away is not found.
    int best = 1000;
    for (int entity : manager->view<Actor, Position2D>()) {
        if (entity == player || manager->has<Party>(entity))
            continue;
        const Kelvane::GridPosition there = manager->getComponent<Position2D>(entity).grid();
        // The larger of the two offsets, so a diagonal step counts as one: 3 east and 5 south is a
        // distance of 5.
        const int distance = std::max(std::abs(there.x - at.x), std::abs(there.y - at.y));
        // The strict comparison keeps the first of several equally near creatures in the order of
        // the view.
        if (there.z == at.z && distance < best) {
            best = distance;
            nearest = entity;
        }
    }
    const MessageDatabase& texts = MessageDatabase::instance();
    const std::string name = nearest != 0 ? trackedName(*manager, nearest) : std::string();
    if (name.empty()) {
        // Nobody to follow, or nobody with a name: the plain "no tracks" line, never the unfilled one.
        label = texts.getMessage(kNoTracksMessage);
    } else {
        const Kelvane::GridPosition there = manager->getComponent<Position2D>(nearest).grid();
        label = texts.getMessage(kFoundTracksMessage);
        // The label is this system's own copy, so the message in the database keeps its
        // placeholders for the next use. A creature 4 tiles east and 2 south passes the signs 1
        // and -1, which gives the text for "se".
        label.text = Kelvane::safeFormat(label.text, name,
                                         directionText(directionSign(there.x - at.x), directionSign(there.y - at.y)));
        SkillDatabase::instance().awardExperience(*manager, player, ExpSourceKind::Track, Combat::kNoWeapon, "", "", 1);
    }
    // Set for both outcomes, so the "no tracks" line is shown just as long as a find.
    timer = kShowMs;
    MessageLog::instance().add(label);
    MessageLog::secondaryInstance().add(label);
    // Without this the same action would be answered again on the next update, with another pair
    // of log lines.
    actor->actionQueue.pop_front();
    return 1;
}

void Tracking::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    const int player = playerEntityId.load();
    if (timer <= 0.0f || !manager->has<Position2D>(player))
        return;
    const Position2D& at = manager->getComponent<Position2D>(player);
    const glm::vec2 tile = GlobalSettings::instance().tileDimensions;
    // The middle of the tile across and one full tile up: with tiles of 32 by 32, position (10, 4)
    // gives 320 + 16 = 336 and 128 + 32 = 160.
    glm::vec2 anchor(static_cast<float>(at.x) * tile.x + tile.x * 0.5f, static_cast<float>(at.y) * tile.y + tile.y);
    // Over a raised tile the label rises with the player.
    const RegionMap& map = RegionMap::instance();
    if (map.isInBounds(at.grid()))
        anchor += glm::vec2(heightDrawOffset(map.tileHeight(*manager, at.grid(), false), anchor, camera.view));
    renderer.drawText(label, anchor, 190.0f, 0.0f, -100.0f, {-1.0f, -1.0f});
}
