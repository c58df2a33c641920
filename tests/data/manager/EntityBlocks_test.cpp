#include "data/manager/EntityBlocks.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/EntityTextCache.h"
#include "data/manager/Manager.h"
#include "data/manager/RegisteredComponents.h"
#include "data/texts/MessageDatabase.h"

namespace {

constexpr int minimapPixelType = 38;
constexpr int mouseOveredType = 39;
constexpr int moveAnimationType = 40;
constexpr int shakeType = 59;

std::string blockSaveName(int type)
{
    return fmt::format("Kind{}", type);
}

// Numbers of a default text swapped for others, kept only when the type reads the result: values away
// from the defaults without knowing each type's fields.
std::string mutateSaveNumbers(std::string_view text, std::mt19937& random)
{
    static constexpr int picks[] = {0, 1, 2, 3, 7, 42, 1000, 65535};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (random() % 3 != 0)
            out += std::to_string(picks[random() % std::size(picks)]);
        else
            out += text.substr(i, end - i);
        i = end;
    }
    return out;
}

template <class T> T randomComponentValue(std::mt19937& random)
{
    const std::string defaultText = T{}.serialize();
    for (int attempt = 0; attempt < 40; ++attempt) {
        T value;
        try {
            value.deserialize(mutateSaveNumbers(defaultText, random));
        } catch (const std::exception&) {
            continue;
        }
        return value;
    }
    return T{};
}

template <class... T>
void addRandomComponents(Manager& manager, int entity, bool everyType, std::mt19937& random,
                         ComponentTypeList<T...>)
{
    (
        [&] {
            if (everyType || random() % 2 == 0)
                manager.addComponent(entity, randomComponentValue<T>(random));
        }(),
        ...);
}

// One component of a type picked at random given a new random value, or taken away.
template <class... T>
void changeOneComponent(Manager& manager, int entity, std::mt19937& random, ComponentTypeList<T...>)
{
    const std::size_t picked = random() % sizeof...(T);
    std::size_t at = 0;
    (
        [&] {
            if (at++ != picked)
                return;
            if (manager.has<T>(entity) && random() % 4 == 0)
                manager.removeComponent(entity, Kelvane::componentTypeId<T>);
            else
                manager.getOrAdd<T>(entity) = randomComponentValue<T>(random);
        }(),
        ...);
}

// The block as the writer gives it, less the lines of the named types.
std::string blockWithout(const std::string& block, std::initializer_list<int> types)
{
    std::string kept;
    std::size_t start = 0;
    while (start < block.size()) {
        const std::size_t end = block.find('\n', start);
        const std::string line = block.substr(start, end - start + 1);
        bool dropped = false;
        for (int type : types)
            dropped = dropped || line.rfind(blockSaveName(type) + ";", 0) == 0;
        if (!dropped)
            kept += line;
        start = end + 1;
    }
    return kept;
}

class EntityBlocks : public ::testing::Test
{
  protected:
    EntityBlocks()
    {
        manager.registerComponents();
        restored.registerComponents();
        savedNames = MessageDatabase::instance().componentTypeNames;
        for (int type = 1; type <= kComponentTypeCount; ++type) {
            MessageDatabase::instance().componentTypeNames[type] = blockSaveName(type);
            names.set(type, blockSaveName(type));
        }
    }

    ~EntityBlocks() override { MessageDatabase::instance().componentTypeNames = savedNames; }

    int namedEntity(Manager& into, const std::string& definitionId)
    {
        const int entity = into.createEntity();
        into.addComponent(entity, Name(definitionId, "", "", "", ""));
        return entity;
    }

    std::string blockOf(Manager& from, int entity)
    {
        std::string text;
        from.serializeEntity(text, entity);
        return text;
    }

    Manager manager;
    Manager restored;
    ComponentSaveNames names;
    std::map<int, std::string> savedNames;
};

