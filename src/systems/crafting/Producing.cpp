/*
 * Carries out production work: an actor whose foremost action is a production works on a target
 * until products, loot, food or a repair come of it. On each update mayWork checks the order and
 * may drop it, then productionStep pays stamina and adds to the progress kept in the target's
 * Producer. The step that completes the work hands out the results and uses up the target last;
 * finishWork then reports, takes the liquid and drops or keeps the action. Pick-ups are appended
 * to the same queue, behind the running action.
 */
#include "systems/crafting/Producing.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <SDL2/SDL_mixer.h>
#include <fmt/ranges.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Durability.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/InProgress.h"
#include "components/Item.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/Stackable.h"
#include "components/Tags.h"
#include "components/Value.h"
#include "components/Weight.h"
#include "core/LocationObjectives.h"
#include "core/WorldClock.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/WorldLocks.h"
#include "data/json/JsonRead.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "platform/AchievementTable.h"
#include "systems/crafting/Recipes.h"
#include "systems/crimes/Crimes.h"
#include "systems/items/ItemHelper.h"
#include "systems/items/NeedsAndWear.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kMissingToolMessage = 293;
constexpr int kNotReadyMessage = 280;
constexpr int kProducingMessage = 281;
constexpr int kUniqueExistsMessage = 67;
constexpr int kTooWornMessage = 294;
constexpr int kRepairedMessage = 295;
constexpr int kLootGoldMessage = 134;
constexpr int kLiquidUsedMessage = 318;
constexpr int kLiquidMissingMessage = 351;
constexpr int kLootSound = 60;
constexpr int kResourceFoundMessage = 456;
constexpr int kNothingYieldedMessage = 757;
constexpr int kTooFarMessage = 88;
constexpr int kUnknownNameMessage = 100;
constexpr int kResourceFoundSound = 57;
// The weapon type given to the skill database in each passive look-up and experience award here.
constexpr int kProductionWeaponType = 9;
constexpr int kTreasureItemType = 18;
const Kelvane::Color kProductionWhite{255, 255, 255, 255};

// The larger horizontal offset plus the levels between: from 2,3,0 to 4,4,1 it is max(2, 1) + 1 =
// 3. Diagonal neighbours and the tile straight above are therefore both at 1.
int reachBetween(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) + std::abs(a.z - b.z);
}

std::string nameOfEntity(Manager& manager, int entity)
{
    return manager.has<Name>(entity) ? manager.getComponent<Name>(entity).getFullName() : std::string();
}

std::string definitionOfEntity(Manager& manager, int entity)
{
    return manager.has<Name>(entity) ? manager.getComponent<Name>(entity).definitionId : std::string();
}

// An entity without a Position2D gives noPosition, which createProducts reads as a target that is
// not on the map.
Kelvane::GridPosition placeOf(Manager& manager, int entity)
{
    return manager.has<Position2D>(entity) ? manager.getComponent<Position2D>(entity).grid() : Kelvane::noPosition;
}

// Looks at the backpack alone; an item worn in a slot does not count.
bool carriedBy(const Equipment& equipment, int item)
{
    return std::find(equipment.backpack.begin(), equipment.backpack.end(), static_cast<std::uint32_t>(item)) !=
           equipment.backpack.end();
}

void postInWhite(const std::string& text)
{
    MessageLog::instance().add(Kelvane::TextLabel(text, kProductionWhite, 0));
}

// A scale outside 0 to 4 gives 0, so the statistic then adds nothing to the work speed.
int attributeForScale(Manager& manager, int actor, int scale)
{
    switch (scale) {
    case 0: return getStrength(manager, actor);
    case 1: return getDexterity(manager, actor);
    case 2: return getEndurance(manager, actor);
    case 3: return getIntelligence(manager, actor);
    case 4: return getWillpower(manager, actor);
    default: return 0;
    }
}

void stopProductionSounds()
{
    for (auto& [id, sound] : AssetRegistry::instance().productionSounds)
        if (sound.channel >= 0 && Mix_Playing(sound.channel) != 0)
            Mix_HaltChannel(sound.channel);
}

// The containers that can give the action its liquid, in backpack order.
std::vector<int> liquidHolders(Manager& manager, const ProductionAction& production, const Equipment& equipment)
{
    std::vector<int> holders;
    if (production.requiredLiquids.empty())
        return holders;
    // Only the first required liquid counts, here and in the two methods that check for it and
    // take it.
    const auto [type, amount] = *production.requiredLiquids.begin();
    for (std::uint32_t entry : equipment.backpack) {
        const auto item = static_cast<int>(entry);
        if (item == 0 || !manager.has<Container>(item) || !manager.has<LiquidSource>(item))
            continue;
        const LiquidSource& source = manager.getComponent<LiquidSource>(item);
        // One container must hold the whole amount: with 2 needed, two containers of 1 each do not
        // help. The last test turns away an empty container even when the needed amount is 0.
        if (!source.open && source.liquidType == type && source.amount != -1 && source.amount >= amount &&
            source.amount > 0)
            holders.push_back(item);
    }
    return holders;
}

} // namespace

