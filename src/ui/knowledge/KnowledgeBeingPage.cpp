// A being's page: portrait, life, occupation, workplace and place (a link to the world map), the
// sub-tab buttons and the being's history.

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Crafter.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Skills.h"
#include "core/WorldClock.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/knowledge/KnowledgeScreen.h"
#include "ui/frontend/PageLayout.h"

namespace {

constexpr int kBeingPageFrameSheet = 30;
// Component types as keys of the component names. They are the same ids the grids use for their
// headings, so a button and the sub-page it opens carry the same word.
constexpr int kBeingRelationsComponent = 54;
constexpr int kBeingSkillsComponent = 61;
constexpr int kBeingCrafterComponent = 15;
// The companies panel's word for a company: the settlement tab's title would name it a settlement.
constexpr int kBeingCompanyLabel = 648;

std::string beingPageMessage(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

std::string beingComponentName(int type)
{
    const auto& names = MessageDatabase::instance().componentTypeNames;
    const auto found = names.find(type);
    // A type without a name reads as message 100, so the button is not left blank.
    return found == names.end() ? beingPageMessage(100) : found->second;
}

// For tables from ids to texts, such as genders and biomes; a missing id gives message 100 and
// adds nothing to the table.
std::string lookupOrUnknown(const std::map<int, std::string>& table, int id)
{
    const auto found = table.find(id);
    return found == table.end() ? beingPageMessage(100) : found->second;
}

} // namespace

// Takes no lock itself: it reads the regions and the faction registry under the locks
// beingDescription holds. An empty result means there is no place to show.
std::string KnowledgeScreen::locationLine(int regionIndex) const
{
    const WorldRegions& world = RegionMap::instance().worldRegions;
    // The size is tested as well because it divides the index below.
    if (!world.containsRegion(regionIndex) || world.size <= 0)
        return std::string();
    const WorldRegion& region = world.getRegion(regionIndex);
    const LocationDatabase& locations = LocationDatabase::instance();
    std::string place;
    // The most telling name wins: the settlement with its kind, then a special location, and the
    // biome when there is neither.
    if (region.settlementId > 0) {
        const Faction& settlement = std::as_const(FactionRegistry::instance()).getSettlement(region.settlementId);
        place = settlement.name + " " + locations.findSettlement(settlement.race, settlement.level).name;
    } else if (!region.specialLocation.empty()) {
        place = locations.getSpecialLocation(region.specialLocation).name;
    } else {
        place = lookupOrUnknown(MessageDatabase::instance().biomes, region.biome);
    }
    // Regions are numbered row by row: in a world of size 100, index 1234 is x 34, y 12, and the
    // line ends in a link to worldMap@34,12.
    const int x = regionIndex % world.size;
    const int y = regionIndex / world.size;
    // The place's name is escaped, so the coordinates are the line's only link.
    return fmt::format("{}: {} [link=worldMap@{},{}]({}, {})[/link]", Kelvane::escapeMarkup(beingPageMessage(475)),
                       Kelvane::escapeMarkup(place), x, y, x, y);
}

// Needs a being with both Persona and Name, which drawBeingPage checks before calling. The result
// is mark-up, so the names and places put into it are escaped.
std::string KnowledgeScreen::beingDescription(unsigned being) const
{
    const int entity = static_cast<int>(being);
    const Persona& persona = manager->getComponent<Persona>(entity);
    const MessageDatabase& messages = MessageDatabase::instance();
    std::string race;
    // A being without Humanoid keeps an empty race and gender 0, which is looked up like any other
    // id.
    int gender = 0;
    if (manager->has<Humanoid>(entity)) {
        const Humanoid& humanoid = manager->getComponent<Humanoid>(entity);
        race = CharacterDatabase::instance().getRaceById(humanoid.race).name;
        gender = humanoid.gender;
    }
    const std::string genderText = lookupOrUnknown(messages.genders, gender);
    const WorldClock& clock = WorldClock::instance();
    // For the dead, value2 and value3 serve as the last year and day; the living are counted to
    // the current date.
    const int endYear = persona.dead ? persona.value2 : clock.year;
    const int endDay = persona.dead ? persona.value3 : clock.day;
    // One year less while the birthday is still ahead. Born on day 200 of 980, a being is 39 on
    // day 150 of 1020 and 40 from day 200.
    const int age = endYear - persona.birthYear - (endDay < persona.birthDay ? 1 : 0);
    const std::string name = Kelvane::escapeMarkup(manager->getComponent<Name>(entity).getFullName());
    // The arguments are matched to the message's braces by position, so their order and the
    // messages 143 and 336 must change together. The dead get two more, the last day and year,
    // before the age.
    std::string text = persona.dead
                           ? Kelvane::safeFormat(beingPageMessage(143), name, genderText, race, persona.birthDay,
                                                 persona.birthYear, persona.value3, persona.value2, age)
                           : Kelvane::safeFormat(beingPageMessage(336), name, genderText, race, persona.birthDay,
                                                 persona.birthYear, age);
    text += "\n";
    // The player's own occupation comes from a message, not from the Persona.
    const std::string occupation = entity == playerEntityId ? beingPageMessage(602) : persona.occupation;
    text += fmt::format("\n{}: {}", beingPageMessage(468), Kelvane::escapeMarkup(occupation));
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // All four are taken together and held to the end of the function, as locationLine below reads
    // regions and settlements under them. A call added after this point should not lock any of
    // them again.
    WorldLockSet locks{{companies.lock, LockMode::Shared},
                       {factions.lock, LockMode::Shared},
                       {regionListLock(), LockMode::Shared},
                       {buildings.lock, LockMode::Shared}};
    if (manager->has<Member>(entity)) {
        const Member& member = manager->getComponent<Member>(entity);
        // A company takes precedence over a workplace, so one line at most is added; a member with
        // neither gets none.
        if (member.company != 0) {
            text += fmt::format("\n{}: {}", beingPageMessage(kBeingCompanyLabel),
                                Kelvane::escapeMarkup(std::as_const(companies).getCompany(member.company).name));
        } else if (member.workplace != Member::noneId) {
            // A workplace id no longer in the registry still gives a line, with the unknown text
            // as the building's name.
            const auto found = buildings.buildings.find(member.workplace);
            const std::string building = found == buildings.buildings.end() ? beingPageMessage(100) : found->second.name;
            text += fmt::format("\n{}: {}", beingPageMessage(508), Kelvane::escapeMarkup(building));
        }
    }
    // The dead have no place line. A negative region or an empty answer adds nothing, not even a
    // line break.
    if (!persona.dead && manager->has<Position2D>(entity)) {
        const int region = manager->getComponent<Position2D>(entity).region;
        const std::string line = region >= 0 ? locationLine(region) : std::string();
        if (!line.empty())
            text += "\n" + line;
    }
    return text;
}

// Draws the page from the top down, each part placed from the one above: portrait, description,
// buttons, then the chosen grid and the history side by side. The buttons are handled before the
// grid is chosen, so a click shows its sub-page in the same frame.
void KnowledgeScreen::drawBeingPage(Kelvane::Renderer& renderer)
{
    const int entity = static_cast<int>(selectedBeing);
    // The Name and Persona tests guard beingDescription, which reads both components without
    // asking.
    if (page != KnowledgePage::Beings || entity == 0 || !manager->has<Name>(entity) || !manager->has<Persona>(entity))
        return;
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    const float ps = std::floor(52.0f * s);
    const Kelvane::Rect portrait(std::floor(rightPanel.x() + 10.0f * s),
                                 std::floor(rightPanel.y() + rightPanel.height - ps - 18.0f * s - panelTitleDrop(renderer, s)),
                                 ps, ps);
    if (manager->has<Glyph>(entity))
        drawGlyphLayers(renderer, manager->getComponent<Glyph>(entity), portrait, 21.0f, Kelvane::WHITE);
    renderer.drawTile(Kelvane::Rect(std::floor(portrait.x() - 2.0f * s), std::floor(portrait.y() - 2.0f * s),
                                    std::floor(ps + 4.0f * s), std::floor(ps + 4.0f * s)),
                      assets.getTileSheet(kBeingPageFrameSheet), 0, 20.2f, s, Kelvane::WHITE);
    Kelvane::TextLabel description(beingDescription(selectedBeing), assets.getColor(1), 0);
    description.wrapWidth = static_cast<int>(rightPanel.width - ps - 40.0f * s);
    // The position of the first line: one font height and a small margin below the portrait's top.
    const glm::vec2 textAt(std::floor(portrait.x() + portrait.width + 8.0f * s),
                           std::floor(portrait.y() + portrait.height - 2.0f * s - fh));
    const glm::vec2 pointer = manager->inputManager ? interfacePointer(*manager->inputManager) : glm::vec2(-1.0f);
    renderer.drawText(description, textAt, 22.1f, 0.0f, 0.0f, pointer);
    // The links found are those of the text just drawn with the current font, so they are copied
    // here, before other text is drawn.
    const std::vector<Kelvane::TextLink>& drawn = renderer.getCurrentFont().links;
    links.insert(links.end(), drawn.begin(), drawn.end());

    // The buttons stand at the portrait's foot unless the description reaches lower (a small scale, a
    // big font, a wrapped life line): then under its last line, and the sub-page and history with them.
    const float textBottom = textAt.y + fh - renderer.measureText(description).y;
    // Must equal the height drawSubTabButton gives its buttons, or the drop below is
    // miscalculated.
    const float buttonHeight = fh + 4.0f;
    // At scale 2 with font height 20 and the portrait's foot at 300, the text starts at 380. Eight
    // lines end at 240, so the drop is 300 - 212 = 88 and the buttons' top is 4 below the text.
    // Three lines end at 340, which gives a negative number and so no drop.
    const float drop = std::max(0.0f, std::floor(portrait.y()) - std::floor(textBottom - 2.0f * s - buttonHeight));
    const glm::vec2 buttons(std::floor(portrait.x() + portrait.width + 3.0f * s), std::floor(portrait.y()) - drop);
    // Raised only for buttons that are drawn, so a being without Skills has Recipes next to
    // Relations with no gap.
    int slot = 0;
    drawSubTabButton(renderer, static_cast<int>(KnowledgeSubTab::Relations), beingComponentName(kBeingRelationsComponent),
                     slot++, buttons);
    if (manager->has<Skills>(entity))
        drawSubTabButton(renderer, static_cast<int>(KnowledgeSubTab::Skills), beingComponentName(kBeingSkillsComponent),
                         slot++, buttons);
    if (manager->has<Crafter>(entity))
        drawSubTabButton(renderer, static_cast<int>(KnowledgeSubTab::Recipes), beingComponentName(kBeingCrafterComponent),
                         slot++, buttons);
    // The upper edge of the grid and the history, lowered by the same drop as the buttons.
    const glm::vec2 origin(std::floor(textAt.x), std::floor(textAt.y - ps) - drop);
    // The sub-tab may still be one chosen for another being and have no button here; the grid
    // functions test for their component themselves and then show an empty frame.
    if (subTab == static_cast<int>(KnowledgeSubTab::Relations))
        drawRelations(renderer, origin);
    else if (subTab == static_cast<int>(KnowledgeSubTab::Skills))
        drawSkills(renderer, origin);
    else if (subTab == static_cast<int>(KnowledgeSubTab::Recipes))
        drawRecipes(renderer, origin);
    // Three quarters of the panel for the history, against the quarter of gridArea. With the
    // margins used there and here, 5 units stay free between the two.
    const float width = std::floor(0.75f * (rightPanel.width - 20.0f * s));
    const float bottom = std::floor(rightPanel.y() + 10.0f * s);
    const Kelvane::Rect area(std::floor(rightPanel.x() + rightPanel.width - 8.0f * s - width), bottom, width,
                             std::floor(origin.y - bottom));
    drawHistoryList(renderer, area, historyScroll);
}

// Draws one button, and on a click makes its tab the current one by setting subTab, which
// drawBeingPage reads after the buttons.
void KnowledgeScreen::drawSubTabButton(Kelvane::Renderer& renderer, int tab, const std::string& text, int slot,
                                       glm::vec2 origin)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const int fh = renderer.getFontHeight();
    const float bw = std::floor(55.0f * s);
    const float n = static_cast<float>(slot);
    // Buttons stand three units apart, with the same space before the first. At scale 2 they are
    // 110 wide, so slot 0 begins 6 and slot 1 122 to the right of origin.x.
    const Kelvane::Rect button(std::floor((n + 1.0f) * 3.0f * s + origin.x + n * bw), origin.y, bw,
                               static_cast<float>(fh + 4));
    Kelvane::TextLabel label(text, assets.getColor(1), 1);
    label.parseMarkup = false;
    renderer.drawText(label, {std::floor(button.x() + bw / 2.0f), std::floor(button.y() + button.height / 2.0f - static_cast<float>(fh / 2))},
                      23.3f);
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    // The sub-page shown is the lit button, as a hovered one lights; the sheet's pressed tile is dark.
    int tile = 12;
    // The current tab's button is tested first and takes no click, so pressing it again makes no
    // sound.
    if (tab == subTab) {
        tile = 11;
    } else if (button.contains(pointer)) {
        tile = 11;
        if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            subTab = tab;
            clickSound();
        }
    }
    renderer.drawTile(button, assets.getTileSheet(kBeingPageFrameSheet), tile, 23.2f, s, Kelvane::WHITE);
}