TEST_F(EntityBlocks, RandomEntitiesComeBackWithTheirComponentsLessTheFourNeverRead)
{
    std::mt19937 random(20261214);
    const std::vector<std::string> definitionIds = {"core_2_Wolf", "oak door", "odd;id\nwith|breaks%", ""};
    std::vector<int> written;
    std::string text = "framing before the first block\n";
    for (int i = 0; i < 40; ++i) {
        manager.entityCounter += static_cast<int>(random() % 500);
        const int entity = manager.createEntity();
        addRandomComponents(manager, entity, i == 0, random, RegisteredComponents{});
        manager.getOrAdd<Name>(entity).definitionId = definitionIds[random() % definitionIds.size()];
        manager.serializeEntity(text, entity);
        written.push_back(entity);
    }

    EXPECT_EQ(restored.readEntityBlocks(text, "actors.sav"), written);
    EXPECT_EQ(restored.entityCounter, written.back());
    for (int entity : written) {
        SCOPED_TRACE(entity);
        Kelvane::ComponentTypeSet expected = manager.entities.at(entity);
        for (int type : {minimapPixelType, mouseOveredType, moveAnimationType, shakeType})
            expected.erase(type);
        ASSERT_TRUE(restored.entities.contains(entity));
        EXPECT_TRUE(restored.entities.at(entity) == expected);
        EXPECT_EQ(blockOf(restored, entity),
                  blockWithout(blockOf(manager, entity), {minimapPixelType, moveAnimationType, shakeType}));
        EXPECT_EQ(restored.getComponent<Name>(entity).definitionId,
                  manager.getComponent<Name>(entity).definitionId);
    }
}

TEST_F(EntityBlocks, WritesTheBlockFormat)
{
    EXPECT_EQ(blockOf(manager, 0), "");
    const int nameless = manager.createEntity();
    manager.addComponent(nameless, Health{});
    EXPECT_EQ(blockOf(manager, nameless), "");

    const int only = namedEntity(manager, "core_2_Wolf");
    EXPECT_EQ(blockOf(manager, only),
              fmt::format("ENTITY:\n{};core_2_Wolf\nSET:\n{};{}\n", only, blockSaveName(42),
                          Name("core_2_Wolf", "", "", "", "").serialize()));

    // Lines in type order; types without fields end at the ";"; the mouse-over marker is left out.
    const int door = namedEntity(manager, "door;1");
    manager.addComponent(door, Shake{});
    manager.addComponent(door, MouseOvered{});
    manager.addComponent(door, Actor{});
    const std::string block = blockOf(manager, door);
    EXPECT_EQ(block.substr(0, block.find("\nSET:")), fmt::format("ENTITY:\n{};door%3B1", door));
    const std::string lines = block.substr(block.find("SET:\n") + 5);
    EXPECT_EQ(lines.substr(0, lines.find('\n', lines.find('\n') + 1) + 1),
              fmt::format("{};\n{};{}\n", blockSaveName(3), blockSaveName(42),
                          manager.getComponent<Name>(door).serialize()));
    EXPECT_NE(lines.find(blockSaveName(shakeType) + ";\n"), std::string::npos);
    EXPECT_EQ(lines.find(blockSaveName(mouseOveredType) + ";"), std::string::npos);
}

TEST_F(EntityBlocks, ATypeWithoutASaveNameFailsTheWriterWithoutAHalfBlock)
{
    const int entity = namedEntity(manager, "wolf");
    manager.addComponent(entity, Health{});
    names.set(27, "");
    std::string text = "kept";
    EXPECT_THROW(writeEntityBlock(text, manager, entity, names), std::out_of_range);
    EXPECT_EQ(text, "kept");
}

TEST_F(EntityBlocks, RaisesTheCounterToTheHighestRestoredId)
{
    restored.entityCounter = 12;
    const std::string text = fmt::format("ENTITY:\n40;wolf\nSET:\n{};1\nENTITY:\n7;rat\nSET:\n{};\n",
                                         blockSaveName(28), blockSaveName(3));
    EXPECT_EQ(restored.readEntityBlocks(text, "region_3.sav"), (std::vector<int>{40, 7}));
    EXPECT_EQ(restored.entityCounter, 40);
    EXPECT_EQ(restored.createEntity(), 41);
}

TEST_F(EntityBlocks, ADamagedHeaderSkipsItsBlockAndNeverTouchesTheCounter)
{
    for (const char* header : {"-1;wolf", "+5;wolf", " 5;wolf", "5x;wolf", "wolf;5", ";wolf", "0;wolf",
                               "2147483648;wolf", "4294967295;wolf", "99999999999999999999999;wolf", "5"}) {
        SCOPED_TRACE(header);
        Manager into;
        into.registerComponents();
        into.entityCounter = 3;
        LogCapture log;
        const std::string text = fmt::format("ENTITY:\n{}\nSET:\n{};1\nENTITY:\n9;rat\nSET:\n{};2\n", header,
                                             blockSaveName(28), blockSaveName(28));
        EXPECT_EQ(into.readEntityBlocks(text, "player.sav"), std::vector<int>{9});
        EXPECT_EQ(into.entities.size(), 1u);
        EXPECT_EQ(into.getComponent<Height>(9).value, 2);
        EXPECT_EQ(into.entityCounter, 9);
        EXPECT_NE(log.text().find("player.sav, line 2"), std::string::npos) << log.text();
    }
}

