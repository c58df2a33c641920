/*
 * Turns entities at zero health into deaths. An update drains the manager's deathCandidates,
 * offers each valid one a resurrection, and then either sends the player through killPlayer or has
 * the victim drop its gear, be announced and be replaced by its remains. Effects on destruction
 * are only collected in that loop; they run after the dead have been forgotten by other minds and
 * recorded in the world. The player's death branches on gameDifficulty, and Player::state holds
 * further updates back while it is DeathMessage.
 */
#include "systems/living/OnDeath.h"

#include <algorithm>
#include <numeric>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/SafePath.h"
#include "Kelvane/io/UserFolders.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "components/Achievements.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Dialogue.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Member.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/OnDestruction.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Resurrector.h"
#include "components/Sight.h"
#include "components/Summon.h"
#include "core/Tutorial.h"
#include "core/WorldClock.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/SaveOccasions.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/GameDifficulty.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "platform/AchievementTable.h"
#include "platform/SteamAchievements.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/crimes/Crimes.h"
#include "systems/items/ItemHelper.h"
#include "data/history/DeathLocks.h"

namespace {

constexpr int kDeathAnnouncement = 2;
constexpr int kPlayerKilledMessage = 57;
constexpr int kPlayerDeathSound = 35;
constexpr int kPlayerDeathAchievement = 36;
constexpr int kResurrectionAchievement = 43;
constexpr int kHundredKillsAchievement = 3;
constexpr int kDeathStatistic = 14;
constexpr int kDeathTutorial = 18;
constexpr int kMurderCrime = 5;
// Recorded for the dead that update handles; the player's own record uses the deathCause in its
// Health instead.
constexpr int kKilledCause = 3;
constexpr int kDeathDialogueKind = 9;
constexpr int kKillsForAchievement = 100;

// Guards the tile lookups below: the level must be loaded and the tile within bounds before
// RegionMap is asked for its layers.
bool levelLoadedAt(const Kelvane::GridPosition& tile)
{
    const RegionMap& map = RegionMap::instance();
    return map.levelAt(tile.z) != nullptr && map.isInBounds(tile);
}

bool tileInView(const Kelvane::GridPosition& tile)
{
    if (!levelLoadedAt(tile))
        return false;
    const LayerStack& layers = RegionMap::instance().tileAt(tile);
    // An empty tile on a loaded level counts as in view; otherwise the front layer decides.
    return layers.empty() || layers.front().visible;
}

// A line in the message's own colour that pulses the way death notices do.
Kelvane::TextLabel pulsingLine(int message, const std::string& text)
{
    // Held by value, so formatting the text and setting the pulse leave the database's own message
    // unchanged.
    Kelvane::TextLabel line = MessageDatabase::instance().getMessage(message);
    line.text = Kelvane::safeFormat(line.text, text);
    line.alphaBase = 255.0;
    line.pulsePhase = 4.71;
    line.pulseAmplitude = 0.0;
    line.pulseSpeed = 0.1;
    return line;
}

// Sets only the item's position, replacing an old one if present. Callers must add the layer to
// the map themselves.
void placeItemAt(Manager& manager, int item, const Kelvane::GridPosition& tile)
{
    const Position2D placed(tile, RegionMap::instance().regionIndex);
    if (manager.has<Position2D>(item))
        manager.getComponent<Position2D>(item) = placed;
    else
        manager.addComponent(item, placed);
}

// Falls back to the region of death, or -1 when the entity has no position either.
int regionOfSettlement(Manager& manager, int entity)
{
    const int died = manager.has<Position2D>(entity) ? manager.getComponent<Position2D>(entity).region : -1;
    // The home settlement is the one the person was made in; the membership names a building.
    if (!manager.has<Persona>(entity))
        return died;
    const int settlement = manager.getComponent<Persona>(entity).value1;
    FactionRegistry& factions = FactionRegistry::instance();
    // Held until the return, because the found settlement is still being read there.
    WorldReadLock guard(factions.lock);
    const auto found = factions.settlements.find(settlement);
    // Without a known home the character wakes where it fell, not in whatever region a blank record names.
    return found == factions.settlements.end() ? died : found->second.region;
}

} // namespace