// The best single bonus counts and bonuses are not added up: passives of 0.1 and 0.25 for the
// product's item type give 0.25. The result is a fraction, which createProduct adds to the entry's
// own chance.
float bonusProductionChance(Manager& manager, int actor, const ProductEntry& entry)
{
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(entry.id);
    int itemType = 0;
    // Each level is checked before it is read, since indexing a const JSON object with a missing
    // key is undefined.
    if (definition.is_object() && definition.contains("item") && definition["item"].is_object() &&
        definition["item"].contains("type") && definition["item"]["type"].is_number())
        itemType = definition["item"]["type"].get<int>();
    float best = 0.0f;
    for (const Passive& passive : SkillDatabase::instance().collectPassivesWithEffect(
             manager, actor, PassivePropertyKind::BonusProductionChanceItemType, kProductionWeaponType))
        for (const PassiveProperty& property : passive.properties)
            if (property.kind == PassivePropertyKind::BonusProductionChanceItemType &&
                property.value.asInt() == itemType)
                best = std::max(best, property.secondaryValue.asFloat());
    return best;
}

// Only the front of an actor's queue is looked at, so a production further back waits until the
// actions before it are gone.
int Producing::update(float elapsedMs)
{
    for (int actor : manager->view<Actor, Equipment>()) {
        const std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
        if (queue.empty() || queue.front().type != ActionType::Production)
            continue;
        selectEntityLog(*manager, actor);
        const int target = queue.front().target;
        const ProductionAction& production =
            CharacterDatabase::instance().getProductionAction(queue.front().productionAction);
        // A refusal has already changed the queue or told the player where needed, so there is
        // nothing left to do for this actor.
        if (!mayWork(actor, target, production))
            continue;
        // Named now: the last step may use the target up.
        const std::string targetName = nameOfEntity(*manager, target);
        // The step runs through paced, which gets the elapsed time; a true result is taken as the
        // work being finished.
        const bool done = paced(actor, manager->getComponent<Actor>(actor), elapsedMs, true,
                                [&] { return productionStep(actor, target, production); });
        if (!done)
            continue;
        finishWork(actor, targetName, production);
        // Finished work may have created or destroyed entities, so the walk over the view stops
        // here. Actors not reached yet get their turn at the next update.
        break;
    }
    return 1;
}

// Runs before the steps on each update, not just at the start, so a tool, liquid or reach lost
// midway ends the work. Most refusals clear the queue and with it whatever was planned afterwards;
// a target without a product entry, or one not ready yet, costs only the foremost action.
bool Producing::mayWork(int actor, int target, const ProductionAction& production)
{
    const bool logging = debugLogging();
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    const bool isPlayer = actor == ItemHelper::playerEntity();
    if (!manager->has<Producer>(target)) {
        // Ordinary production needs a Producer that is already there; only a repair may add one,
        // to have somewhere to keep its progress.
        if (production.durability == 0) {
            if (logging)
                Kelvane::getLogger("")->info("Producing: Item {} doesn't have producer component and no durability "
                                             "change. Probably someone else produced already.",
                                             target);
            queue.clear();
            return false;
        }
        // A repair counts its work like any production.
        manager->addComponent(target, Producer{});
    }
    // Tool types count from 1: 0, as the mods write it, needs none, as -1 does.
    if (production.requiredTool > 0 && manager->has<Position2D>(actor)) {
        const std::vector<int> missing =
            filterMissingTools(*manager, actor, RegionMap::instance(), {production.requiredTool},
                               manager->getComponent<Equipment>(actor), manager->getComponent<Position2D>(actor));
        if (!missing.empty()) {
            if (logging)
                Kelvane::getLogger("")->warn("Producing: There's tool missing - {}.", fmt::join(missing, ", "));
            if (isPlayer)
                ItemHelper::postMessage(kMissingToolMessage, MessageDatabase::instance().getToolType(missing.front()));
            queue.clear();
            return false;
        }
    }
    // A position named in the order wins over the target's own place, which serves only when the
    // order has none.
    Kelvane::GridPosition targetAt = queue.front().position;
    if (targetAt == Kelvane::noPosition)
        targetAt = placeOf(*manager, target);
    const int reach = reachBetween(placeOf(*manager, actor), targetAt);
    // A reach of 1 covers the actor's own tile and the ones next to it; ranged actions skip the
    // limit.
    if (reach > 1 && !production.ranged) {
        if (logging)
            Kelvane::getLogger("")->error("Producing: Distance to target {} is {}, too far - clearing action.", target,
                                          reach);
        if (isPlayer)
            ItemHelper::postMessage(kTooFarMessage);
        queue.clear();
        return false;
    }
    // A repair needs no product entry: any item may be mended.
    if (production.durability == 0 &&
        EntityTemplates::instance().getProducts(definitionOfEntity(*manager, target)).count(production.id) == 0) {
        if (logging)
            Kelvane::getLogger("")->error("Producing: The item {} doesn't produce anything with action {}.", target,
                                          production.id);
        // Only this action is dropped, so the rest of the plan can still go on.
        queue.pop_front();
        return false;
    }
    if (!hasRequiredLiquid(production, actor)) {
        queue.clear();
        return false;
    }
    // Checked last, because delayed drops the action itself and reports to the player when the
    // target is not ready.
    return !delayed(actor, target, production);
}

