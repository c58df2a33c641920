// The three starting skills of the character being made and the gear each of them offers.

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/widgets/ToastList.h"
#include "components/Skills.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/CharacterBasicInfoScreen.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// Lets the player pick up to three starting skills and, for each one, which item of every gear
// group to take, then turns those picks into levels and items. The picks live in two members:
// chosenSkills holds the skill ids, and chosenGear holds the taken item names per skill. Drawing
// and input are one pass: drawSkillList and drawStartingGear lay out their rows, test the pointer
// and change the picks through clickSkill, deselectSkill and chooseGear as they go.
// applyStartingSkills and chosenStartingItems only read the picks, so they belong after the
// choosing is over.
constexpr Kelvane::Color skillsWhite(255, 255, 255, 255);
constexpr Kelvane::Color skillsIconShade(225, 225, 225, 255);
// Both the limit clickSkill enforces and the total shown in the list's title.
constexpr std::size_t skillsToChoose = 3;
// Added to the level in applyStartingSkills and to the figure shown in drawSkillRow, so the row
// previews what the character gets.
constexpr int skillsExtraLevels = 5;
constexpr int skillsExtraPotential = 10;
constexpr int skillsTitleMessage = 446;
constexpr int skillsFullMessage = 740;
constexpr int skillsGearTitleMessage = 447;
constexpr int skillsPanelImage = 143;
constexpr int skillsBorderImage = 152;
constexpr int skillsHoverImage = 153;
constexpr int skillsSelectedImage = 154;
constexpr int skillsLevelBoxImage = 148;
constexpr int skillsLevelBoxHoverImage = 149;
constexpr int skillsSlotImage = 5;
constexpr int skillsFrameImage = 23;
constexpr int skillsButtonsSheet = 30;
constexpr int skillsClickSound = 33;
constexpr int skillsRightButton = 3;

constexpr int skillsSmallestFont = 4;