bool emptyDeadWorldFolders(const std::string& savesRoot, const std::string& backupsRoot, const std::string& worldName)
{
    // One folder of its own, never a path through or around the save area.
    const bool single = worldName.find_first_of("/\\") == std::string::npos && worldName != "." &&
                        Kelvane::confinedPath(savesRoot, worldName) && Kelvane::confinedPath(backupsRoot, worldName);
    if (!single) {
        Kelvane::logError(fmt::format("Refusing to empty the folders of the world {:?}", worldName));
        return false;
    }
    const bool saves = Kelvane::removeConfinedFolder(savesRoot, worldName);
    // The removal stands before the && so that backups are removed even when removing the saves
    // failed. True needs both to succeed.
    return Kelvane::removeConfinedFolder(backupsRoot, worldName) && saves;
}

int OnDeath::update(float)
{
    const int player = playerEntityId;
    // Candidates stay in the set while the death message is up and are worked off once the state
    // changes.
    if (player != 0 && manager->has<Player>(player) && manager->getComponent<Player>(player).state == PlayerState::DeathMessage)
        return 0;
    std::vector<int> removed;
    std::vector<DestructionRecord> records;
    while (!manager->deathCandidates.empty()) {
        const int entity = *manager->deathCandidates.begin();
        // Erased before handling, so each round makes progress, and a candidate added meanwhile is
        // still taken up by this same loop.
        manager->deathCandidates.erase(manager->deathCandidates.begin());
        // Being a candidate is only a suspicion: one that has been healed in the meantime, or
        // lacks a name or health, is dropped here.
        if (entity == 0 || !manager->has<Name>(entity) || !manager->has<Health>(entity) ||
            manager->getComponent<Health>(entity).current > 0.0f)
            continue;
        tryResurrect(entity, manager->getComponent<Health>(entity));
        // Health is the only sign that a resurrection worked, as tryResurrect returns nothing.
        if (manager->getComponent<Health>(entity).current > 0.0f)
            continue;
        const std::string definitionId = manager->getComponent<Name>(entity).definitionId;
        const std::string remains = EntityTemplates::instance().getReplacement(
            definitionId, manager->getComponent<Health>(entity).killingDamageType);
        const Kelvane::GridPosition position =
            manager->has<Position2D>(entity) ? manager->getComponent<Position2D>(entity).grid() : Kelvane::noPosition;
        const bool summon = manager->has<Summon>(entity);
        // The player leaves the loop here and does not join removed, so its entity keeps its
        // components and its death is recorded, if at all, in killPlayer.
        if (entity == player && manager->has<Player>(entity)) {
            killPlayer(manager->getComponent<Player>(entity), manager->getComponent<Health>(entity));
            continue;
        }
        // A wall with nothing to leave behind stays standing at 0 rather than leave a hole in the map.
        if (!manager->has<Actor>(entity) && remains.empty() && levelLoadedAt(position) &&
            RegionMap::instance().layerCount(position) == 1)
            continue;
        removed.push_back(entity);
        const int killer = manager->getComponent<Health>(entity).killer;
        // The player is charged for a party member's kill as well, but only when the victim is a
        // Member.
        if ((killer == player || (killer != 0 && manager->has<Party>(killer))) && manager->has<Member>(entity))
            addBounty(*manager, kMurderCrime, player, entity, 0, false);
        handleDeadEntity(entity, manager->getComponent<Health>(entity), position, summon);
        // Name, effect and position are copied now, so the effect can run after the loop without
        // needing the dead entity.
        if (manager->has<OnDestruction>(entity))
            records.push_back({manager->getComponent<Name>(entity).getFullName(),
                               manager->getComponent<OnDestruction>(entity), position, killer});
        // Otherwise the player would go on interacting with something dead.
        if (player != 0 && manager->has<Player>(player) &&
            manager->getComponent<Player>(player).interactionTarget == entity) {
            if (manager->has<Glyph>(entity))
                manager->getComponent<Glyph>(entity).highlight = 0;
            manager->getComponent<Player>(player).interactionTarget = 0;
        }
        placeRemains(remains, position, summon);
        // A death can change what blocks the view, so the player's field of view is marked for
        // recomputing.
        if (player != 0 && manager->has<Sight>(player))
            manager->getComponent<Sight>(player).fovDirty = true;
    }
    if (!removed.empty()) {
        forgetTheDead(removed);
        const WorldClock& clock = WorldClock::instance();
        // Taken once for the whole batch and held until the last death is recorded.
        DeathLocks locks(*manager);
        for (int dead : removed)
            manager->recordWorldDeath(dead, clock.year, clock.day, kKilledCause);
    }
    if (!records.empty()) {
        // The clock moves one minute for the batch, so three destroyed entities cost the same as
        // one.
        WorldClock::instance().advance(1.0f);
        for (const DestructionRecord& record : records) {
            applyOnDestruction(record);
            if (player != 0 && manager->has<Player>(player))
                manager->getComponent<Player>(player).lastSaveMinute = WorldClock::instance().minute;
            // With several records that move the player, the last one decides the destination.
            if (record.onDestruction.movePlayer != Kelvane::noPosition)
                pendingTeleport = record.onDestruction.movePlayer;
        }
    }
    finishPendingChanges();
    return 0;
}

