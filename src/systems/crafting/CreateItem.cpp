/*
 * Works off the creations and upgrades at the front of actors' queues, one step per game minute.
 * The update reads the plan from the Crafter component and lets the inherited pacing call a
 * creation or upgrade step, which pays stamina and adds progress. At 100 the finishing method
 * builds or improves the item, wears the tools, settles the workplace's order and clears the plan.
 * Plan and progress live in Crafter and not in the action, so work goes on where it stopped after
 * a rest. The update pops a finished action, while an abandoned creation pops its own.
 */
#include "systems/crafting/CreateItem.h"

#include <algorithm>

#include <fmt/ranges.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/Random.h"
#include "components/Achievements.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Craftable.h"
#include "components/Crafter.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/artifacts/ArtifactGenerator.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/json/JsonRead.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "platform/AchievementTable.h"
#include "systems/crafting/Recipes.h"
#include "systems/items/ItemHelper.h"
#include "systems/items/NeedsAndWear.h"

namespace {
constexpr int kCraftingSound = 38;
constexpr int kCreatedMessage = 107;
// useStamina raises this to its minimum, so a step costs 1 stamina.
constexpr float kCreationStamina = 0.75f;
// An upgrade that starts at 0 takes 20 steps to reach 100.
constexpr float kUpgradeProgressPerStep = 5.0f;
constexpr int kCraftWeaponType = 9;
constexpr int kRarestQuality = 4;
constexpr int kRareItemEvent = 20;
constexpr int kHundredItemsEvent = 60;

const Crafting::TiredLines& craftingTiredLines()
{
    static const Crafting::TiredLines lines{"CreateItem: Auto rest.", "CreateItem: No stamina to continue crafting."};
    return lines;
}

std::string recipeIdOf(const nlohmann::json& recipe)
{
    const auto id = recipe.find("id");
    // A missing id or one that is not a string gives an empty text; reading another type as a
    // string would make the JSON library throw.
    return id != recipe.end() && id->is_string() ? id->get<std::string>() : std::string();
}

std::string recipeNameOf(const nlohmann::json& recipe)
{
    const auto name = recipe.find("name");
    return name != recipe.end() && name->is_string() ? name->get<std::string>() : std::string();
}

std::string fullNameOf(Manager& manager, int entity)
{
    return manager.has<Name>(entity) ? manager.getComponent<Name>(entity).getFullName() : std::string();
}

} // namespace

float bonusCraftingUnits(Manager& manager, int actor, int item)
{
    const int itemType = ItemHelper::itemTypeOf(manager, item);
    // The best matching passive counts, not the sum: 0.2 and 0.5 for the same item type give 0.5,
    // and no match gives 0.
    float best = 0.0f;
    for (const Passive& passive : SkillDatabase::instance().collectPassivesWithEffect(
             manager, actor, PassivePropertyKind::BonusCraftingUnit, kCraftWeaponType))
        for (const PassiveProperty& property : passive.properties)
            if (property.kind == PassivePropertyKind::BonusCraftingUnit && property.secondaryValue.asInt() == itemType)
                best = std::max(best, property.value.asFloat());
    return best;
}