// A stored volume outside 0 to 128 is pulled into that range first, so a setting of 200 plays at
// 128.
void playSkillsClick()
{
    AssetRegistry::instance().playSoundAtVolume(
        skillsClickSound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

} // namespace

// Works as a toggle: a chosen skill is dropped, an unchosen one is added unless three are already
// held. The test for removal comes before the limit, otherwise a full selection could not be
// undone by clicking it.
void CharacterBasicInfoScreen::clickSkill(const std::string& skillId)
{
    if (chosenSkills.contains(skillId)) {
        deselectSkill(skillId);
        return;
    }
    if (chosenSkills.size() >= skillsToChoose) {
        // The name is escaped because it is inserted into a message, where markup characters in it
        // could otherwise be read as formatting.
        Kelvane::ToastList::instance().add(
            Kelvane::safeFormat(MessageDatabase::instance().getMessage(skillsFullMessage).text,
                                Kelvane::escapeMarkup(SkillDatabase::instance().getSkill(skillId).name)));
        return;
    }
    chosenSkills.insert(skillId);
    // The first item of each group is taken by default, so a new skill has gear before the player
    // touches the gear panel. Empty groups have no front element and must be skipped.
    for (const auto& group : SkillDatabase::instance().getSkill(skillId).startingGear)
        if (!group.empty())
            chosenGear[skillId].insert(group.front().first);
    // Leaves an empty set for a skill without gear; an entry that already exists is kept as it is.
    chosenGear.try_emplace(skillId);
}

// Removes the skill together with its gear from all groups, whichever alternative was taken. The
// id is read again after the erase, so it must not be a reference to the element stored in
// chosenSkills; the callers here pass the skill database's key.
void CharacterBasicInfoScreen::deselectSkill(const std::string& skillId)
{
    chosenSkills.erase(skillId);
    // The skill's set stays in chosenGear, emptied, and so adds nothing in chosenStartingItems.
    for (const auto& group : SkillDatabase::instance().getSkill(skillId).startingGear)
        for (const auto& [item, amount] : group)
            chosenGear[skillId].erase(item);
}

// Swaps between the first two items of a group; further items cannot be picked here. A group of
// one item accepts only second = false, and a group or item out of range changes nothing.
void CharacterBasicInfoScreen::chooseGear(const std::string& skillId, std::size_t group, bool second)
{
    const auto& groups = SkillDatabase::instance().getSkill(skillId).startingGear;
    if (group >= groups.size() || groups[group].size() <= (second ? 1u : 0u))
        return;
    const auto& items = groups[group];
    std::set<std::string>& chosen = chosenGear[skillId];
    // The other item is erased before the picked one is inserted, so one of the two is always left
    // taken, even if both entries name the same item.
    if (items.size() > 1)
        chosen.erase(items[second ? 0 : 1].first);
    chosen.insert(items[second ? 1 : 0].first);
}

// Expects an entity that already has a Skills component, and should run once per character: the
// bonuses are added with +=, so a second call would raise the potential again.
void CharacterBasicInfoScreen::applyStartingSkills(Kelvane::Manager& manager, int entity) const
{
    SkillDatabase& database = SkillDatabase::instance();
    {
        // The reference is kept inside this block so that it is not held across the later calls,
        // which receive the manager themselves.
        Skills& skills = manager.getComponent<Skills>(entity);
        // Starting levels are assigned before the bonus is added; the other way round, the
        // assignment would overwrite it. A chosen skill with a start level of 2 ends at 7.
        for (const auto& [id, skill] : database.skills())
            if (skill.startLevel > 0)
                skills.levels[id] = skill.startLevel;
        for (const std::string& id : chosenSkills) {
            skills.levels[id] += skillsExtraLevels;
            skills.maxLevels[id] += skillsExtraPotential;
        }
    }
    // Stat points and milestones are handled only once all the levels are stored, with one
    // milestone check after the last chosen skill.
    for (const std::string& id : chosenSkills)
        database.grantLevelStatPoints(manager, entity, id, {1, 2, 3, 4, 5});
    database.checkMilestones(manager, entity);
}

// Walks the skills' gear groups rather than the chosen names because the amounts are kept only
// there. Equal items from different skills are returned as separate entries, not summed.
std::vector<std::pair<std::string, int>> CharacterBasicInfoScreen::chosenStartingItems() const
{
    std::vector<std::pair<std::string, int>> items;
    for (const auto& [skillId, chosen] : chosenGear)
        for (const auto& group : SkillDatabase::instance().getSkill(skillId).startingGear)
            for (const auto& [item, amount] : group)
                if (chosen.contains(item))
                    items.emplace_back(item, amount);
    return items;
}

// Draws the rows first and then measures them, so a changed scroll range takes effect from the
// next draw. Disabled skills take no row and do not count towards the height.
void CharacterBasicInfoScreen::drawSkillList(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    drawPanelHeader(renderer, skillsTitleMessage, panels[1],
                    Kelvane::safeFormat(MessageDatabase::instance().getMessage(skillsTitleMessage).text,
                                        chosenSkills.size(), skillsToChoose));
    renderer.drawTexture(panels[1], assets.getUiImage(skillsPanelImage), 20.2f, skillsWhite);
    const Kelvane::Rect clip(panels[1].x(), panels[1].y() + 6.0f * s, panels[1].width,
                             std::floor(panels[1].height - 18.0f * s - titleDrop));
    int rows = 0;
    for (const auto& [id, skill] : SkillDatabase::instance().skills()) {
        if (skill.disabled)
            continue;
        drawSkillRow(renderer, id, rows, clip);
        ++rows;
    }
    const float line = static_cast<float>(renderer.getFontHeight());
    // How far the rows exceed the panel, never below zero. With scale 1, a font height of 10, a
    // panel 400 high and no title drop, 20 rows need 28 * 20 + 4 = 564 against 367, giving 197; 10
    // rows need 284 and give 0. The row step is written again in drawSkillRow, so the two must
    // change together.
    const float range = std::max(0.0f, std::floor(std::floor(line + 18.0f * s) * static_cast<float>(rows) + 4.0f * s) -
                                           std::floor(panels[1].height - 33.0f * s - titleDrop));
    if (range != skillScroll.range) {
        // Must be compared with the old range, before it is replaced. In a list that starts at the
        // top, offset equal to range is the top position, so a list resting there stays there when
        // its length changes.
        const bool atEnd = skillScroll.offset == skillScroll.range;
        skillScroll.range = range;
        skillScroll.offset = skillScroll.startsAtTop && atEnd ? range : 0.0f;
        if (range > 0.0f)
            skillScroll.updateHandle();
    }
}

// Draws one row and handles its clicks. The row height comes from font 1, which is set for the
// name and put back before the level box, whose figures use the caller's font.
void CharacterBasicInfoScreen::drawSkillRow(Kelvane::Renderer& renderer, const std::string& skillId, int row,
                                            const Kelvane::Rect& clip)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const Skill& skill = SkillDatabase::instance().getSkill(skillId);
    const int previous = renderer.currentFont;
    renderer.setCurrentFont(1);
    const float f = std::floor(static_cast<float>(renderer.getFontHeight()) + 16.0f * s);
    // Turns the offset into how far the rows are shifted up; zero shows the first row at the top
    // under either scroll direction.
    const float position = skillScroll.startsAtTop ? skillScroll.range - skillScroll.offset : skillScroll.offset;
    // Y grows upwards, so later rows have smaller values. With scale 1, a font height of 10, a
    // panel 400 high at 0 and no shift or drop, row 0 starts at 362 and row 1 at 334.
    const Kelvane::Rect rect(panels[1].x() + 7.0f * s,
                             std::floor(position + panels[1].y() + panels[1].height - 38.0f * s - titleDrop -
                                        (2.0f * s + f) * static_cast<float>(row)),
                             std::floor(panels[1].width - 14.0f * s), f);
    const glm::vec2 point = pointer();
    const bool visible = rect.y() + rect.height >= clip.y() && rect.y() <= clip.y() + clip.height;
    // Rows ignore the pointer while a picker layer is set, and when they are scrolled wholly out
    // of the clip.
    const bool hovered = pickerLayerType == 0 && rect.contains(point) && visible;
    const bool chosen = chosenSkills.contains(skillId);
    if (hovered) {
        drawTooltipBox(renderer, rect, skill.description);
        if (Kelvane::InputManager* input = inputManager()) {
            if (clicked()) {
                clickSkill(skillId);
                // The right button only removes, so on an unchosen skill it does nothing and makes
                // no sound.
                playSkillsClick();
            } else if (input->isKeyPressed(skillsRightButton) && chosen) {
                deselectSkill(skillId);
                playSkillsClick();
            }
        }
    }
    const float icon = std::floor(30.0f * s / 1.5f);
    if (skill.image >= 0)
        renderer.drawTile(Kelvane::Rect(rect.x() + 4.0f * s, rect.y() + (f - icon) / 2.0f, icon, icon),
                          assets.getSkillTileSheet(skillId), skill.image, 20.3f, s, skillsWhite, clip);
    // The name is indented by the icon's width even when the skill has no image, which keeps the
    // names aligned.
    Kelvane::TextLabel name(skill.name, assets.getColor(1), 0);
    renderer.drawTextAt(name,
                        {rect.x() + 8.0f * s + icon,
                         rect.y() + f - 4.0f * s - static_cast<float>(renderer.getFontHeight())},
                        clip, 20.3f);
    // Read again because the click above may have changed it; background, level and potential then
    // show the new state in the same draw.
    const bool nowChosen = chosenSkills.contains(skillId);
    const int background = nowChosen ? skillsSelectedImage : (hovered ? skillsHoverImage : skillsBorderImage);
    renderer.drawTexture(rect, assets.getUiImage(background), 20.2f, skillsWhite, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f),
                         s, clip);
    renderer.setCurrentFont(previous);
    const Kelvane::Rect box(rect.x() + rect.width - f, rect.y(), f, f);
    renderer.drawTexture(box, assets.getUiImage(hovered ? skillsLevelBoxHoverImage : skillsLevelBoxImage), 20.2f,
                         skillsWhite, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s, clip);
    // Both lines centred on the box's middle, the level 5s above it and the potential 5s below: their
    // boxes overlap, their digits do not.
    Kelvane::TextLabel level(std::to_string(skill.startLevel + (nowChosen ? skillsExtraLevels : 0)), assets.getColor(1),
                             1);
    // The difference between these two figures equals skillsExtraPotential but is written out, so
    // a change to that constant has to be made here as well.
    Kelvane::TextLabel potential(std::to_string(nowChosen ? 20 : 10), assets.getColor(1), 1);
    const float middle = box.y() + f / 2.0f - static_cast<float>(renderer.getFontHeight()) / 2.0f;
    renderer.drawTextAt(level, {box.x() + f / 2.0f, middle + 5.0f * s}, clip, 20.3f);
    renderer.drawTextAt(potential, {box.x() + f / 2.0f, middle - 5.0f * s}, clip, 20.3f);
}