TEST_F(EntityBlocks, AppliesEachLineInTheMannerOfItsType)
{
    EntityTemplates& templates = EntityTemplates::instance();
    Openable openState;
    openState.description = "an open block-test door";
    openState.height = 3;
    templates.setOpenable("block_test_door", openState);
    Glyph glyph({GlyphFrame{812, {}, 0}}, false);
    templates.setGlyph("block_test_door", glyph);
    ArtificialIntelligence mind({"wolves"}, {});
    templates.setArtificialIntelligence("block_test_door", mind);
    Dialogue dialogue;
    dialogue.dialogueIds = {"greeting"};
    templates.setDialogue("block_test_door", dialogue);
    Resource resource;
    resource.quality = 4;
    templates.setResource("block_test_door", resource);

    // An entity that is there already keeps what the block does not name.
    const int entity = 8;
    restored.registerEntity(entity);
    Health health;
    health.maximum = 99.0f;
    restored.addComponent(entity, health);
    restored.addComponent(entity, Weight{});
    Tags oldTags;
    oldTags.tags = {"old"};
    restored.addComponent(entity, oldTags);
    ArtificialIntelligence oldMind({"old allies"}, {"old enemies"});
    restored.addComponent(entity, oldMind);
    Dialogue oldDialogue;
    oldDialogue.dialogueIds = {"old"};
    restored.addComponent(entity, oldDialogue);

    Health written;
    written.current = 4.0f;
    written.maximum = 20.0f;
    const std::string text = fmt::format(
        "ENTITY:\n8;block_test_door\nSET:\n{};{}\n{};\n{};{}\n{};ignored\n{};1\n{};anything\n{};{}\n{};\n{};"
        "\n{};\n",
        blockSaveName(27), written.serialize(), blockSaveName(10), blockSaveName(5), oldMind.serialize(),
        blockSaveName(17), blockSaveName(45), blockSaveName(55), blockSaveName(25), Glyph{}.serialize(),
        blockSaveName(minimapPixelType), blockSaveName(moveAnimationType), blockSaveName(shakeType));
    restored.readEntityBlocks(text, "actors.sav");

    EXPECT_EQ(restored.getComponent<Health>(entity).maximum, 20.0f);
    EXPECT_TRUE(restored.has<Weight>(entity));
    EXPECT_EQ(restored.getComponent<Tags>(entity).tags, std::vector<std::string>{"old"});
    EXPECT_TRUE(restored.has<Collidable>(entity));
    // The mind is the template's, read over with the saved allies and enemies.
    EXPECT_EQ(restored.getComponent<ArtificialIntelligence>(entity).serialize(), oldMind.serialize());
    EXPECT_EQ(restored.getComponent<Dialogue>(entity).dialogueIds, std::vector<std::string>{"greeting"});
    const Openable& door = restored.getComponent<Openable>(entity);
    EXPECT_TRUE(door.open);
    EXPECT_EQ(door.description, "an open block-test door");
    EXPECT_EQ(restored.getComponent<Resource>(entity).quality, 4);
    EXPECT_EQ(restored.getComponent<Glyph>(entity).frames, glyph.frames);
    for (int type : {minimapPixelType, moveAnimationType, shakeType})
        EXPECT_FALSE(restored.hasComponent(entity, type)) << type;
}