int CreateItem::update(float elapsedMs)
{
    for (int actor : manager->view<Actor, Crafter>()) {
        const std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
        if (queue.empty() || (queue.front().type != ActionType::Creating && queue.front().type != ActionType::Upgrading))
            continue;
        const bool logging = selectEntityLog(*manager, actor);
        // Taken as a copy, because finishCreation clears plannedItem and the log line after the
        // step still prints the id.
        const std::string recipeId = manager->getComponent<Crafter>(actor).plannedItem;
        if (!recipeId.empty()) {
            const nlohmann::json& recipe = EntityDatabase::instance().getDefinitionJson(recipeId);
            std::vector<int> missing;
            if (manager->has<Equipment>(actor) && manager->has<Position2D>(actor))
                missing = findMissingTools(*manager, actor, RegionMap::instance(), recipe,
                                           manager->getComponent<Equipment>(actor),
                                           manager->getComponent<Position2D>(actor));
            if (!missing.empty()) {
                if (logging)
                    Kelvane::getLogger("")->info("CreateItem: There's tool missing - {}.", fmt::join(missing, ", "));
                // A missing tool drops the whole queue, not just this action. The plan and its
                // progress stay in Crafter.
                manager->getComponent<Actor>(actor).actionQueue.clear();
                continue;
            }
            const bool finished = paced(actor, manager->getComponent<Actor>(actor), elapsedMs, false,
                                        [&] { return creationStep(actor, recipe); });
            std::deque<Action>& after = manager->getComponent<Actor>(actor).actionQueue;
            if (finished && !after.empty()) {
                if (logging)
                    Kelvane::getLogger("")->info("CreateItem: Finished creating [{}] {}.", recipeId,
                                                 recipeNameOf(recipe));
                after.pop_front();
            }
        } else if (manager->getComponent<Crafter>(actor).plannedUpgrade == 0) {
            if (logging)
                Kelvane::getLogger("")->error("CreateItem: No item planned for creation or upgrade.");
            // With neither an item nor an upgrade planned, no step could ever finish this action,
            // so it must not stay in front.
            manager->getComponent<Actor>(actor).actionQueue.clear();
            continue;
        }
        // Here plannedUpgrade holds the entity id of the item to improve, and 0 means there is
        // none.
        const auto item = static_cast<int>(manager->getComponent<Crafter>(actor).plannedUpgrade);
        if (item == 0)
            continue;
        const bool upgraded = paced(actor, manager->getComponent<Actor>(actor), elapsedMs, false,
                                    [&] { return upgradeStep(actor, item); });
        std::deque<Action>& after = manager->getComponent<Actor>(actor).actionQueue;
        if (upgraded && !after.empty()) {
            if (logging)
                Kelvane::getLogger("")->info("CreateItem: Finished upgrading {}.", item);
            // Popped only once the step reports that it is finished; until then the action stays
            // in front and the next due minute continues it.
            after.pop_front();
        }
    }
    return 1;
}

bool CreateItem::beginStep(int actor)
{
    if (!useStamina(actor, kCreationStamina, craftingTiredLines())) {
        const std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
        // useStamina has already changed the queue at this point. A rest in front means the work
        // will resume, so the sound is left alone; anything else means the work was given up, and
        // the sound ends.
        if (queue.empty() || queue.front().type != ActionType::Resting)
            stopCraftingSound();
        return false;
    }
    AssetRegistry& assets = AssetRegistry::instance();
    // Steps come every game minute, so the sound is started only when it is not already playing;
    // otherwise each step would start it anew.
    if (manager->has<Position2D>(actor) &&
        RegionMap::instance().isOpenToBelow(manager->getComponent<Position2D>(actor).grid()) &&
        !assets.isSoundPlaying(kCraftingSound)) {
        int volume = GlobalSettings::instance().getEffectsVolume();
        // Other crafters are heard at half the volume: a setting of 100 becomes 50.
        if (actor != ItemHelper::playerEntity())
            volume /= 2;
        assets.playSoundAtVolume(kCraftingSound, std::clamp(volume, 0, 128), 0);
    }
    return true;
}

void CreateItem::stopCraftingSound()
{
    AssetRegistry& assets = AssetRegistry::instance();
    if (assets.isSoundPlaying(kCraftingSound))
        assets.stopSound(kCraftingSound);
}