// Tries the current font, then 3, then 4, and returns the first in which the text fits. If the
// current font measures 130 for a width of 100 and font 3 measures 95, the result is 3. When none
// fits the answer is 4, or the current font if 4 is not loaded. The renderer's font is restored
// before returning.
int CharacterBasicInfoScreen::fittingFont(Kelvane::Renderer& renderer, const std::string& text, float width) const
{
    const int previous = renderer.currentFont;
    int chosen = skillsSmallestFont;
    Kelvane::TextLabel label(text, skillsWhite, 0);
    // Measured as plain text because drawGearChoice draws the name that way.
    label.parseMarkup = false;
    for (int font : {previous, 3, skillsSmallestFont}) {
        if (renderer.fonts.count(font) == 0)
            continue;
        renderer.setCurrentFont(font);
        if (renderer.measureText(label).x <= width) {
            chosen = font;
            break;
        }
    }
    renderer.setCurrentFont(previous);
    return renderer.fonts.count(chosen) != 0 ? chosen : previous;
}

void CharacterBasicInfoScreen::drawStartingGear(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    drawPanelHeader(renderer, skillsGearTitleMessage, panels[2], std::string());
    // Button height: the icon side computed in drawGearChoice plus a margin of 4s above and below.
    // Scale 1 gives 32 + 8 = 40, scale 3 gives 64 + 24 = 88.
    const float c = std::floor(std::floor(std::ceil(s / 2.0f) * 32.0f) + 8.0f * s);
    const float o = std::floor(panels[2].width - 2.0f * std::floor(7.0f * s));
    const float left = std::floor(panels[2].x() + std::floor(7.0f * s));
    // At small scales the buttons are taller than the room under the title: the rows start lower still.
    const float drop = titleDrop + std::max(0.0f, c - 32.0f * s);
    const glm::vec2 point = pointer();
    int row = 0;
    for (const std::string& skillId : chosenSkills) {
        const auto& groups = SkillDatabase::instance().getSkill(skillId).startingGear;
        // The row number runs on across skills, so the groups of the next skill continue below
        // those of the previous one.
        for (std::size_t g = 0; g < groups.size(); ++g, ++row) {
            const float bottom = std::floor(panels[2].y() + panels[2].height - 42.0f * s - drop -
                                            static_cast<float>(row) * (2.0f * s + c));
            const std::size_t count = std::min<std::size_t>(groups[g].size(), 2);
            // Paired buttons overlap by 3s. With scale 1 and 200 of room each is 102 wide, and the
            // second starts 99 after the first.
            const float width = count > 1 ? std::floor(o / 2.0f + 2.0f * s) : o;
            for (std::size_t i = 0; i < count; ++i) {
                const float x = i == 0 ? left : left + width - 3.0f * s;
                const Kelvane::Rect button(x, bottom, width, c);
                const std::string& item = groups[g][i].first;
                const bool hovered = button.contains(point) && panels[2].contains(point);
                // Marked as the page marks the chosen sex, so that the item shown as taken is the one given.
                const int tile = chosenGear[skillId].contains(item) ? 2 : (hovered ? 1 : 0);
                renderer.drawTile(button, assets.getTileSheet(skillsButtonsSheet), tile, 20.2f, s, skillsWhite);
                drawGearChoice(renderer, skillId, g, i == 1, button);
                // Handled after this button is drawn, so its new mark appears on the next draw.
                // chooseGear leaves chosenSkills alone, which matters because the outer loop is
                // iterating over it.
                if (hovered && clicked()) {
                    chooseGear(skillId, g, i == 1);
                    playSkillsClick();
                }
            }
        }
    }
}