// Compares the stored ready time with the world clock by year, then day, then minute. An action
// with no stored minute was never delayed, and a missing date counts as today.
bool isProductionDelayed(const Producer& producer, const std::string& actionId)
{
    const auto minute = producer.delayMinutes.find(actionId);
    if (minute == producer.delayMinutes.end())
        return false;
    const WorldClock& clock = WorldClock::instance();
    float readyMinute = minute->second;
    const auto date = producer.delayDays.find(actionId);
    int readyDay = date != producer.delayDays.end() ? date->second.day : clock.day;
    int readyYear = date != producer.delayDays.end() ? date->second.year : clock.year;
    // The stored minute may run past midnight, since useUpTarget just adds the delay to the
    // current minute. With 1440 minutes in a day, minute 1500 of day 3 becomes minute 60 of day 4.
    while (readyMinute > static_cast<float>(clock.minutesPerDay)) {
        readyMinute -= static_cast<float>(clock.minutesPerDay);
        ++readyDay;
    }
    // Days are carried into years the same way, after the minutes, because carrying minutes can
    // push the day over the year's end.
    while (readyDay > clock.daysPerYear) {
        readyDay -= clock.daysPerYear;
        ++readyYear;
    }
    // The minute comparison is strict, so the target is ready in the very minute its delay runs
    // out.
    return clock.year < readyYear || (clock.year == readyYear && clock.day < readyDay) ||
           (clock.year == readyYear && clock.day == readyDay && readyMinute > clock.minute);
}

bool Producing::delayed(int actor, int target, const ProductionAction& production)
{
    const Producer& producer = manager->getComponent<Producer>(target);
    const bool early = isProductionDelayed(producer, production.id);
    if (!early)
        return false;
    if (actor == ItemHelper::playerEntity())
        ItemHelper::postMessage(kNotReadyMessage, nameOfEntity(*manager, target), production.name);
    // The look-up with at cannot throw here: isProductionDelayed answers true only when
    // delayMinutes holds this action.
    if (debugLogging())
        Kelvane::getLogger("")->error("Producing: Impossible to produce from {}, delayed until {}.", target,
                                      producer.delayMinutes.at(production.id));
    manager->getComponent<Actor>(actor).actionQueue.pop_front();
    return true;
}

// Gets the target's name as text, because the last step may have destroyed the target. The
// yieldedNothing flag, set by createProducts, is read and reset here so that it cannot leak into
// the next finished work.
void Producing::finishWork(int actor, const std::string& targetName, const ProductionAction& production)
{
    if (manager->has<Position2D>(actor) &&
        RegionMap::instance().isOpenToBelow(manager->getComponent<Position2D>(actor).grid()))
        ItemHelper::postMessage(kProducingMessage, nameOfEntity(*manager, actor), production.name, targetName);
    // Said after the finishing line, so that the log reads in the order things happened.
    if (yieldedNothing && actor == ItemHelper::playerEntity())
        ItemHelper::postMessage(kNothingYieldedMessage, targetName);
    yieldedNothing = false;
    // Liquid is taken once for the finished work and not per step, so work broken off early costs
    // none.
    consumeRequiredLiquid(actor, production);
    if (debugLogging())
        Kelvane::getLogger("")->info("Producing: Finished processing item.");
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    if (queue.empty())
        return;
    const Action& front = queue.front();
    // A repeating action stays at the front while its target still exists, and its sound plays on.
    // Once the target is used up, or without repeat, the action is removed and the sounds stop.
    if (front.repeat && front.target != 0 && manager->has<Name>(front.target))
        return;
    queue.pop_front();
    stopProductionSounds();
}