void OnDeath::forgetTheDead(const std::vector<int>& dead)
{
    // A copy of the id list, walked from back to front. Erasing an id that a mind does not hold
    // changes nothing, so the dead need no check first.
    const std::vector<int> minds = manager->getStorage<ArtificialIntelligence>().direct;
    for (std::size_t n = minds.size(); n > 0; --n) {
        ArtificialIntelligence& ai = manager->getComponent<ArtificialIntelligence>(minds[n - 1]);
        for (int entity : dead) {
            const auto id = static_cast<std::uint32_t>(entity);
            ai.visibleFriends.erase(id);
            ai.visibleEnemies.erase(id);
            ai.awareness.erase(id);
            ai.visible.erase(id);
        }
    }
}

void OnDeath::tryResurrect(int entity, Health& health)
{
    if (manager->has<Resurrector>(entity))
        resurrect(entity, health, Resurrector(manager->getComponent<Resurrector>(entity)));
    // When no Resurrector exists anywhere, the search through the equipment is spared.
    if (manager->getStorage<Resurrector>().direct.empty() || !manager->has<Equipment>(entity))
        return;
    const Equipment& equipment = manager->getComponent<Equipment>(entity);
    int item = 0;
    // Worn slots come before the backpack, and both loops stop at the first hit, so a worn item is
    // used ahead of a carried one.
    for (std::size_t slot = 0; slot < kWornSlotCount && item == 0; ++slot) {
        if (manager->has<Resurrector>(static_cast<int>(equipment.slots[slot])))
            item = static_cast<int>(equipment.slots[slot]);
    }
    for (std::size_t n = 0; n < equipment.backpack.size() && item == 0; ++n) {
        if (manager->has<Resurrector>(static_cast<int>(equipment.backpack[n])))
            item = static_cast<int>(equipment.backpack[n]);
    }
    if (item == 0)
        return;
    // The Resurrector is passed as a copy, so it stays valid should the component storage change
    // during the teleport.
    resurrect(entity, manager->getComponent<Health>(entity), Resurrector(manager->getComponent<Resurrector>(item)));
    // The spent item is only noted here; it is not taken out of its slot at this point.
    manager->getComponent<Equipment>(entity).usedUpItems.push_back(static_cast<std::uint32_t>(item));
}

void OnDeath::resurrect(int entity, Health& health, const Resurrector& resurrector)
{
    if (entity == playerEntityId) {
        if (resurrector.position != Kelvane::noPosition)
            teleportPlayer(resurrector.position);
        if (manager->has<Achievements>(entity))
            ++manager->getComponent<Achievements>(entity).resurrections;
        AchievementTable::instance().unlock(kResurrectionAchievement);
    }
    // Looked up again because teleportPlayer may have run since the caller obtained its reference.
    Health& restored = manager->getComponent<Health>(entity);
    (void)health;
    // A maximum of 80 with healthRestore 0.5 gives 40. A healthRestore of 0 leaves the entity at
    // 0, and update goes on to treat it as dead.
    restored.current = restored.maximum * resurrector.healthRestore;
}