bool CreateItem::creationStep(int actor, const nlohmann::json& recipe)
{
    if (!beginStep(actor))
        return false;
    float time = 0.0f;
    if (manager->has<Equipment>(actor) && manager->has<Position2D>(actor))
        time = craftingTime(*manager, RegionMap::instance(), actor, recipe, manager->getComponent<Equipment>(actor),
                            manager->getComponent<Position2D>(actor));
    Crafter& crafter = manager->getComponent<Crafter>(actor);
    const float units = time * static_cast<float>(std::max(1, crafter.batchCount));
    // Progress is a percentage of the whole batch: a crafting time of 10 and a batch of 2 make 20
    // units, so each step adds 5 and the work takes 20 steps.
    crafter.progress += 1.0f / units * 100.0f;
    if (crafter.progress < 100.0f)
        return false;
    stopCraftingSound();
    if (finishCreation(actor, recipe))
        return true;
    abandonCreation(actor, manager->getComponent<Crafter>(actor).plannedItem);
    // False although the work is over: abandonCreation has popped the action itself, and true
    // would make update pop the one behind it.
    return false;
}

bool CreateItem::upgradeStep(int actor, int item)
{
    if (!beginStep(actor))
        return false;
    Crafter& crafter = manager->getComponent<Crafter>(actor);
    crafter.progress += kUpgradeProgressPerStep;
    if (crafter.progress < 100.0f)
        return false;
    stopCraftingSound();
    return finishUpgrade(actor, item);
}

void CreateItem::abandonCreation(int actor, const std::string& recipeId)
{
    // Logged before anything is reset, because recipeId refers to the plannedItem string that is
    // cleared below.
    Kelvane::getLogger("errors.log")
        ->error("CreateItem: recipe \"{}\" makes no item; the order of entity {} ends", recipeId, actor);
    Crafter& crafter = manager->getComponent<Crafter>(actor);
    crafter.progress = 0.0f;
    // With the plan still set and progress at 100, another creating action would run into the same
    // failure on its next step.
    crafter.plannedItem.clear();
    crafter.batchCount = 1;
    crafter.ingredients.clear();
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    if (!queue.empty())
        queue.pop_front();
}

void CreateItem::setCooldown(int actor, const nlohmann::json& recipe)
{
    const auto craftable = recipe.find("craftable");
    if (craftable == recipe.end() || !craftable->is_object())
        return;
    const auto cooldown = craftable->find("cooldown");
    // A cooldown that is missing, not a number, or not above 0 leaves no entry for the recipe.
    if (cooldown == craftable->end() || !cooldown->is_number() || cooldown->get<double>() <= 0.0)
        return;
    const WorldClock& clock = WorldClock::instance();
    const float total = clock.minute + cooldown->get<float>();
    // The end time is split into days and a rest. With 1440 minutes a day, minute 1200 and a
    // cooldown of 2000 make 3200, which is 2 days and minute 320. With 365 days a year, day 364
    // then becomes 366, which is day 1 of the next year.
    const auto days = static_cast<int>(total / static_cast<float>(clock.minutesPerDay));
    const int day = clock.day + days;
    CrafterEntry until;
    until.minute = total - static_cast<float>(days * clock.minutesPerDay);
    until.day = day % clock.daysPerYear;
    until.year = clock.year + day / clock.daysPerYear;
    // Kept by recipe id, so making the same thing again replaces the earlier end time.
    manager->getComponent<Crafter>(actor).cooldowns[recipeIdOf(recipe)] = until;
}

