/*
 * Puts the weapon, armor and durability panels of the editors through loading, saving, clicking
 * and typing, and compares the JSON that comes out. Two outputs are told apart: roundTrip must
 * give an untouched document back as stored, while saveJson into an empty object shows the panel's
 * own form of it. Most checks are table rows that pair a stored document with that form. The
 * remaining ones ask a panel which choices it still lacks and which keys a document left out.
 */
#include "editors/EditorTestSupport.h"

#include "data/json/JsonRead.h"
#include "editors/inputs/WeaponInputs.h"

namespace {

class WeaponPanels : public EditorTest
{
  protected:
    // Replaces the text of a box. The delete key gets a frame of its own before the new text is
    // typed.
    void retype(BaseEntityInput& panel, Kelvane::InputBox& box, const std::string& text)
    {
        clickOn(panel, box);
        press(SDLK_DELETE);
        runFrame(panel);
        typeInto(panel, text);
    }
};

// A weapon as the game reads it; cases change one member.
nlohmann::json weaponWith(const char* members)
{
    nlohmann::json weapon = nlohmann::json::parse(R"({"type": 1, "hands": 1, "range": 1, "attack_speed": 1.0,
        "hit_bonus": 0, "parry_bonus": 0, "damage": [{"dmg_min": 1, "dmg_max": 2, "dmg_type": "physical"}]})");
    // The merge is shallow: a member given here replaces the whole old one, so {"hands": 3} leaves
    // the other six alone, but a damage row has to spell out its full array.
    weapon.update(nlohmann::json::parse(members));
    return {{"weapon", weapon}};
}