// Called at every step, so it must leave a sound that is still playing alone. Other actors are
// heard only when their tile passes the map's test, and then at half volume.
void Producing::playProductionSound(int actor, const ProductionAction& production)
{
    if (production.sound.empty())
        return;
    const bool isPlayer = actor == ItemHelper::playerEntity();
    if (!isPlayer && !(manager->has<Position2D>(actor) &&
                       RegionMap::instance().isOpenToBelow(manager->getComponent<Position2D>(actor).grid())))
        return;
    auto& sounds = AssetRegistry::instance().productionSounds;
    const auto sound = sounds.find(production.id);
    if (sound == sounds.end() || sound->second.chunk == nullptr)
        return;
    // A negative channel means the sound has not been played yet; asking SDL_mixer about -1 would
    // count all channels.
    if (sound->second.channel >= 0 && Mix_Playing(sound->second.channel) != 0)
        return;
    int volume = GlobalSettings::instance().getEffectsVolume();
    if (!isPlayer)
        volume /= 2;
    // SDL_mixer volumes run from 0 to 128. The volume is set on the chunk, so it is worked out
    // again each time the sound starts.
    Mix_VolumeChunk(sound->second.chunk, std::clamp(volume, 0, 128));
    sound->second.play(0);
}

// Does one paced step and returns true only when it completes the work. Progress lives in the
// target, so work that was interrupted goes on from where it stopped.
bool Producing::productionStep(int actor, int target, const ProductionAction& production)
{
    // Endurance 10 costs 2 stamina a step and endurance 20 costs 1. The floor of 1 prevents a
    // division by zero and caps the cost at 20.
    const float cost = 20.0f / static_cast<float>(std::max(1, getEndurance(*manager, actor)));
    const TiredLines lines{"Producing: Auto rest.",
                           fmt::format("Producing: No stamina to continue producing from {}.", target)};
    if (!useStamina(actor, cost, lines)) {
        // Without stamina no progress is made. The sounds are left alone when a rest now leads the
        // queue, and stopped otherwise.
        const std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
        if (queue.empty() || queue.front().type != ActionType::Resting)
            stopProductionSounds();
        return false;
    }
    const int quality = bestToolQuality(*manager, RegionMap::instance(), actor,
                                        manager->getComponent<Equipment>(actor), production.requiredTool);
    playProductionSound(actor, production);
    float speed = 0.0f;
    // Heavier targets take longer: weight 20 with a scale of 0.5 gives 100 / 10 = 10 work a step.
    if (production.timeWeightScale > 0.0f && manager->has<Weight>(target))
        speed = 100.0f / (manager->getComponent<Weight>(target).weight * production.timeWeightScale);
    // Added to the weight part, not replacing it: an attribute of 12 with a multiplier of 0.5
    // brings 6 more.
    if (production.timeStatisticMultiplier > 0.0f)
        speed += static_cast<float>(attributeForScale(*manager, actor, production.timeStatisticScale)) *
                 production.timeStatisticMultiplier;
    // Without a weight or statistic part the base is 1; a speed of 0 would leave the work to creep
    // on by the rounding allowance alone.
    if (speed == 0.0f)
        speed = 1.0f;
    // Tool quality is a percentage: quality 80 turns a speed of 10 into 8. The cap of 50 holds
    // however good the tool is.
    speed = std::min(50.0f, static_cast<float>(quality) / 100.0f * speed);
    // Set after the cap on purpose of order: a target already in progress gets the full 100, which
    // the cap would otherwise cut to 50.
    if (production.allowInProgress && manager->has<InProgress>(target))
        speed = 100.0f;
    Producer& producer = manager->getComponent<Producer>(target);
    // The entry starts at 0 on first use. It is kept per action and belongs to the target, so
    // several actors doing the same action there add to one sum.
    float& workDone = producer.progress[production.id];
    // The small extra makes up for float rounding, so that steps meant to add up exactly to the
    // needed work do not fall just short and cost another step.
    workDone += speed + 0.001f;
    const float needed = productionWorkNeeded(*manager, actor, producer, production.id);
    const float done = workDone;
    immobilizeTarget(actor, target);
    if (needed > done)
        return false;
    // Cleared before the results are handed out, since repairTarget may remove the Producer and
    // useUpTarget may destroy the target. A repeated action then starts from nothing.
    manager->getComponent<Producer>(target).progress.erase(production.id);
    playProductionAnimation(actor, target, production);
    createProducts(actor, target, production);
    repairTarget(target, production, actor);
    if (production.food >= 1 && manager->has<Consumer>(actor))
        feedEntity(*manager, actor, production.food);
    lootTarget(actor, target, production);
    // Repairs are left out here because repairTarget wears the tool itself; otherwise it would
    // wear twice.
    if (production.durability == 0 && production.requiredTool > 0)
        wearToolOfType(*manager, actor, manager->getComponent<Equipment>(actor), production.requiredTool);
    // Must stay the last use of the target: the products, loot and repair above still read its
    // name, place and value.
    useUpTarget(target, actor, production);
    if (actor == ItemHelper::playerEntity())
        pendingMs = 0.0f;
    return true;
}