TEST_F(EntityBlocks, ReadsOnlyTheLinesOfItsBlocks)
{
    const int before = restored.entityCounter;
    EntityBlockReader reader(restored, "region_1.sav", names, EntityTemplates::instance());
    EXPECT_FALSE(reader.readLine(blockSaveName(28) + ";5"));
    EXPECT_FALSE(reader.readLine("DIM:192|192"));
    EXPECT_TRUE(restored.entities.empty());
    EXPECT_EQ(restored.entityCounter, before);

    // Windows line ends; three fields read as an empty text, which a height refuses; an unknown name
    // changes nothing.
    restored.registerEntity(6);
    restored.addComponent(6, Height{});
    restored.getComponent<Height>(6).value = 9;
    EXPECT_TRUE(reader.readLine("ENTITY:\r"));
    EXPECT_TRUE(reader.readLine("6;rat\r"));
    EXPECT_TRUE(reader.readLine("SET:\r"));
    EXPECT_TRUE(reader.readLine(blockSaveName(28) + ";5;6\r"));
    EXPECT_TRUE(reader.readLine("NoSuchKind;5"));
    EXPECT_TRUE(reader.readLine("5;rat"));
    EXPECT_EQ(restored.getComponent<Height>(6).value, 9);
    EXPECT_EQ(restored.entities.at(6).size(), 1u);
    EXPECT_EQ(restored.entities.size(), 1u);
    EXPECT_EQ(reader.entities(), std::vector<int>{6});
}