void OnDeath::killPlayer(Player& player, Health& health)
{
    const int hero = playerEntityId;
    const int killer = health.killer;
    if (killer != 0 && manager->has<Name>(killer))
        MessageLog::instance().add(pulsingLine(kPlayerKilledMessage, coloredName(*manager, killer)));
    AchievementTable::instance().unlock(kPlayerDeathAchievement);
    Tutorial::instance().activateSubject(kDeathTutorial, true);
    AssetRegistry& assets = AssetRegistry::instance();
    assets.playMusic(-1, 0, false);
    assets.playSoundAtVolume(kPlayerDeathSound, GlobalSettings::instance().getEffectsVolume(), 0);
    // Fetched after the sounds, messages and unlocks above, in place of the reference passed in.
    Player& state = manager->getComponent<Player>(hero);
    (void)player;
    // From here on update returns at once, until something such as revivePlayer sets another
    // state.
    state.state = PlayerState::DeathMessage;
    if (state.interactionTarget != 0 && manager->has<Glyph>(state.interactionTarget))
        manager->getComponent<Glyph>(state.interactionTarget).highlight = 0;
    state.interactionTarget = 0;
    state.aimEntity = 0;
    state.highlightedEntity = 0;
    state.sensedEntities.clear();
    countStatistic(kDeathStatistic, Kelvane::SteamAchievements::instance());
    SaveGameIO& io = SaveGameIO::instance();
    RegionMap& map = RegionMap::instance();
    // Difficulty 0 costs the backpack, 1 costs the character but keeps the world, and other values
    // cost the world's folders too.
    switch (gameDifficulty) {
    case 0: {
        // Has to come before revivePlayer, since overflow is dropped on the tile where the hero
        // fell.
        surrenderBackpack(manager->getComponent<Health>(hero));
        Health& healed = manager->getComponent<Health>(hero);
        // Healed ahead of revivePlayer, which begins with a save of the whole world and would
        // otherwise store a hero at zero health.
        healed.current = healed.maximum;
        revivePlayer();
        break;
    }
    case 1: {
        io.deletePlayerSave(*manager, map);
        const WorldClock& clock = WorldClock::instance();
        {
            // The inner block releases the locks before saveOccasion runs.
            DeathLocks locks(*manager);
            manager->recordWorldDeath(hero, clock.year, clock.day, manager->getComponent<Health>(hero).deathCause);
        }
        saveOccasion(*manager, SaveOccasion::AfterDeath);
        // Set only after the save, so that the recorded death is written before world writes are
        // suppressed.
        io.worldWritesSuppressed = true;
        break;
    }
    default:
        io.worldWritesSuppressed = true;
        // A world without a folder name or one marked as damaged keeps its files. An empty
        // backupsFolder falls back to the default backup path.
        if (!map.worldFolderName.empty() && !io.worldDamaged)
            emptyDeadWorldFolders(io.savesRoot(), io.backupsFolder.empty() ? getBackupsFolderPath() : io.backupsFolder,
                                  map.worldFolderName);
        break;
    }
}

// Only the backpack is lost; worn items stay. Without a killer that has Equipment the hero keeps
// everything.
void OnDeath::surrenderBackpack(Health& health)
{
    const int hero = playerEntityId;
    const int killer = health.killer;
    if (killer == 0 || !manager->has<Equipment>(killer) || !manager->has<Equipment>(hero))
        return;
    std::vector<std::uint32_t> carried;
    for (std::uint32_t& item : manager->getComponent<Equipment>(hero).backpack) {
        // Slots are zeroed, not erased, so the backpack keeps its size.
        if (item != 0)
            carried.push_back(std::exchange(item, 0u));
    }
    std::vector<std::uint32_t>& loot = manager->getComponent<Equipment>(killer).backpack;
    // Moves only forward, so no loot slot is tested twice. With loot 5, 0, 9, 0 and carried 21,
    // 22, 23, item 21 fills the second slot, 22 the fourth, and 23 lands on the hero's tile.
    std::size_t next = 0;
    const Kelvane::GridPosition tile = manager->getComponent<Position2D>(hero).grid();
    for (std::uint32_t item : carried) {
        while (next < loot.size() && loot[next] != 0)
            ++next;
        if (next < loot.size()) {
            loot[next++] = item;
            continue;
        }
        const int dropped = static_cast<int>(item);
        placeItemAt(*manager, dropped, tile);
        if (levelLoadedAt(tile))
            RegionMap::instance().insertLayer(makeTileEntry(*manager, dropped), tile);
    }
}