// Goes through the target's product entries for this action, makes each one and arranges for it to
// be picked up. A target with no entry, such as an item that is merely being repaired, returns
// early, before any crime, experience or achievement is considered.
void Producing::createProducts(int actor, int target, const ProductionAction& production)
{
    const Kelvane::GridPosition actorAt = placeOf(*manager, actor);
    // Ranged work puts its products at the actor's feet, other work where the target stands.
    const Kelvane::GridPosition at = production.ranged ? actorAt : placeOf(*manager, target);
    const ProductTable products = EntityTemplates::instance().getProducts(definitionOfEntity(*manager, target));
    const auto entries = products.find(production.id);
    if (entries == products.end())
        return;
    const int player = ItemHelper::playerEntity();
    const std::vector<std::string>& unique = RegionMap::instance().worldChanges.uniqueEntities;
    bool rolled = false;
    bool made = false;
    for (const ProductEntry& entry : entries->second) {
        // A unique entity already in the world is not made a second time; the player gets its
        // name, or its id when the definition has none.
        if (std::find(unique.begin(), unique.end(), entry.id) != unique.end()) {
            const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(entry.id);
            const std::string name = definition.is_object() && definition.contains("name") &&
                                             definition["name"].is_string()
                                         ? definition["name"].get<std::string>()
                                         : entry.id;
            ItemHelper::postMessage(kUniqueExistsMessage, name);
            continue;
        }
        // Set past the unique check, so entries skipped as already existing do not also lead to
        // the message that nothing was yielded.
        rolled = true;
        const int product = createProduct(actor, target, entry, at, production);
        made = made || product != 0;
        if (product != 0 && manager->has<Item>(product)) {
            const int reach = reachBetween(at, actorAt);
            if (actor != player) {
                std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
                // Both actions go behind the production, which finishWork still has to remove from
                // the front. The move is needed only when the product lies more than one tile
                // away.
                if (at != Kelvane::noPosition && reach > 1)
                    queue.emplace_back(ActionType::Moving, "Move", 0, at);
                queue.emplace_back(ActionType::PickingUp, "PickUp", product);
            } else if (reach < 2 || at == Kelvane::noPosition) {
                // The player takes a product within reach at once. A target with no place on the
                // map counts as within reach, because createProduct then puts the product at the
                // actor's feet.
                ItemHelper::pickUpItem(*manager, player, product);
            }
            discoverRegionResource(entry.id);
        }
        // An entry whose chance failed does not end the search; the loop stops at the first
        // product really made.
        if (production.forceSingleItem && product != 0)
            break;
    }
    // Every chance refused: the work was spent all the same, and the player is told.
    yieldedNothing = actor == player && rolled && !made;
    // Work done by party members counts as the player's own, for forbidden actions as well as for
    // experience.
    if (actor == player || manager->has<Party>(actor)) {
        commitForbiddenAction(*manager, player, production.id, at);
        SkillDatabase::instance().awardExperience(*manager, player, ExpSourceKind::Production, kProductionWeaponType,
                                                  "", production.id, 1);
    }
    if (production.id == "4")
        AchievementTable::instance().unlock(45);
    if (production.id == "11")
        AchievementTable::instance().unlock(44);
}