int CreateItem::storeProduct(int actor, int product, bool isPlayer, bool& inBackpack)
{
    // A stack it joins is found by its count: the product itself is gone once it merges.
    std::vector<std::pair<std::uint32_t, int>> stacksBefore;
    Equipment& equipment = manager->getComponent<Equipment>(actor);
    // Entries of 0 are skipped, as they stand for no entity. The counts have to be noted before
    // the product is put in.
    for (std::uint32_t entry : equipment.backpack)
        if (entry != 0 && manager->has<Stackable>(static_cast<int>(entry)))
            stacksBefore.emplace_back(entry, manager->getComponent<Stackable>(static_cast<int>(entry)).count);
    inBackpack = ItemHelper::putInContainer(*manager, product, equipment, true, isPlayer);
    if (!inBackpack) {
        const Position2D at = manager->getComponent<Position2D>(actor);
        // What the backpack does not take is laid on the crafter's own tile and noted in the
        // pick-up queue, and it keeps its own id.
        if (LocalMap* level = RegionMap::instance().levelAt(at.z))
            level->insertLayer(makeTileEntry(*manager, product), at.grid());
        manager->getComponent<Equipment>(actor).pickUpQueue.push_back(static_cast<std::uint32_t>(product));
        return product;
    }
    // Still having its Item component, the product went in as an entry of its own.
    if (manager->has<Item>(product))
        return product;
    for (const auto& [entry, count] : stacksBefore) {
        const auto stack = static_cast<int>(entry);
        // The product has merged, so the stack whose count changed is the one it joined: with
        // stacks of 20 and 5 before, and 23 and 5 now, the first is returned.
        if (manager->has<Stackable>(stack) && manager->getComponent<Stackable>(stack).count != count)
            return stack;
    }
    // No stack changed, so there is no entity to name. The caller then makes no artifact and gives
    // nobody ownership.
    return 0;
}

bool CreateItem::finishCreation(int actor, const nlohmann::json& recipe)
{
    // False is returned only while no product exists yet, here and after a failed creation below;
    // the calling step then abandons the work. Past that point the creation is carried through to
    // the end.
    if (!manager->has<Position2D>(actor) || !manager->has<Equipment>(actor))
        return false;
    const Position2D at = manager->getComponent<Position2D>(actor);
    const std::map<std::string, int> ordered = manager->getComponent<Crafter>(actor).ingredients;
    int product = 0;
    try {
        product =
            EntityDatabase::instance().createEntity(recipeIdOf(recipe), at.grid(), *manager, 0, at.region, 0, ordered);
    } catch (const DataReadError& error) {
        // Unreadable data is logged and product stays 0, so it ends like a recipe that makes
        // nothing instead of breaking off the update.
        Kelvane::getLogger("errors.log")->error("CreateItem: {}", error.what());
    }
    if (product == 0)
        return false;
    setCooldown(actor, recipe);
    const std::uint32_t magic = magicIngredientValue(manager->getComponent<Crafter>(actor));
    setCraftable(*manager, actor, manager->getComponent<Crafter>(actor), product);
    applyIngredientMaterials(*manager, product);
    ItemHelper::recomputeItemStats(*manager, product);
    // Under this world change new items lose their Durability component altogether.
    if (RegionMap::instance().worldChanges.craftingDurabilityInfinite && manager->has<Durability>(product))
        manager->removeComponent(product, Kelvane::componentTypeId<Durability>);
    int& batch = manager->getComponent<Crafter>(actor).batchCount;
    // The number of draws is fixed before batch grows. A bonus of 0.5 on a batch of 3 gives 1.5,
    // so two draws are made, against 1.5 and then 0.5, and the batch ends at 3 to 5.
    for (float units = bonusCraftingUnits(*manager, actor, product) * static_cast<float>(batch); units > 0.0f;
         units -= 1.0f)
        if (static_cast<double>(units) > Kelvane::randomDouble())
            ++batch;
    // Kept as a copy, for the stack size here and for the experience further down.
    const int made = batch;
    if (made > 1 && manager->has<Stackable>(product))
        manager->getComponent<Stackable>(product).count = made;

    // Read before the product goes into the backpack, where it may merge into a stack and be gone.
    const std::string fullName = fullNameOf(*manager, product);
    const std::string displayName = ItemHelper::itemDisplayName(*manager, product);
    const std::string definitionId = manager->getComponent<Name>(product).definitionId;
    const int rarity = manager->getComponent<Item>(product).rarity;
    const bool stackable = manager->has<Stackable>(product);
    const std::map<std::string, int> ingredients = manager->getComponent<Craftable>(product).ingredients;
    if (selectEntityLog(*manager, actor))
        Kelvane::getLogger("")->info("CreateItem: Finished creating [{}] {}.", product, fullName);
    const bool isPlayer = actor == ItemHelper::playerEntity();
    if (isPlayer)
        for (int unit = 0; unit < made; ++unit)
            awardCraftingExperience(ingredients, definitionId);

    bool inBackpack = false;
    const int kept = storeProduct(actor, product, isPlayer, inBackpack);
    // Artifacts come from single items, so stackable products are left out, as is a product whose
    // id could not be found again.
    if (!stackable && kept != 0)
        generateArtifact(*manager, kept, static_cast<int>(magic));
    announce(actor, displayName);
    if (isPlayer) {
        pendingMs = 0.0f;
        if (manager->has<Achievements>(actor)) {
            Achievements& achievements = manager->getComponent<Achievements>(actor);
            // Counts finished creations and not units: a batch of 5 adds 1.
            ++achievements.created[definitionId];
            ++achievements.createdByRarity[rarity];
            if (rarity == kRarestQuality)
                AchievementTable::instance().unlock(kRareItemEvent);
            // The hundred is reached over all kinds together, including the creation just counted:
            // 60 of one and 40 of another are enough.
            int total = 0;
            for (const auto& [id, count] : achievements.created)
                total += count;
            if (total >= 100)
                AchievementTable::instance().unlock(kHundredItemsEvent);
        }
    }
    // Each tool type the recipe names is worn once per finished creation, whatever the size of the
    // batch.
    for (int tool : recipeTools(recipe))
        wearToolOfType(*manager, actor, manager->getComponent<Equipment>(actor), tool);
    // Has to run while orderId still names the order this product was made for; the call itself
    // replaces that id.
    settleOrder(actor, kept, true, inBackpack);
    Crafter& crafter = manager->getComponent<Crafter>(actor);
    crafter.progress = 0.0f;
    // An empty plannedItem is also what placeCraftingOrder looks at to see whether the crafter can
    // start a new order at once.
    crafter.plannedItem.clear();
    crafter.batchCount = 1;
    return true;
}