TEST_F(EntityBlocks, AComponentLineThatDoesNotReadIsSkippedAlone)
{
    LogCapture log;
    const std::string text = fmt::format("ENTITY:\n5;wolf\nSET:\n{};7\n{};not a number\n{};3\n",
                                         blockSaveName(27), blockSaveName(28), blockSaveName(62));
    Health before;
    restored.registerEntity(5);
    restored.addComponent(5, before);
    restored.addComponent(5, Height{});
    restored.getComponent<Height>(5).value = 11;

    EXPECT_EQ(restored.readEntityBlocks(text, "actors.sav"), std::vector<int>{5});
    EXPECT_EQ(restored.getComponent<Health>(5), before);
    EXPECT_EQ(restored.getComponent<Height>(5).value, 11);
    EXPECT_EQ(restored.getComponent<Stackable>(5).count, 3);
    EXPECT_NE(log.text().find("actors.sav, line 4"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("actors.sav, line 5"), std::string::npos) << log.text();
}

TEST_F(EntityBlocks, AComponentLineThatDoesNotReadAddsNothing)
{
    // The damaged line comes first, so a stray value it left in the storage would be found by the
    // entities read after it.
    LogCapture log;
    const std::string text =
        fmt::format("ENTITY:\n5;wolf\nSET:\n{};not a number\nENTITY:\n6;rat\nSET:\n{};4\nENTITY:\n7;rat\n"
                    "SET:\n{};8\n",
                    blockSaveName(28), blockSaveName(28), blockSaveName(28));
    EXPECT_EQ(restored.readEntityBlocks(text, "actors.sav"), (std::vector<int>{5, 6, 7}));
    EXPECT_FALSE(restored.has<Height>(5));
    EXPECT_EQ(restored.componentCount(Kelvane::componentTypeId<Height>), 2u);
    EXPECT_EQ(restored.getComponent<Height>(6).value, 4);
    EXPECT_EQ(restored.getComponent<Height>(7).value, 8);
    EXPECT_NE(log.text().find("actors.sav, line 4"), std::string::npos) << log.text();
}

TEST_F(EntityBlocks, ListsEachEntityOnceInTheOrderOfItsFirstBlock)
{
    const std::vector<std::pair<std::vector<int>, std::vector<int>>> cases = {
        {{3, 9, 12}, {3, 9, 12}},
        {{9, 3, 12, 3, 9, 12}, {9, 3, 12}},
        {{20, 4, 7, 4, 21, 7, 20}, {20, 4, 7, 21}},
        {{5, 5, 2, 2, 5}, {5, 2}},
        // Either side of where ids stop being kept a bit each.
        {{4194304, 4194303, 4194305, 4194304, 4194303, 8}, {4194304, 4194303, 4194305, 8}},
    };
    for (const auto& [ids, listed] : cases) {
        SCOPED_TRACE(::testing::PrintToString(ids));
        Manager into;
        into.registerComponents();
        std::string text;
        for (int id : ids)
            text += fmt::format("ENTITY:\n{};rat\nSET:\n{};{}\n", id, blockSaveName(28), id);
        EXPECT_EQ(into.readEntityBlocks(text, "actors.sav"), listed);
        for (int id : listed)
            EXPECT_EQ(into.getComponent<Height>(id).value, id);
    }
}

TEST_F(EntityBlocks, KeptBlocksAreWhatTheWriterWritesAfterEveryChange)
{
    std::mt19937 random(20261218);
    std::vector<int> entities;
    for (int i = 0; i < 30; ++i) {
        const int entity = manager.createEntity();
        addRandomComponents(manager, entity, i == 0, random, RegisteredComponents{});
        manager.getOrAdd<Name>(entity).definitionId = fmt::format("core_2_Thing{}", i);
        entities.push_back(entity);
    }
    EntityTextCache cache;
    const auto kept = [&](const std::vector<int>& listed) {
        cache.prepare(listed, names);
        std::string text;
        for (std::size_t slot = 0; slot < listed.size(); ++slot)
            cache.write(text, manager, slot);
        return text;
    };
    const auto written = [&](const std::vector<int>& listed) {
        std::string text;
        for (int entity : listed)
            writeEntityBlock(text, manager, entity, names);
        return text;
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(kept(entities), written(entities));
        // Between two saves: values changed, components added and taken away, the marker of the mouse.
        for (int change = 0; change < 6; ++change)
            changeOneComponent(manager, entities[random() % entities.size()], random, RegisteredComponents{});
        manager.getOrAdd<MouseOvered>(entities[random() % entities.size()]);
        // Every person's recovery clock runs, which no line carries; one's stamina, which its line does.
        for (Stamina& stamina : manager.getStorage<Stamina>().components) {
            stamina.lastRegeneration += 10.0f;
            stamina.previousStamina += 1.0f;
        }
        if (manager.has<Stamina>(entities[round % entities.size()]))
            manager.getComponent<Stamina>(entities[round % entities.size()]).stamina += 1.0f;
        // Glyphs animate and minds take their allies from the definition, which no line carries; one
        // portrait's colour and one mind's sight, which the lines do.
        for (Glyph& glyph : manager.getStorage<Glyph>().components) {
            ++glyph.frameIndex;
            glyph.frames.emplace_back();
        }
        for (ArtificialIntelligence& mind : manager.getStorage<ArtificialIntelligence>().components)
            mind.allies.push_back("ally");
        const int marked = entities[1 + static_cast<std::size_t>(round) % 2];
        if (manager.has<Glyph>(marked)) {
            std::vector<PortraitLayer>& layers = manager.getComponent<Glyph>(marked).layers;
            if (layers.empty())
                layers.push_back(PortraitLayer{-1, "ears", Kelvane::Color(1, 2, 3, 255), 12});
            else
                ++layers.front().color.g;
        }
        if (manager.has<ArtificialIntelligence>(marked))
            manager.getComponent<ArtificialIntelligence>(marked).visible.insert(1000u + static_cast<unsigned>(round));
        if (round == 3) {
            // An entity gone from the world, and one that lost its name, which writes nothing.
            manager.destroyEntity(entities.back());
            entities.pop_back();
            manager.removeComponent(entities.front(), Kelvane::componentTypeId<Name>);
        }
        if (round == 5)
            names.set(42, "Called");
        if (round == 7) {
            // A type that cannot be written fails the save; the next one writes what the entities hold.
            names.set(42, "");
            EXPECT_THROW(kept(entities), std::out_of_range);
            names.set(42, blockSaveName(42));
            manager.getOrAdd<Name>(entities[1]).definitionId = "core_2_Renamed";
        }
        if (round == 9)
            std::reverse(entities.begin(), entities.end());
    }
}

TEST_F(EntityBlocks, SaveNamesFindTheFirstTypeInReadingOrder)
{
    // Types 2 and 3 are compared in the order 3, 2; the types never read back find nothing.
    names.set(2, "Shared");
    names.set(3, "Shared");
    names.set(19, "Shored");
    names.set(20, "Sharer");
    names.set(minimapPixelType, "Pixel");
    const std::vector<std::pair<std::string, int>> cases = {
        {"Shared", 3}, {"Shored", 19}, {"Sharer", 20}, {"Pixel", 0},     {"Shar", 0},
        {"shared", 0}, {"", 0},        {blockSaveName(71), 71},          {blockSaveName(1), 1},
    };
    // A reader's guess of a line's type is taken only where the table would find that type.
    const auto guessesAgree = [&](const std::string& name, int type) {
        for (int guess = 0; guess <= kComponentTypeCount + 1; ++guess)
            EXPECT_EQ(names.findsType(guess, name), guess == type && type != 0) << name << " as " << guess;
    };
    for (const auto& [name, type] : cases) {
        EXPECT_EQ(names.typeOf(name), type) << name;
        guessesAgree(name, type);
    }
    names.set(3, "");
    EXPECT_EQ(names.typeOf("Shared"), 2);
    guessesAgree("Shared", 2);
}

} // namespace