// Rolls chance and amount, creates the entity and puts it on the map. Returns 0 when nothing came
// of it, which createProducts uses to tell success from a failed roll.
int Producing::createProduct(int actor, int target, const ProductEntry& entry, const Kelvane::GridPosition& at,
                             const ProductionAction& production)
{
    // A 30 percent entry with a bonus of 0.2 has a chance of 0.5.
    const double chance = entry.percentChance / 100.0 + bonusProductionChance(*manager, actor, entry);
    if (Kelvane::randomDouble() > chance)
        return 0;
    int amount = Kelvane::randomInt(entry.minimum, entry.maximum);
    float bonus = 0.0f;
    for (const Passive& passive : SkillDatabase::instance().collectPassivesWithEffect(
             *manager, actor, PassivePropertyKind::BonusProductionAction, kProductionWeaponType))
        for (const PassiveProperty& property : passive.properties)
            if (property.kind == PassivePropertyKind::BonusProductionAction &&
                std::to_string(property.value.asInt()) == production.id)
                bonus = std::max(bonus, property.secondaryValue.asFloat());
    // Whole units of the bonus are as good as certain and the rest is a chance: 3 items at a bonus
    // of 0.5 give 1.5, so one roll against 1.5 and one against 0.5. An amount of 0 gets no extra.
    for (float extra = static_cast<float>(amount) * bonus; extra > 0.0f; extra -= 1.0f)
        if (static_cast<double>(extra) > Kelvane::randomDouble())
            ++amount;
    if (amount == 0)
        return 0;
    // The product is created with the target's region, or -1 when the target has no position.
    const int region = manager->has<Position2D>(target) ? manager->getComponent<Position2D>(target).region : -1;
    int product = 0;
    try {
        product = EntityDatabase::instance().createEntity(entry.id, at, *manager, 0, region);
    } catch (const DataReadError& error) {
        Kelvane::getLogger("errors.log")->error("Producing: {}", error.what());
    }
    if (product == 0)
        return 0;
    // The amount takes effect only on stackable products; otherwise a single entity is made
    // whatever was rolled.
    if (manager->has<Stackable>(product))
        manager->getComponent<Stackable>(product).count = amount;
    const Kelvane::GridPosition actorAt = placeOf(*manager, actor);
    Kelvane::GridPosition placed = at;
    // A product of something carried lands on the actor's tile, since the target has no tile of
    // its own to leave it on.
    if (carriedBy(manager->getComponent<Equipment>(actor), target) || at == actorAt) {
        placed = actorAt;
        RegionMap::instance().insertLayer(makeTileEntry(*manager, product), actorAt);
    } else if (const LayerStack& stack = RegionMap::instance().tileAt(at);
               !stack.empty() && manager->has<Actor>(stack.back().entityId)) {
        // Beneath a creature standing on the resource: a tile shows its top layer only.
        RegionMap::instance().insertLayer(makeTileEntry(*manager, product), at);
    } else {
        RegionMap::instance().pushLayer(makeTileEntry(*manager, product), at);
    }
    // The entity was created with the target's place, which differs from the final one when the
    // target was carried, so the component is brought in line with the map layer.
    if (manager->has<Position2D>(product)) {
        Position2D& position = manager->getComponent<Position2D>(product);
        position.x = placed.x, position.y = placed.y, position.z = placed.z;
    }
    if (debugLogging())
        Kelvane::getLogger("")->info("Producing: Created item [{}] {} from {} at {},{},{}.", product,
                                     nameOfEntity(*manager, product), target, at.x, at.y, at.z);
    return product;
}

void Producing::discoverRegionResource(const std::string& product)
{
    RegionMap& map = RegionMap::instance();
    {
        // The region list is shared, so finding and marking the resource happen under one write
        // lock. The scope ends before the message, experience and sound, which need no access to
        // the list.
        WorldWriteLock guard(regionListLock());
        if (map.regionIndex < 0 || static_cast<std::size_t>(map.regionIndex) >= map.worldRegions.regions.size())
            return;
        std::vector<NamedCount>& resources = map.worldRegions.getRegion(map.regionIndex).features.entries;
        // The unsaved field of a resource marks it found during this visit.
        const auto found = std::find_if(resources.begin(), resources.end(), [&](const NamedCount& resource) {
            // A resource that is flagged or already marked is passed over, so a find is announced
            // once and later products of the same kind stay silent.
            return resource.name == product && !resource.flag && resource.extra == 0;
        });
        if (found == resources.end())
            return;
        found->extra = 1;
    }
    const std::optional<std::string> name = EntityTemplates::instance().getNameText(product);
    ItemHelper::postMessage(kResourceFoundMessage,
                            name ? *name : MessageDatabase::instance().getMessage(kUnknownNameMessage).text);
    SkillDatabase::instance().awardExperience(*manager, ItemHelper::playerEntity(), ExpSourceKind::ResourceDiscovery,
                                              kProductionWeaponType, "", "", 1);
    MovementRules::playSound(kResourceFoundSound);
}

// Restores the target to its maximum durability, normally at the price of lowering that maximum.
// Actions with a durability of 0 are no repairs and leave at once.
void Producing::repairTarget(int target, const ProductionAction& production, int actor)
{
    const int cost = production.durability;
    if (cost == 0)
        return;
    const bool logging = debugLogging();
    if (!manager->has<Durability>(target)) {
        if (logging)
            Kelvane::getLogger("")->warn("Producing: Unable to repair {}, no durability component.", target);
        return;
    }
    Durability& durability = manager->getComponent<Durability>(target);
    // The maximum must stay at 1 or more: at a cost of 5, a maximum of 6 is repaired down to 1 and
    // a maximum of 5 is refused. The test also applies to items whose maximum does not change.
    if (durability.maximum < cost + 1) {
        if (logging)
            Kelvane::getLogger("")->warn("Producing: Item {} has too low max durability {}.", target,
                                         durability.maximum);
        ItemHelper::postMessage(kTooWornMessage, nameOfEntity(*manager, target), cost);
        return;
    }
    if (!durability.unchangeableMaximum)
        durability.maximum -= cost;
    // Follows the reduction, so an item at 10 of 40 repaired at a cost of 5 ends at 35 of 35.
    durability.current = durability.maximum;
    if (logging)
        Kelvane::getLogger("")->warn("Producing: Item {} repaired at the cost of {} max durability.", target, cost);
    ItemHelper::postMessage(kRepairedMessage, nameOfEntity(*manager, target), cost);
    ItemHelper::grantAbilityOnPickUp(*manager, actor, target);
    wearToolOfType(*manager, actor, manager->getComponent<Equipment>(actor), production.requiredTool);
    if (!manager->has<Producer>(target))
        return;
    const ProductTable products = EntityTemplates::instance().getProducts(definitionOfEntity(*manager, target));
    // An item that produces nothing only held a Producer for the repair's work.
    if (products.empty() || (products.size() == 1 && products.count(production.id) == 1))
        manager->removeComponent(target, Kelvane::componentTypeId<Producer>);
}