// Draws the icon, name and amount of one item, mirrored for the second button: icon at the right
// edge, text running left from it. The group and item are not checked here; drawStartingGear
// passes only those that exist.
void CharacterBasicInfoScreen::drawGearChoice(Kelvane::Renderer& renderer, const std::string& skillId,
                                              std::size_t group, bool second, const Kelvane::Rect& button)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const auto& [item, amount] = SkillDatabase::instance().getSkill(skillId).startingGear[group][second ? 1 : 0];
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(item);
    // Rounded up to a whole number so the icon is enlarged in whole steps: scales 1 and 2 give a
    // side of 32, scale 3 gives 64.
    const float unit = std::ceil(s / 2.0f);
    const float side = std::floor(unit * 32.0f);
    const float x = second ? button.x() + button.width - 4.0f * s - side : button.x() + 4.0f * s;
    const Kelvane::Rect icon(x, button.y() + 4.0f * s, side, side);
    const bool overIcon = icon.contains(pointer());
    renderer.drawTexture(icon, assets.getUiImage(skillsSlotImage), 20.4f, overIcon ? skillsWhite : skillsIconShade);
    const Kelvane::Rect frame(icon.x() - 2.0f * unit, icon.y() - 2.0f * unit, side + 4.0f * unit, side + 4.0f * unit);
    renderer.drawTexture(frame, assets.getUiImage(skillsFrameImage), 20.5f, skillsWhite,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), unit);
    drawItemImage(definition, renderer, icon, 20.6f, skillsWhite);
    // Reading a key with a default throws on JSON that is not an object, so such a definition gets
    // an empty name instead.
    const std::string name = definition.is_object() ? definition.value("name", std::string()) : std::string();
    Kelvane::TextLabel label(name, assets.getColor(1), second ? 2 : 0);
    label.parseMarkup = false;
    // A long name takes a smaller font before it would wrap out of its button.
    const float room = std::max(0.0f, button.width - frame.width - 6.0f * s);
    const int previous = renderer.currentFont;
    renderer.setCurrentFont(fittingFont(renderer, name, room));
    label.wrapWidth = static_cast<int>(room);
    // Uses the height of the font just set, so it has to come after the fitting to centre the line
    // on the icon.
    const float textY = icon.y() + side / 2.0f - static_cast<float>(renderer.getFontHeight()) / 2.0f;
    renderer.drawText(label, {second ? frame.x() - 2.0f * s : frame.x() + frame.width + 2.0f * s, textY}, 20.5f);
    renderer.setCurrentFont(previous);
    // A single item shows no number. Colour 6 is looked up with find so that a missing entry falls
    // back to light grey.
    if (amount > 1) {
        const auto configured = assets.colors.find(6);
        Kelvane::TextLabel count(std::to_string(amount),
                                 configured != assets.colors.end() ? configured->second : Kelvane::Color(200, 200, 200, 255),
                                 2);
        renderer.drawText(count, {icon.x() + side - 10.0f * s + 10.0f * s, icon.y() + 2.0f * s}, 20.7f);
    }
}
