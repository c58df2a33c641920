/*
 * Draws the conversation overlay and, in the same pass, carries out what the player picks from its
 * rows. drawUI sets lineHeight and then goes from the panel to the portrait, the answer and the
 * rows, which lay themselves out from that height and the panel's rectangle. drawOptions puts a
 * confirming key into a RowFrame, lets the routine for the step's type place its service rows and
 * sets the offered options below them. Rows are placed, tested for a choice and then drawn,
 * sharing selectedOption and scroll. The y axis points up, so a lower row has a smaller y.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Skills.h"
#include "core/WorldClock.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/AgeRules.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/social/ConversationDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "Kelvane/log/Logger.h"
#include "ui/conversation/Conversing.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"

namespace {

// The background panel has the lowest depth and the close button the highest. The coin in
// drawPrice uses 20.7 directly and the note in drawHireOption 20.3, so a change to these values
// has to take those two along.
constexpr float kConversingPanelDepth = 20.0f;
constexpr float kConversingFrameDepth = 20.2f;
constexpr float kConversingTextDepth = 20.3f;
constexpr float kConversingPortraitDepth = 20.5f;
constexpr float kConversingCloseDepth = 23.6f;

// Scaled sizes are rounded down to whole units, so a margin of 5 at scale 1.5 becomes 7, not 7.5.
float conversingFloor(float value)
{
    return std::floor(value);
}

// A colour type missing from the table yields the caller's fallback instead of failing: option
// rows ask for 10 and fall back on colour 1.
Kelvane::Color conversingTableColor(int type, Kelvane::Color fallback)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const auto found = assets.colors.find(type);
    return found != assets.colors.end() ? found->second : fallback;
}

std::string conversingText(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

} // namespace

float Conversing::scale() const
{
    return GlobalSettings::instance().getUiScale();
}

void Conversing::drawUI(Kelvane::Renderer& renderer)
{
    const float s = scale();
    AssetRegistry& assets = AssetRegistry::instance();
    // Set ahead of the checks below, so the scroll has its style even on a pass that draws
    // nothing.
    scroll.setStyle(assets.getUiImage(155), assets.getUiImage(156), assets.getUiImage(157), s,
                    conversingFloor(2 * s), conversingFloor(3 * s));
    const int player = playerEntityId;
    // The order of the tests matters: the state is read only once the player is known to exist and
    // to have a Player component. A service row that changes the state, as the sailing row does,
    // ends the drawing here from the next pass on.
    if (player == 0 || !manager->has<Player>(player) || partner() == 0 ||
        manager->getComponent<Player>(player).state != PlayerState::Conversation)
        return;
    // Has to precede the drawing calls: the partner's lines, the answer, the rows and the scroll
    // range are all spaced by lineHeight, which starts out as 0.
    lineHeight = static_cast<float>(renderer.getFontHeight());
    const Kelvane::Rect panel = drawPanel(renderer);
    coverInterfaceArea(*manager, panel);
    drawPortrait(renderer, panel);
    drawAnswer(renderer, panel);
    drawCloseButton(renderer, {panel.x() + panel.width - 10.0f, panel.y() + panel.height - 10.0f},
                    kConversingCloseDepth);
}

// Centres a panel of 300 by 200 scaled units in the window and returns it as the base of the rest
// of the layout. At scale 1 in a window of 1280 by 720 its corner is at (490, 260).
Kelvane::Rect Conversing::drawPanel(Kelvane::Renderer& renderer)
{
    const float s = scale();
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    const float width = conversingFloor(300 * s);
    const float height = conversingFloor(200 * s);
    const Kelvane::Rect panel(conversingFloor((window.x - width) * 0.5f), conversingFloor((window.y - height) * 0.5f),
                              width, height);
    renderer.drawTexture(panel, AssetRegistry::instance().getUiImage(142), kConversingPanelDepth,
                         Kelvane::Color(255, 255, 255, 255));
    return panel;
}

void Conversing::drawPortrait(Kelvane::Renderer& renderer, const Kelvane::Rect& panel)
{
    const float s = scale();
    const int other = partner();
    const float side = conversingFloor(52 * s);
    // The portrait hangs from the panel's top edge, 12 scaled units below it, so its own y is this
    // top less its side.
    const float top = panel.y() + panel.height - conversingFloor(12 * s);
    const Kelvane::Rect portrait(panel.x() + conversingFloor(15 * s), top - side, side, side);
    if (manager->has<Glyph>(other))
        drawGlyphLayers(renderer, manager->getComponent<Glyph>(other), portrait, kConversingPortraitDepth,
                        Kelvane::Color(0, 0, 0, 0));
    const float margin = conversingFloor(2 * s);
    // The frame is wider than the portrait by the margin on all four sides: at scale 1 a portrait
    // of 52 gets a frame of 56. The details are laid out from the frame, not from the portrait.
    const Kelvane::Rect frame(portrait.x() - margin, portrait.y() - margin, side + 2 * margin, side + 2 * margin);
    renderer.drawTile(frame, AssetRegistry::instance().getTileSheet(30), 0, kConversingFrameDepth, s,
                      Kelvane::Color(255, 255, 255, 255));
    drawPartnerDetails(renderer, frame);
}

// Writes the partner's details to the right of the portrait, from the frame's top downwards. A
// detail whose component is absent takes no line, so the next one moves up; only the name line is
// written in any case, with an empty name if need be.
void Conversing::drawPartnerDetails(Kelvane::Renderer& renderer, const Kelvane::Rect& frame)
{
    const float s = scale();
    const int other = partner();
    const Kelvane::Color colour = AssetRegistry::instance().getColor(1);
    const float x = frame.x() + frame.width + conversingFloor(5 * s);
    float y = frame.y() + frame.height - conversingFloor(2 * s) - lineHeight;
    // Each call draws at the current y and then moves y down by a line and its gap. It changes y
    // by reference, so a caller that still needs the line's height must save it first.
    auto line = [&](const std::string& text) {
        Kelvane::TextLabel label(text, colour, 0);
        const Kelvane::Rect drawn = renderer.drawText(label, {x, y}, kConversingTextDepth);
        y -= conversingFloor(2 * s) + lineHeight;
        return drawn;
    };
    const std::string name = manager->has<Name>(other) ? manager->getComponent<Name>(other).getFullName() : "";
    line(Kelvane::safeFormat("{}: {}", conversingText(282), Kelvane::escapeMarkup(name)));
    if (manager->has<Humanoid>(other) && manager->getComponent<Humanoid>(other).gender != 0) {
        // Kept before line() moves y on, because the symbol has to be centred on the line just
        // written.
        const float lineY = y;
        Kelvane::TextLabel label(Kelvane::safeFormat("{}:", conversingText(428)), colour, 0);
        const float textWidth = renderer.measureText(label).x;
        line(label.text);
        // The symbol grows in whole steps of its 15 units: scales 1 and 2 both give 15, scale 3
        // gives 30.
        const float side = 15.0f * std::ceil(s / 2.0f);
        const Kelvane::Rect symbol(x + textWidth + conversingFloor(4 * s), lineY + (lineHeight - side) * 0.5f, side, side);
        renderer.drawTile(symbol, AssetRegistry::instance().getTileSheet(38),
                          manager->getComponent<Humanoid>(other).gender == 2 ? 1 : 0, kConversingTextDepth, s,
                          Kelvane::Color(255, 255, 255, 255));
    }
    if (manager->has<Persona>(other)) {
        const Persona& persona = manager->getComponent<Persona>(other);
        line(Kelvane::safeFormat("{}: {}", conversingText(444), ageInYears(persona, WorldDate{WorldClock::instance().year, WorldClock::instance().day})));
        line(Kelvane::safeFormat("{}: {}", conversingText(468), Kelvane::escapeMarkup(persona.occupation)));
    }
}

// True when the partner's family will not move: on a Migrate step, for a family other than the
// player's that owns at least one building. migrationOffered does not look at buildings, so such a
// family still gets the row leading here, and the refusal is told through the step's negative
// answer.
bool Conversing::migrationRefused()
{
    const int player = playerEntityId;
    const int other = partner();
    if (!current || current->type != static_cast<int>(ConversationType::Migrate) || !manager->has<Member>(other))
        return false;
    const int family = manager->getComponent<Member>(other).family;
    // A player without a Member component counts as family 0, so a partner whose family is 0 is
    // not taken for a refusal either.
    const int own = manager->has<Member>(player) ? manager->getComponent<Member>(player).family : 0;
    if (family == own)
        return false;
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    // Only a read lock is held, so the registry is read through its const interface.
    return !std::as_const(factions).getFamily(family).buildings.empty();
}

void Conversing::drawAnswer(Kelvane::Renderer& renderer, const Kelvane::Rect& panel)
{
    if (!current)
        return;
    const float s = scale();
    const Kelvane::Rect separator(panel.x() + conversingFloor(20 * s),
                                  panel.y() + panel.height - conversingFloor(22 * s) - conversingFloor(52 * s),
                                  panel.width - conversingFloor(40 * s), conversingFloor(2 * s));
    renderer.drawTexture(separator, AssetRegistry::instance().getUiImage(145), kConversingTextDepth,
                         Kelvane::Color(255, 255, 255, 255));
    // Worked out once and handed on to drawOptions, so the answer and the rows of one pass agree
    // on the refusal.
    const bool refused = migrationRefused();
    // Escaped before the placeholders are filled: the partner's values come in already escaped,
    // and escaping afterwards would do it to them twice.
    std::string text = substitutePlaceholders(
        Kelvane::escapeMarkup(refused ? current->answerNegative : current->answerPositive));
    Kelvane::TextLabel answer(text, AssetRegistry::instance().getColor(1), 0);
    if (!notice.text.empty()) {
        if (notice.pulseAmplitude != 0.0) {
            // The phase advances once per drawn pass and the alpha swings around alphaBase: a base
            // of 200 with an amplitude of 50 runs between 150 and 250. Base and amplitude together
            // must stay within 0 to 255, as the cast to one byte wraps beyond that.
            notice.pulsePhase += notice.pulseSpeed;
            notice.color.a = static_cast<std::uint8_t>(
                static_cast<int>(std::sin(notice.pulsePhase) * notice.pulseAmplitude + notice.alphaBase));
        }
        answer.appendColorLine(notice.text, notice.color);
    }
    answer.wrapWidth = static_cast<int>(panel.width - conversingFloor(40 * s));
    renderer.drawText(answer, {separator.x(), separator.y() - lineHeight - conversingFloor(5 * s)},
                      kConversingTextDepth);
    // The rows come after the answer, so a notice set by a row taken now is first seen on the next
    // pass.
    drawOptions(renderer, panel, refused);
}

// Places, tests and draws the rows. Row numbers start at 1 while selectedOption counts from 0, so
// row 3 is selected when selectedOption is 2. A service routine returns the next free number and
// the options carry on from it.
void Conversing::drawOptions(Kelvane::Renderer& renderer, const Kelvane::Rect& panel, bool refused)
{
    if (!current)
        return;
    const float s = scale();
    Kelvane::InputManager* keys = manager->inputManager;
    RowFrame frame;
    frame.renderer = &renderer;
    frame.panel = panel;
    // At most one of the two keys is consumed in a pass. It is consumed here, before it is known
    // whether the selected row can act on it.
    if (keys && keys->isKeyPressed(SDLK_RETURN)) {
        frame.confirm = true;
        keys->consumeKey(SDLK_RETURN);
    } else if (keys && keys->isKeyPressed(SDLK_SPACE)) {
        frame.confirm = true;
        keys->consumeKey(SDLK_SPACE);
    }
    optionsArea = Kelvane::Rect(panel.x() + conversingFloor(15 * s), panel.y() + conversingFloor(12 * s),
                                panel.width - conversingFloor(30 * s), conversingFloor(60 * s));
    frame.area = optionsArea;
    scrollRect = Kelvane::Rect(optionsArea.x() + optionsArea.width - conversingFloor(5 * s),
                               optionsArea.y() - conversingFloor(3 * s), conversingFloor(5 * s), conversingFloor(66 * s));
    scroll.setRect(scrollRect);
    scroll.setPosition({scrollRect.x(), scrollRect.y()});

    // A copy of the pointer, which keeps the step alive and allows the comparison below after a
    // service row has replaced current.
    const std::shared_ptr<Conversation> step = current;
    int row = 1;
    switch (static_cast<ConversationType>(step->type)) {
    case ConversationType::Directions: row = drawDirectionOptions(frame); break;
    case ConversationType::SpecialLocations: row = drawSpecialLocationOptions(frame); break;
    case ConversationType::Train: row = drawTrainingOptions(frame); break;
    case ConversationType::AskTrainers: row = drawTrainerOptions(frame); break;
    case ConversationType::HireToParty: row = drawHireOption(frame); break;
    case ConversationType::Sail: row = drawSailOption(frame); break;
    // A refusing family offers no villages, and the step's options then start at row 1.
    case ConversationType::Migrate: row = refused ? 1 : drawMigrationOptions(frame); break;
    default: break;
    }
    // A service row may have ended the conversation or moved it on.
    if (current == step) {
        // Copied because offeredOptions returns the member list, which can be rebuilt once
        // chooseOption changes the step, while option still refers to an element.
        const std::vector<std::shared_ptr<Conversation>> rows = offeredOptions();
        for (const std::shared_ptr<Conversation>& option : rows) {
            Kelvane::TextLabel label(Kelvane::escapeMarkup(option->text),
                                     conversingTableColor(10, AssetRegistry::instance().getColor(1)), 0);
            const PlacedRow placed = placeRow(frame, row, label);
            if (chooseRow(frame, placed, row, label, conversingTableColor(11, Kelvane::Color(66, 95, 56, 100)))) {
                // Reset before the step changes, so that the next step begins with its first row
                // selected.
                selectedOption = 0;
                chooseOption(option);
                break;
            }
            drawRow(frame, placed, label);
            ++row;
        }
    }
    const Kelvane::Rect grown(optionsArea.x() - conversingFloor(2 * s), optionsArea.y() - conversingFloor(2 * s),
                              optionsArea.width + conversingFloor(4 * s), optionsArea.height + conversingFloor(4 * s));
    renderer.drawTile(grown, AssetRegistry::instance().getTileSheet(30), 1, kConversingFrameDepth, s,
                      Kelvane::Color(255, 255, 255, 255));
    // What the rows need beyond the area's height. At scale 1 with a line height of 12 a row takes
    // 14: four rows need 60 and just fit, five need 74 and give a range of 14.
    const float content =
        conversingFloor(conversingFloor(lineHeight + 2 * s) * static_cast<float>(row - 1) + 4 * s) - optionsArea.height;
    if (content != scroll.range) {
        // The offset equals the range when the first row is in view. A list that stood there is
        // moved along with the new range, so it still shows its first row; otherwise the offset is
        // left as it was.
        const bool atFirst = scroll.offset >= scroll.range;
        scroll.range = std::max(0.0f, content);
        if (atFirst)
            scroll.offset = scroll.range;
    }
    if (scroll.range > 0.0f)
        scroll.draw(renderer, kConversingTextDepth, s, Kelvane::Color(255, 255, 255, 255), Kelvane::Rect());
}

// Works out a row's text box from its number and the scroll, without drawing it, so the caller can
// test the pointer and change the label's colour first. Without an input manager the row counts as
// not hovered.
Conversing::PlacedRow Conversing::placeRow(RowFrame& frame, int row, Kelvane::TextLabel& label)
{
    const float s = scale();
    label.wrapWidth = static_cast<int>(frame.panel.width - conversingFloor(40 * s));
    // The scroll offset runs the other way from the shift of the rows: at offset equal to range
    // nothing moves, and at offset 0 the rows move up by the whole range.
    const float effectiveOffset = scroll.range - scroll.offset;
    const float x = frame.area.x() + conversingFloor(5 * s);
    // The bottom of the label's first line. At scale 1, with a line height of 12 and an area 60
    // high, row 1 lies 44 above the area's lower edge and row 2 lies 30 above it.
    const float y = frame.area.y() + frame.area.height - (lineHeight + conversingFloor(2 * s)) * static_cast<float>(row) -
                    conversingFloor(2 * s) + effectiveOffset;
    const glm::vec2 size = frame.renderer->measureText(label);
    PlacedRow placed;
    // Wrapped lines extend the box downwards: with a line height of 12, a text 24 high starts its
    // box 12 lower and keeps its top in place.
    placed.box = Kelvane::Rect(x, y - (size.y - lineHeight), size.x, size.y);
    Kelvane::InputManager* keys = manager->inputManager;
    placed.hovered = keys && placed.box.contains(interfacePointer(*keys));
    return placed;
}

void Conversing::drawRow(RowFrame& frame, const PlacedRow& row, Kelvane::TextLabel& label)
{
    // Undoes the shift made in placeRow, giving the first line's position again, and passes the
    // options area along as the bounds.
    frame.renderer->drawTextAt(label, {row.box.x(), row.box.y() + row.box.height - lineHeight}, frame.area,
                               kConversingTextDepth);
}

// Must be called before drawRow, since the highlight is only set on the label. A click sets
// confirm in the shared frame, where it stays for the rest of the pass, so it is the comparison
// with selectedOption that keeps other rows from acting on it.
bool Conversing::chooseRow(RowFrame& frame, const PlacedRow& placed, int row, Kelvane::TextLabel& label,
                           Kelvane::Color highlight)
{
    if (placed.hovered) {
        selectedOption = row - 1;
        if (takeClick(placed))
            frame.confirm = true;
    }
    if (row - 1 != selectedOption)
        return false;
    label.color = highlight;
    return frame.confirm;
}

bool Conversing::takeClick(const PlacedRow& row)
{
    Kelvane::InputManager* keys = manager->inputManager;
    if (!keys || !row.hovered || !keys->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return false;
    // Consumed so that the same press is not taken again by a row tested later.
    keys->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    return true;
}

// The caller decides whether the price is payable, as more than gold can count: training also
// passes false at the potential cap.
void Conversing::drawPrice(RowFrame& frame, const PlacedRow& row, std::int64_t price, bool payable)
{
    const float s = scale();
    AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::TextLabel label(Kelvane::safeFormat("{}", price), assets.getColor(payable ? 3 : 4), 0);
    const float x = row.box.x() + row.box.width + conversingFloor(2 * s);
    const float y = row.box.y() + row.box.height - lineHeight;
    frame.renderer->drawTextAt(label, {x, y}, frame.area, kConversingTextDepth);
    // After the price as it reads: an unwrapped label's drawn box has no width.
    const float width = frame.renderer->measureText(label).x;
    // The coin grows in whole steps like the symbol in the partner's details: 10 at scales 1 and
    // 2, 20 at scale 3.
    const float side = conversingFloor(std::ceil(s / 2.0f) * 10.0f);
    const Kelvane::Rect coin(x + width + conversingFloor(2 * s), y + (lineHeight - side) * 0.5f, side, side);
    frame.renderer->drawTile(coin, assets.getTileSheet(25), 2, 20.7f, s, Kelvane::Color(255, 255, 255, 255));
}