// Keeps a creature still while it is worked on, unless it counts the actor as an enemy, either
// directly or through one of the actor's tags.
void Producing::immobilizeTarget(int actor, int target)
{
    if (!manager->has<ArtificialIntelligence>(target))
        return;
    const ArtificialIntelligence& mind = manager->getComponent<ArtificialIntelligence>(target);
    if (mind.getEnemies().count(static_cast<std::uint32_t>(actor)) != 0)
        return;
    if (manager->has<Tags>(actor))
        for (const std::string& tag : manager->getComponent<Tags>(actor).tags)
            if (std::find(mind.enemies.begin(), mind.enemies.end(), tag) != mind.enemies.end())
                return;
    if (!manager->has<Effects>(target))
        manager->addComponent(target, Effects{});
    ActiveEffect held;
    held.ability.name = "Immobilize";
    held.ability.description = "Entity is immobilized for the duration of action processing";
    held.ability.effects.push_back({EffectKind::Immobilize, EffectValue::ofInt(1)});
    // The hold lasts one game minute and each step adds a new one, so the target is free again
    // soon after the work stops.
    held.endTime = WorldClock::instance().minute + 1.0f;
    manager->getComponent<Effects>(target).activeEffects.push_back(held);
}

// Turns the target's price into random items and pays the rest in gold. It needs the target alive
// for its name and its location objective, so it runs before useUpTarget.
void Producing::lootTarget(int actor, int target, const ProductionAction& production)
{
    if (!production.loot || !manager->has<Value>(target))
        return;
    long long value = manager->getComponent<Value>(target).price;
    for (const PassiveProperty& property :
         SkillDatabase::instance()
             .findPassiveWithEffect(*manager, actor, PassivePropertyKind::ExtraLoot, kProductionWeaponType)
             .properties)
        if (property.kind == PassivePropertyKind::ExtraLoot)
            value += static_cast<long long>(static_cast<float>(value) * property.value.asFloat());
    EntityDatabase& database = EntityDatabase::instance();
    std::vector<std::string> picked;
    // Each round picks one item and takes its worth off the value. With 500, candidates are worth
    // 250 to 499; after a pick of 300, the next must be worth 100 to 199.
    while (value >= 100) {
        std::vector<std::pair<std::string, int>> candidates;
        for (const auto& [id, worth] : database.getValueTable()) {
            // Worth below the remaining value keeps the rest positive, and the lower bound of half
            // avoids a heap of cheap items.
            if (worth <= 0 || worth >= value || worth < value / 2)
                continue;
            const nlohmann::json& definition = database.getDefinitionJson(id);
            const auto item = definition.is_object() ? definition.find("item") : definition.end();
            if (item == definition.end() || !item->is_object())
                continue;
            const auto type = item->find("type");
            if (type != item->end() && type->is_number() && type->get<int>() == kTreasureItemType)
                continue;
            candidates.emplace_back(id, worth);
        }
        if (candidates.empty())
            break;
        // The list is not empty here, so size() - 1 cannot wrap around.
        const auto& choice = candidates[static_cast<std::size_t>(Kelvane::randomUpTo(candidates.size() - 1))];
        picked.push_back(choice.first);
        value -= choice.second;
    }
    // Reached with a large rest when no candidate fitted. Gold is counted in hundreds: a rest of
    // 450 pays 4 and the other 50 is dropped.
    if (value > 100) {
        manager->getComponent<Equipment>(actor).gold += value / 100;
        ItemHelper::postMessage(kLootGoldMessage, value / 100, nameOfEntity(*manager, target));
    }
    MovementRules::playSound(kLootSound);
    const Kelvane::GridPosition at = placeOf(*manager, actor);
    const int region = manager->has<Position2D>(actor) ? manager->getComponent<Position2D>(actor).region : -1;
    std::vector<int> made;
    for (const std::string& id : picked) {
        int item = 0;
        try {
            item = database.createEntity(id, at, *manager, 0, region);
        } catch (const DataReadError& error) {
            Kelvane::getLogger("errors.log")->error("Producing: {}", error.what());
        }
        if (item == 0)
            continue;
        RegionMap::instance().insertLayer(makeTileEntry(*manager, item), at);
        made.push_back(item);
    }
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    // The player gets one pick-up for the whole tile, with no item named; other actors get one for
    // each item made.
    if (actor == ItemHelper::playerEntity())
        queue.emplace_back(ActionType::PickingUp, "Pick up", 0, at);
    else
        for (int item : made)
            queue.emplace_back(ActionType::PickingUp, "Pick up", item);
    completeLocationObjective(*manager, target, region);
}