bool CreateItem::finishUpgrade(int actor, int item)
{
    Crafter& crafter = manager->getComponent<Crafter>(actor);
    const std::uint32_t magic = magicIngredientValue(crafter);
    // An item that was never crafted keeps "made from its definition" as its crafter.
    const std::uint32_t maker = manager->has<Craftable>(item) ? manager->getComponent<Craftable>(item).crafter : 0;
    // The item keeps its earlier maker; the one who improves it is not entered as its crafter.
    setCraftable(*manager, static_cast<int>(maker), crafter, item);
    applyIngredientMaterials(*manager, item);
    ItemHelper::recomputeItemStats(*manager, item);
    ItemHelper::refreshInventoryState(*manager, actor);
    if (RegionMap::instance().worldChanges.craftingDurabilityInfinite && manager->has<Durability>(item))
        manager->removeComponent(item, Kelvane::componentTypeId<Durability>);
    if (!manager->has<Stackable>(item))
        generateArtifact(*manager, item, static_cast<int>(magic));
    if (selectEntityLog(*manager, actor))
        Kelvane::getLogger("")->info("CreateItem: Finished upgrading [{}] {}.", item, fullNameOf(*manager, item));
    announce(actor, ItemHelper::itemDisplayName(*manager, item));
    const std::string definitionId = manager->has<Name>(item) ? manager->getComponent<Name>(item).definitionId : "";
    if (actor == ItemHelper::playerEntity()) {
        pendingMs = 0.0f;
        if (manager->has<Achievements>(actor))
            ++manager->getComponent<Achievements>(actor).upgraded[definitionId];
        SkillDatabase& skills = SkillDatabase::instance();
        // upgradeScore is the amount of experience, so it must be read before it is set back to 0
        // below.
        skills.awardExperience(*manager, actor, ExpSourceKind::UpgradeItem, kCraftWeaponType,
                               skills.findMilestoneSkill(definitionId), "",
                               manager->getComponent<Crafter>(actor).upgradeScore);
    }
    // An upgrade has no recipe of its own here, so the tools worn are those named in the
    // definition of the item itself.
    if (manager->has<Equipment>(actor))
        for (int tool : recipeTools(EntityDatabase::instance().getDefinitionJson(definitionId)))
            wearToolOfType(*manager, actor, manager->getComponent<Equipment>(actor), tool);
    settleOrder(actor, item, false, false);
    Crafter& after = manager->getComponent<Crafter>(actor);
    after.upgradeScore = 0;
    after.progress = 0.0f;
    // Besides ending the plan, this keeps update from running another upgrade step on the same
    // item.
    after.plannedUpgrade = 0;
    after.lastItem = static_cast<std::uint32_t>(item);
    return true;
}

