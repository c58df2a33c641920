/*
 * Builds the world the settlement tab is tested in and drives the menu one frame at a time. SetUp
 * adds pictures, texts and the race, then writes buildings, families and people under both
 * registry locks. Links are kept on both sides: a person's component names the family and
 * workplace, and the sets of the family and the building name the person. A test calls openTab,
 * runs frames through frameAt and reads results with quadsOf, workersOf and buildingsOf. TearDown
 * puts the building registry back, since it is shared between tests.
 */
#pragma once
// The settlement tab over the menu's hand-made world: the menu's settlement made the player's, with
// three families (Miller, Cooper, Thatcher) and buildings of 0, 2 and 5 worker places. The Millers run
// the forge (5 places) with two workers, one of them in a company, and have an idle adult; the forge's
// worker set also holds a person without a glyph. The Coopers have one idle adult, the Thatchers none.

#include <array>
#include <set>
#include <string>

#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "ui/menu/MenuTestSupport.h"
#include "ui/settlement/SettlementScreen.h"

class SettlementTest : public MenuTest
{
  protected:
    static constexpr unsigned kHall = 901;  // 0 places, the settlement's
    static constexpr unsigned kMill = 902;  // 2 places, the settlement's
    static constexpr unsigned kForge = 903; // 5 places, the Millers'
    static constexpr const char* kRace = "st_folk";

    void SetUp() override
    {
        MenuTest::SetUp();
        for (int image : {9, 110, 155, 156, 157})
            assets.uiImages[image] = namedTexture(hudImage(image), 16, 12);
        for (int sheet : {30, 54})
            assets.tileSheets[sheet] = Kelvane::TileSheet(namedTexture(hudSheet(sheet), 64, 64), 4, 4);
        for (const char* id : {"st_hall", "st_mill", "st_forge"})
            assets.buildingTileSheets[id] = Kelvane::TileSheet(namedTexture(buildingTexture(id), 64, 64), 4, 4);
        const std::pair<int, const char*> texts[] = {
            {647, "Families"}, {648, "Company"}, {649, "Caravans"}, {657, "Stock"}, {652, "Take back"},
            {653, "Take {} back from {}?"}, {656, "Hand it to the {} family"}, {675, "Idle adults"},
            {681, "Tear down"}, {682, "Tear down {} in {}?"}, {179, "Confirm"}};
        for (const auto& [id, text] : texts)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::Color(200, 200, 200, 255), 0);

        Race race;
        race.id = kRace;
        // Someone taken out of work becomes st_recruit when in a company and st_adult otherwise,
        // so the two entries need different definitions for a test to tell the cases apart.
        race.baseEntities = {{1, "st_recruit"}, {4, "st_adult"}};
        CharacterDatabase::instance().setRace(race);
        for (const char* id : {"st_recruit", "st_adult", "st_smith"})
            EntityDatabase::instance().putDefinition({{"id", id}, {"name", id}});