// Settles what the work leaves of its target. Repairs spare it, a target with a delay rests until
// it is ready again, and anything else loses one unit or disappears.
void Producing::useUpTarget(int target, int actor, const ProductionAction& production)
{
    if (production.durability != 0 || !manager->has<Producer>(target))
        return;
    Producer& producer = manager->getComponent<Producer>(target);
    if (producer.delayOnUse != 0.0f) {
        const WorldClock& clock = WorldClock::instance();
        // The sum may exceed the length of a day; isProductionDelayed carries it over, which is
        // why the day and year of use are stored beside it.
        producer.delayMinutes[production.id] = clock.minute + producer.delayOnUse;
        producer.delayDays[production.id] = {clock.day, clock.year};
        producer.progress[production.id] = 0.0f;
        return;
    }
    Equipment& equipment = manager->getComponent<Equipment>(actor);
    if (carriedBy(equipment, target)) {
        // Carried targets are only queued here; DestroyItem later takes the unit off and clears
        // the backpack entry.
        equipment.usedUpItems.push_back(static_cast<std::uint32_t>(target));
        return;
    }
    // A stack of 3 drops to 2 and stays; a stack of 1 drops to 0 and is removed like a single
    // item.
    if (manager->has<Stackable>(target) && --manager->getComponent<Stackable>(target).count >= 1)
        return;
    // The map entry goes first, while the target's position can still be read.
    RegionMap::instance().removeEntityAt(target, placeOf(*manager, target));
    manager->destroyEntity(target);
}

// Asked on each update through mayWork, so the player hears of missing liquid once: the refusal
// clears the queue.
bool Producing::hasRequiredLiquid(const ProductionAction& production, int actor)
{
    if (production.requiredLiquids.empty())
        return true;
    if (!liquidHolders(*manager, production, manager->getComponent<Equipment>(actor)).empty())
        return true;
    if (actor == ItemHelper::playerEntity()) {
        const auto [type, amount] = *production.requiredLiquids.begin();
        postInWhite(Kelvane::safeFormat(MessageDatabase::instance().getMessage(kLiquidMissingMessage).text,
                                        production.name, amount, MessageDatabase::instance().getLiquidType(type).text));
    }
    return false;
}

void Producing::consumeRequiredLiquid(int actor, const ProductionAction& production)
{
    // The containers are looked up again, because the backpack may have changed since the work
    // began. With no match left, nothing is taken.
    const std::vector<int> holders = liquidHolders(*manager, production, manager->getComponent<Equipment>(actor));
    if (holders.empty())
        return;
    const auto [type, amount] = *production.requiredLiquids.begin();
    // The first match in backpack order pays the whole amount, which liquidHolders has made sure
    // it holds.
    const int container = holders.front();
    manager->getComponent<LiquidSource>(container).amount -= amount;
    if (actor == ItemHelper::playerEntity())
        postInWhite(Kelvane::safeFormat(MessageDatabase::instance().getMessage(kLiquidUsedMessage).text,
                                        production.name, amount,
                                        MessageDatabase::instance().getLiquidType(type).text,
                                        nameOfEntity(*manager, container)));
}

void Producing::playProductionAnimation(int actor, int target, const ProductionAction& production)
{
    if (production.animation.empty() || !manager->has<Position2D>(actor))
        return;
    const Kelvane::GridPosition actorAt = manager->getComponent<Position2D>(actor).grid();
    Kelvane::GridPosition targetAt = placeOf(*manager, target);
    const std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    // The order's position takes precedence over the target's place, as in mayWork. It also gives
    // a direction when the target was carried and has no place.
    if (!queue.empty() && queue.front().position != Kelvane::noPosition)
        targetAt = queue.front().position;
    const bool isPlayer = actor == ItemHelper::playerEntity();
    if (!isPlayer) {
        // Other actors' animations are queued only when their layer on the map is visible; the
        // player's need no such test.
        const TileLayer* layer = RegionMap::instance().findLayer(actor, actorAt);
        if (layer == nullptr || !layer->visible)
            return;
    }
    manager->animationQueue.push_back(makeAbilityAnimation(production.animation, actorAt, {targetAt}, actor));
    if (isPlayer && manager->has<Player>(actor))
        manager->getComponent<Player>(actor).state = 0;
}