void CreateItem::settleOrder(int actor, int item, bool creating, bool inBackpack)
{
    Crafter& crafter = manager->getComponent<Crafter>(actor);
    const unsigned workplace = workplaceOf(*manager, actor);
    // Work done outside an order needs no settling. A new item is just noted as the last one made,
    // while for an upgrade finishUpgrade does that itself.
    if (crafter.orderId == 0 || workplace == 0) {
        if (creating)
            crafter.lastItem = static_cast<std::uint32_t>(item);
        return;
    }
    unsigned customer = 0;
    {
        // The lock covers only this block, where the registry's order is read and written. The
        // customer is copied out, so the ownership below can be set after the lock is released.
        BuildingRegistry& buildings = BuildingRegistry::instance();
        std::unique_lock guard(buildings.lock);
        if (CraftingOrder* order = buildings.findOrder(workplace, crafter.orderId)) {
            order->done = true;
            // An upgrade order already carries its item in `result`, so only a creation has to
            // fill it in.
            if (creating)
                order->result = static_cast<unsigned>(item);
            customer = order->customer;
        }
        if (creating)
            crafter.orderId = buildings.findOrderId(workplace, static_cast<unsigned>(actor));
    }
    // A created item that did not fit the backpack gets no owner here, while an upgraded one is
    // treated as being in hand.
    const bool owned = creating ? inBackpack : true;
    // Nothing is marked when there is no item or customer, or when the crafter is the customer.
    if (owned && item != 0 && customer != 0 && customer != static_cast<unsigned>(actor)) {
        if (!manager->has<Ownership>(item))
            manager->addComponent(item, Ownership{});
        manager->getComponent<Ownership>(item).owner = static_cast<int>(customer);
    }
}

void CreateItem::announce(int actor, const std::string& itemName)
{
    // The message follows the same test of the actor's tile as the crafting sound, so work that is
    // not heard is not announced either.
    if (!manager->has<Position2D>(actor) ||
        !RegionMap::instance().isOpenToBelow(manager->getComponent<Position2D>(actor).grid()))
        return;
    // The actor's name is escaped so that markup characters in it show as plain text; the item's
    // display name is passed on unchanged.
    ItemHelper::postMessage(kCreatedMessage, Kelvane::escapeMarkup(fullNameOf(*manager, actor)), itemName);
}

void CreateItem::awardCraftingExperience(const std::map<std::string, int>& ingredients, const std::string& definitionId)
{
    int score = 0;
    // Each unit weighs its quality plus 1, so material of quality 0 still counts: 3 units of
    // quality 0 and 2 of quality 2 give 3 * 1 + 2 * 3 = 9.
    for (const auto& [id, amount] : ingredients)
        score += amount * (EntityTemplates::instance().getResource(id).quality + 1);
    SkillDatabase& skills = SkillDatabase::instance();
    skills.awardExperience(*manager, ItemHelper::playerEntity(), ExpSourceKind::Craft, kCraftWeaponType,
                           skills.findMilestoneSkill(definitionId), "", score);
}