TEST_F(WeaponPanels, WeaponFormKeepsWhatTheGameReadsAndNormalisesTheRest)
{
    struct Case
    {
        const char* name;
        const char* stored;
        // The members of "weapon" the panel's own form has differently.
        const char* form;
    };
    // An empty form stands for the plain weapon above. So the "none" damage row expects its type
    // to become "physical", and the fragile row expects no such key.
    const Case table[] = {
        {"three hands are two", R"({"hands": 3})", R"({"hands": 2})"},
        {"no hands are one", R"({"hands": 0})", R"({"hands": 1})"},
        {"a fragile false is left out", R"({"fragile": false})", R"({})"},
        {"a speed past its box's limit is kept", R"({"attack_speed": 2.5})", R"({"attack_speed": 2.5})"},
        {"the animation by its id", R"({"attack_animation": "slash"})", R"({"attack_animation": "slash"})"},
        {"an animation no mod has", R"({"attack_animation": "elsewhere"})", R"({"attack_animation": "elsewhere"})"},
        {"a weapon type no mod names", R"({"type": 40})", R"({"type": 40})"},
        {"a damage type no game names", R"({"damage": [{"dmg_min": 1, "dmg_max": 2, "dmg_type": "sonic"}]})",
         R"({"damage": [{"dmg_min": 1, "dmg_max": 2, "dmg_type": "sonic"}]})"},
        {"a damage type of none", R"({"damage": [{"dmg_min": 1, "dmg_max": 2, "dmg_type": "none"}]})", R"({})"},
        {"no damage", R"({"damage": []})", R"({"damage": null})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        WeaponInput weapon(options);
        const nlohmann::json stored = weaponWith(row.stored);
        EXPECT_EQ(roundTrip(weapon, stored), stored) << "untouched, the stored value stays";
        // Saved into an empty object, the form has no stored values to fall back on and shows what
        // the load left in the panel.
        nlohmann::json form = nlohmann::json::object();
        weapon.saveJson(form);
        nlohmann::json expected = weaponWith(row.form);
        EXPECT_EQ(form, expected);
    }
}

TEST_F(WeaponPanels, WeaponNamesWhatTheGameCannotUseBeforeASave)
{
    WeaponInput weapon(options);
    weapon.resetPanel();
    EXPECT_TRUE(weapon.missingChoices().empty()) << "a new weapon starts unarmed";
    // No option is selected under -1, so the type counts as not chosen and is named by its label.
    weapon.typeBox.selectById(-1);
    EXPECT_EQ(weapon.missingChoices(), std::vector<std::string>{"Type"});

    weapon.resetPanel();
    drawPanel(weapon);
    clickAt(weapon, weapon.damage.addButtonRect.center());
    ASSERT_EQ(weapon.damage.rows.size(), 1u);
    drawPanel(weapon);
    nlohmann::json added = nlohmann::json::object();
    weapon.saveJson(added);
    EXPECT_TRUE(sameJson(added["weapon"]["damage"], R"([{"dmg_min": 0, "dmg_max": 0, "dmg_type": "none"}])"));
    EXPECT_EQ(weapon.damage.rows[0].typeBox.options.size(), options.damageTypes.size())
        << "a row the add button makes offers the damage types";

    // A minimum of 999999999 over a maximum of -1 is named; equal bounds are accepted. The row's
    // type stays "none" throughout and is not what gets named.
    retype(weapon, weapon.damage.rows[0].minimumBox, "999999999");
    retype(weapon, weapon.damage.rows[0].maximumBox, "-1");
    EXPECT_EQ(weapon.missingChoices(), std::vector<std::string>{"Damage"});
    retype(weapon, weapon.damage.rows[0].maximumBox, "999999999");
    EXPECT_TRUE(weapon.missingChoices().empty());
}

TEST_F(WeaponPanels, ArmorAndDurabilityRoundTrip)
{
    struct Case
    {
        const char* name;
        BaseEntityInput* panel;
        const char* stored;
        const char* form;
    };
    ArmorInput armor;
    DurabilityInput durability;
    // Both durability rows share one panel, so the second load has to replace all that the first
    // one left.
    const Case table[] = {
        {"nature is poison", &armor,
         R"({"armor": {"acid": 1, "death": 2, "electricity": 3, "fire": 4, "frost": 5, "holy": 6, "parry": 7,
                       "physical": 8, "poison": 9}})",
         R"({"armor": {"acid": 1, "death": 2, "electricity": 3, "fire": 4, "frost": 5, "holy": 6, "parry": 7,
                       "physical": 8, "poison": 9}})"},
        {"a bare durability", &durability, R"({"durability": 50})",
         R"({"durability": {"durability": 50, "damage_per_lost_durability": 0, "unchangeable_max_durability": false}})"},
        {"a loss rate past 100 is kept", &durability,
         R"({"durability": {"durability": 5, "damage_per_lost_durability": 150, "unchangeable_max_durability": true}})",
         R"({"durability": {"durability": 5, "damage_per_lost_durability": 150, "unchangeable_max_durability": true}})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        EXPECT_EQ(roundTrip(*row.panel, stored), stored);
        nlohmann::json form = nlohmann::json::object();
        row.panel->saveJson(form);
        EXPECT_TRUE(sameJson(form, row.form));
    }
    // The armor panel still holds its row after the loop. The nine values differ, so a 9 in the
    // ninth box can only come from the "poison" key.
    EXPECT_EQ(armor.boxes[8].getValue(), 9) << "the box labelled Nature";
}

TEST_F(WeaponPanels, MissingKeysAreNotedAndReadAsTheirResetValues)
{
    WeaponInput weapon(options);
    weapon.resetPanel();
    weapon.loadDefinition(nlohmann::json::parse(R"({"weapon": {"type": 1, "range": 2, "attack_speed": 0.5}})"));
    // The weapon also lacks "fragile" and "attack_animation", but these are optional and not
    // listed.
    EXPECT_EQ(weapon.missingKeys(),
              (std::vector<std::string>{"weapon.hit_bonus", "weapon.parry_bonus", "weapon.hands", "weapon.damage"}));
    EXPECT_EQ(weapon.rangeBox.text, "2");
    EXPECT_EQ(weapon.hitBonusBox.text, "0");
    // A key of the wrong type is an error, unlike an absent key, which is noted and replaced by
    // the reset value.
    EXPECT_THROW(weapon.loadDefinition(nlohmann::json::parse(R"({"weapon": {"type": "sword"}})")), DataReadError);
}

} // namespace