// The order matters: save, find the home, save the region being left, unload it, let time pass,
// enter the home region, and save again.
void OnDeath::revivePlayer()
{
    const int hero = playerEntityId;
    RegionMap& map = RegionMap::instance();
    saveOccasion(*manager, SaveOccasion::WholeWorld);
    // Read before enterRegion can move the hero, because the fallback is the region where it fell.
    const int home = regionOfSettlement(*manager, hero);
    saveOccasion(*manager, SaveOccasion::LeftRegion);
    // Must follow the LeftRegion save, which still needs the loaded levels. The index -1 then
    // stands for being in no region.
    map.clearLevelMaps();
    map.regionIndex = -1;
    // A random draw of 0.25 gives 4000 + 1000 = 5000 minutes.
    WorldClock::instance().advance(4000.0f + static_cast<float>(Kelvane::randomDouble()) * 4000.0f);
    // Old destinations and map layers of the party are cleared first, so no member is still listed
    // on a tile when the new region is entered.
    for (int member : manager->getEntities(Kelvane::componentTypeId<Party>)) {
        if (manager->has<Moveable>(member))
            manager->getComponent<Moveable>(member).setGrid(Kelvane::noPosition);
        map.removeEntityEverywhere(member);
    }
    // The callback is optional; if it was not set, the hero is not placed in a region here.
    if (enterRegion)
        enterRegion(*manager, home);
    if (manager->has<Player>(hero))
        manager->getComponent<Player>(hero).state = PlayerState::Normal;
    restoreAreaMusic();
    // Slots without a level are skipped. The loaded ones are marked as changed before the closing
    // save.
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        if (LocalMap* level = map.levelInSlot(slot)) {
            level->changed = true;
            level->computeAreas(*manager);
        }
    }
    saveOccasion(*manager, SaveOccasion::WholeWorld);
}

void OnDeath::handleDeadEntity(int victim, Health& health, const Kelvane::GridPosition& position, bool summon)
{
    const int killer = health.killer;
    // Summons leave nothing behind: their equipment is not dropped.
    if (!summon && manager->has<Equipment>(victim)) {
        std::vector<std::uint32_t> items;
        Equipment& equipment = manager->getComponent<Equipment>(victim);
        // Each slot is emptied as its id is collected, so the victim no longer refers to items
        // that are about to lie on the ground. Zeros gathered from empty slots are ignored by
        // dropItem.
        for (std::size_t slot = 0; slot < kWornSlotCount; ++slot)
            items.push_back(std::exchange(equipment.slots[slot], 0u));
        for (std::uint32_t& item : equipment.backpack)
            items.push_back(std::exchange(item, 0u));
        for (std::uint32_t item : items)
            dropItem(static_cast<int>(item), position);
    }
    const std::string name = coloredName(*manager, victim);
    const std::string definitionId = manager->getComponent<Name>(victim).definitionId;
    if (manager->has<Actor>(victim))
        announceDeath(killer, position, name);
    queueDeathDialogue(definitionId);
    if (!summon) {
        // Animation and kill count need the player itself as killer; a party member's kill does
        // not count.
        if (killer != 0 && killer == playerEntityId) {
            playDeathAnimation(position);
            countKill(definitionId);
        }
        if (manager->has<Actor>(victim)) {
            healOnKill(*manager, manager->getComponent<Health>(victim));
            staminaOnKillUnderEffect(*manager, victim);
            healthOnKillUnderEffect(*manager, victim);
        }
    }
    restoreAreaMusic();
}