        FactionRegistry& factions = FactionRegistry::instance();
        BuildingRegistry& buildings = BuildingRegistry::instance();
        // Both locks are held to the end of SetUp, because addBuilding, makeFamily and addPerson
        // write to the registries without locking.
        WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {buildings.lock, LockMode::Exclusive}};
        // The copy is made before the three test buildings go in, so TearDown can put back what
        // was there.
        savedBuildings = buildings.buildings;
        factions.getSettlement(settlementId).playerFounded = true;
        addBuilding(kHall, "st_hall", 0);
        addBuilding(kMill, "st_mill", 2);
        addBuilding(kForge, "st_forge", 5);
        factions.getSettlement(settlementId).buildings = {kHall, kMill};
        millers = makeFamily("Miller");
        coopers = makeFamily("Cooper");
        thatchers = makeFamily("Thatcher");
        smith = addPerson(millers, kForge, 0);
        soldier = addPerson(millers, kForge, 7);
        idleMiller = addPerson(millers, 0, 0);
        idleCooper = addPerson(coopers, 0, 0);
        faceless = addPerson(millers, kForge, 0);
        // addPerson gives everyone a glyph, so it is taken away here. The id still goes into the
        // forge's workers below, which addPerson does not fill, and the tab's first frame has to
        // drop it.
        manager.removeComponent(faceless, Kelvane::componentTypeId<Glyph>);
        factions.getFamily(millers).buildings = {kForge};
        buildings.buildings[kForge].workerIds = {static_cast<unsigned>(smith), static_cast<unsigned>(soldier),
                                                  static_cast<unsigned>(faceless)};
    }

    void TearDown() override
    {
        {
            BuildingRegistry& buildings = BuildingRegistry::instance();
            WorldWriteLock guard(buildings.lock);
            buildings.buildings = savedBuildings;
            // A test may have added an instance and orders for the mill; erasing an absent id does
            // nothing. The enclosing block releases the lock before MenuTest::TearDown runs.
            buildings.instances.erase(kMill);
            buildings.orders.erase(kMill);
        }
        for (const char* id : {"st_hall", "st_mill", "st_forge"})
            assets.buildingTileSheets.erase(id);
        for (int sheet : {30, 54})
            assets.tileSheets.erase(sheet);
        for (int image : {9, 110, 155, 156, 157})
            assets.uiImages.erase(image);
        MenuTest::TearDown();
    }

    static std::uint32_t buildingTexture(const std::string& id)
    {
        // Ids other than the hall's and the mill's give 4003, so a fourth building would need a
        // number of its own to be told from the forge.
        return id == "st_hall" ? 4001u : id == "st_mill" ? 4002u : 4003u;
    }

    void addBuilding(unsigned id, const std::string& definition, int places)
    {
        BuildingDefinition record;
        record.id = definition;
        record.name = definition;
        record.workers = {0, places};
        record.occupation = "st_smith";
        record.image = 1;
        BuildingRegistry::instance().buildings[id] = record;
    }

    int makeFamily(const std::string& name)
    {
        Faction& family = FactionRegistry::instance().createFamily({}, settlementId, 10, kRace);
        family.name = name;
        return family.id;
    }

    // A workplace or company of 0 means none. The family must have been made already, since its
    // member set takes the new id.
    int addPerson(int family, unsigned workplace, unsigned company)
    {
        const int person = manager.createEntity();
        manager.addComponent(person, Position2D({1, 1, 0}, 0));
        Name name;
        // No edit in the tests assigns st_start, so a test can see whether a person's definition
        // was changed or left alone.
        name.definitionId = "st_start";
        manager.addComponent(person, name);
        Humanoid humanoid;
        humanoid.race = kRace;
        manager.addComponent(person, humanoid);
        manager.addComponent(person, Persona{});
        manager.addComponent(person, Glyph({GlyphFrame{0, Kelvane::Color(220, 220, 220, 255), 0}}, false));
        Member member;
        member.family = family;
        member.workplace = workplace;
        member.company = company;
        manager.addComponent(person, member);
        FactionRegistry::instance().getFamily(family).members.insert(static_cast<unsigned>(person));
        return person;
    }

    // The cast is unchecked, so tab 5 of the menu must be the settlement tab.
    SettlementScreen& screen() { return static_cast<SettlementScreen&>(menu->tab(5)); }
    void openTab()
    {
        playerState().state = PlayerState::WorldMapView;
        menu->menuOpen = true;
        menu->currentTab = 5;
    }
    // One frame of the menu on tab 5, the pointer at `at` and `key` pressed in it (0 none).
    void frameAt(glm::vec2 at, std::uint32_t key = 0)
    {
        // The key goes down after nextFrame and up again after the frame, so the press belongs to
        // this one frame and is not still held in the next.
        nextFrame();
        pointAt(at);
        if (key != 0)
            input.pressKey(key);
        frame();
        if (key != 0)
            input.releaseKey(key);
    }
    std::vector<Kelvane::QueuedQuad> quadsOf(std::uint32_t texture, float depth) const
    {
        // Depths are floats, so a layer is matched within 0.001; neighbouring layers such as 20.3
        // and 20.4 lie 0.1 apart and stay separate.
        return quadsIn(texture, depth - 0.001f, depth + 0.001f);
    }
    static std::array<float, 4> areaOf(const Kelvane::Rect& r) { return {r.x(), r.y(), r.width, r.height}; }
    static glm::vec2 centre(const Kelvane::Rect& r) { return {r.x() + r.width / 2.0f, r.y() + r.height / 2.0f}; }
    IdSet<unsigned> workersOf(unsigned building)
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldReadLock guard(buildings.lock);
        return buildings.buildings.at(building).workerIds;
    }
    // The parameter's type picks the const overload of the getter. The set is copied out while the
    // read lock is held, so the result stays valid after the lock is released.
    std::set<unsigned> buildingsOf(const Faction& (FactionRegistry::*get)(int) const, int id)
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        return (std::as_const(factions).*get)(id).buildings;
    }
    std::string definitionOf(int person) { return manager.getComponent<Name>(person).definitionId; }

    std::map<unsigned, BuildingDefinition> savedBuildings;
    int millers = 0, coopers = 0, thatchers = 0;
    int smith = 0, soldier = 0, idleMiller = 0, idleCooper = 0, faceless = 0;
};
