/*
 * Tests the panels that edit one number or one text under a key path. Stored values are loaded and
 * compared with the text shown, and texts are saved both bare and as an object's member. Awkward
 * input is then entered through the boxes, saved, and passed to the same readers that load
 * definitions. The last test compares the number boxes' limits with the ranges of int32_t and
 * float.
 */
#include "editors/EditorTestSupport.h"

#include <algorithm>
#include <limits>

#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"
#include "editors/inputs/SingleValueInputs.h"

namespace {

class SingleValues : public EditorTest
{
  protected:
    // Replaces what the box holds by `text` the way a user would: typed, or pasted when long.
    void enter(BaseEntityInput& panel, Kelvane::InputBox& box, const std::string& text)
    {
        clickOn(panel, box);
        press(SDLK_DELETE);
        runFrame(panel);
        // Long texts are pasted in one go, with the keys released before Return so that it arrives
        // on its own.
        if (text.size() > 1000) {
            pasteText(text);
            runFrame(panel);
            releaseAll();
            press(SDLK_RETURN);
            runFrame(panel);
        } else {
            typeInto(panel, text);
        }
    }
};

TEST_F(SingleValues, TheEditorsNumberPanelsLoadAndSaveTheirKeyPaths)
{
    struct Case
    {
        const char* key;
        bool integer;
        const char* stored;
        const char* shown;
    };
    // A dot in the key leads into a nested object. Whole number boxes drop a fraction, so 2.9
    // shows as 2, and take true as 1; decimal boxes show two places, so 0.256 becomes 0.26.
    const Case table[] = {
        {"fuel.time", true, R"({"fuel": {"time": 30}})", "30"},
        {"fuel.time", true, R"({"fuel": {"time": 2.9}})", "2"},
        {"height", true, R"({"height": true})", "1"},
        {"resting_place", true, R"({"resting_place": -3})", "-3"},
        {"value", true, R"({"value": 120})", "120"},
        {"moveable.speed", false, R"({"moveable": {"speed": 1}})", "1.00"},
        {"moveable.speed", false, R"({"moveable": {"speed": 1.0}})", "1.00"},
        {"resurrector.health_restore", false, R"({"resurrector": {"health_restore": 0.256}})", "0.26"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.stored);
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        if (row.integer) {
            SingleIntegerValueInput panel(0, row.key);
            panel.loadDefinition(stored);
            EXPECT_EQ(panel.box.text, row.shown);
        } else {
            SingleFloatValueInput panel(0, row.key);
            panel.loadDefinition(stored);
            EXPECT_EQ(panel.box.text, row.shown);
        }
    }
}

TEST_F(SingleValues, AStringRowSavesABareTextOrAMember)
{
    SingleStringValueInput bare;
    SingleStringValueInput named("name", "Name");
    bare.loadJson(nlohmann::json("Slash"));
    named.loadJson(nlohmann::json::parse(R"({"name": "Bite"})"));
    // Without a key the row replaces the whole value, so null will do as a start. The named row
    // writes a member and is given an object.
    nlohmann::json place;
    bare.saveJson(place);
    EXPECT_EQ(place, nlohmann::json("Slash"));
    nlohmann::json object = nlohmann::json::object();
    named.saveJson(object);
    EXPECT_TRUE(sameJson(object, R"({"name": "Bite"})"));
}

TEST_F(SingleValues, HostileInputLeavesValuesTheReadersTake)
{
    // The text of control characters needs its length of 3 spelled out, because its leading zero
    // byte would otherwise end it at once.
    const std::string hostile[] = {"99999999999",
                                   "-",
                                   "1e9",
                                   "nan",
                                   "0x1F",
                                   std::string(100000, '7'),
                                   std::string("\0\x1b\n", 3),
                                   "[link=webLink@http://x]a[/link]",
                                   "../../etc",
                                   "99999999999999999999,0,0"};
    for (const std::string& text : hostile) {
        // Cut to 40 characters so that a failure does not print the 100000 digits.
        SCOPED_TRACE(text.substr(0, 40));
        SingleIntegerValueInput whole(71, "value");
        enter(whole, whole.box, text);
        // Nine characters at most keep a typed number within 32 bits: 999999999 is below
        // 2147483647.
        EXPECT_LE(whole.box.text.size(), 9u);
        nlohmann::json saved = nlohmann::json::object();
        whole.saveOnto(saved);
        EXPECT_NO_THROW(readInt(saved, "value"));

        SingleFloatValueInput decimal(41, "moveable.speed");
        enter(decimal, decimal.box, text);
        nlohmann::json savedSpeed = nlohmann::json::object();
        decimal.saveOnto(savedSpeed);
        const float speed = readFloat(savedSpeed["moveable"], "speed");
        // A text such as "nan" must not reach the file as a number that is not finite.
        EXPECT_TRUE(std::isfinite(speed));

        SingleStringValueInput line("attack", "Attack");
        enter(line, line.textBox, text);
        nlohmann::json savedText = nlohmann::json::object();
        line.saveOnto(savedText);
        const std::string written = readText(savedText, "attack");
        EXPECT_LE(written.size(), static_cast<std::size_t>(lineLengthLimit));
        // The cast matters where char is signed: bytes of 0x80 and above would be negative there
        // and count as control characters.
        EXPECT_TRUE(std::none_of(written.begin(), written.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
        // True only for texts that begin with "[link"; markup is neither stripped nor escaped.
        if (text.rfind("[link", 0) == 0) {
            EXPECT_EQ(written, text) << "texts are stored as typed";
        }
    }
}

TEST_F(SingleValues, BoxesTakeTheRangesTheDefinitionReadersAccept)
{
    struct Case
    {
        const char* key;
        bool integer;
    };
    const Case table[] = {{"fuel.time", true},       {"height", true},
                          {"resting_place", true},   {"value", true},
                          {"moveable.speed", false}, {"resurrector.health_restore", false}};
    for (const Case& row : table) {
        SCOPED_TRACE(row.key);
        if (row.integer) {
            SingleIntegerValueInput panel(0, row.key);
            // The box's range is wider than nine typed characters can reach.
            EXPECT_EQ(panel.box.minimum, std::numeric_limits<int32_t>::min());
            EXPECT_EQ(panel.box.maximum, std::numeric_limits<int32_t>::max());
        } else {
            SingleFloatValueInput panel(0, row.key);
            // The lowest float is -max(); min() is the smallest positive normal value and would
            // shut out zero and all negatives.
            EXPECT_EQ(panel.box.minimum, -std::numeric_limits<float>::max());
            EXPECT_EQ(panel.box.maximum, std::numeric_limits<float>::max());
        }
    }
}

} // namespace