void OnDeath::dropItem(int item, const Kelvane::GridPosition& position)
{
    if (item == 0 || !manager->has<Name>(item))
        return;
    placeItemAt(*manager, item, position);
    // On an unloaded level the item still gets its position, but no layer is added.
    if (levelLoadedAt(position))
        RegionMap::instance().pushLayer(makeTileEntry(*manager, item), position);
}

void OnDeath::announceDeath(int killer, const Kelvane::GridPosition& position, const std::string& victimName)
{
    if (killer == 0 || !manager->has<Name>(killer) || !manager->has<Actor>(killer))
        return;
    // The player's own kills are announced even out of view, while those of others need the tile
    // to be visible.
    if (killer != playerEntityId && !tileInView(position))
        return;
    MessageLog::instance().add(pulsingLine(kDeathAnnouncement, victimName));
}

void OnDeath::queueDeathDialogue(const std::string& definitionId)
{
    const int hero = playerEntityId;
    if (hero == 0 || !manager->has<Dialogue>(hero)) {
        Kelvane::logError(fmt::format("No Dialogue when onDeath index {}", definitionId));
        return;
    }
    // The entry is queued on the player, not the victim, and carries the victim's definitionId.
    manager->getComponent<Dialogue>(hero).pending.push_back({kDeathDialogueKind, 0, definitionId});
}

void OnDeath::playDeathAnimation(const Kelvane::GridPosition& position)
{
    const int hero = playerEntityId;
    if (!manager->has<Position2D>(hero))
        return;
    manager->animationQueue.push_back(makeAbilityAnimation(GlobalSettings::instance().getDeathAnimation(),
                                                           manager->getComponent<Position2D>(hero).grid(), {position}));
}

void OnDeath::countKill(const std::string& definitionId)
{
    const int hero = playerEntityId;
    if (!manager->has<Achievements>(hero))
        return;
    std::map<std::string, int>& killed = manager->getComponent<Achievements>(hero).killed;
    ++killed[definitionId];
    // The total runs over the different kinds: 60 of one and 39 of another make 99, and the next
    // kill of either unlocks the achievement.
    const int total = std::accumulate(killed.begin(), killed.end(), 0,
                                      [](int sum, const auto& entry) { return sum + entry.second; });
    if (total >= kKillsForAchievement)
        AchievementTable::instance().unlock(kHundredKillsAchievement);
}

void OnDeath::restoreAreaMusic()
{
    const int hero = playerEntityId;
    const auto id = static_cast<std::uint32_t>(hero);
    // As long as one actor has the player among its visible enemies, the current music is left
    // playing.
    for (int entity : manager->getStorage<ArtificialIntelligence>().direct) {
        if (manager->has<Actor>(entity) && manager->getComponent<ArtificialIntelligence>(entity).visibleEnemies.contains(id))
            return;
    }
    const RegionMap& map = RegionMap::instance();
    // Rejects the -1 set during a revival before the index is cast to an unsigned type.
    if (map.regionIndex < 0 || map.regionIndex >= static_cast<int>(map.worldRegions.regions.size()))
        return;
    AssetRegistry::instance().playAreaMusic(map.worldRegions.regions[static_cast<std::size_t>(map.regionIndex)].biome,
                                            GlobalSettings::instance().getMusicVolume());
}

void OnDeath::placeRemains(const std::string& name, const Kelvane::GridPosition& position, bool summon)
{
    if (name.empty() || summon || !levelLoadedAt(position))
        return;
    RegionMap& map = RegionMap::instance();
    EntityDatabase& entities = EntityDatabase::instance();
    // Remains that need an entity get one, and its layer is added only if creation succeeded.
    // Others become a plain ground layer without an entity of their own.
    if (entities.needsEntity(name)) {
        const int body = entities.createEntity(name, position, *manager, 0, map.regionIndex);
        if (body != 0)
            map.insertLayer(makeTileEntry(*manager, body), position);
        return;
    }
    map.insertGroundLayer(entities.makeTileEntry(name), position);
}
