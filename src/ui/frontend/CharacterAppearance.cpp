// The portrait of the character being made: one chosen combination per appearance row, one colour per
// layer, the random look, the palettes and the race thumbnails.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "Kelvane/util/SafeFormat.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/portraits/PortraitDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/CharacterBasicInfoScreen.h"
#include "ui/menu/MenuDrawing.h"

namespace {

constexpr Kelvane::Color appearanceWhite(255, 255, 255, 255);
constexpr Kelvane::Color appearanceBlack(0, 0, 0, 255);
constexpr int appearanceSubraceLabel = 355;
constexpr int appearanceArrowSheet = 40;
constexpr int appearanceBlankBackground = 1;
constexpr int appearanceBlankBorder = 2;
constexpr int appearanceButtonsSheet = 30;
constexpr int appearanceHeaderMessage = 445;

const std::set<int> appearanceSkinLayers{6, 9, 12, 14, 19, 23};
const std::set<int> appearanceHairLayers{2, 3, 4, 5, 10, 11, 18, 21, 22, 25, 26, 27, 28};
// The skin targets are the same six layers as the skin set, while the hair targets hold one more
// than the hair set: 29, which takes the hair colour when setLayerColour spreads it but does not
// ask for it in randomiseAppearance.
const std::vector<int> appearanceSkinTargets{9, 6, 12, 23, 14, 19};
const std::vector<int> appearanceHairTargets{25, 27, 26, 28, 10, 11, 5, 4, 3, 2, 21, 22, 18, 29};

// White doubles as "no colour yet" in randomiseAppearance and setLayerColour.
bool isWhite(Kelvane::Color colour)
{
    return colour == appearanceWhite;
}

// A layer that offers no colours is drawn white, which leaves its tile untinted.
Kelvane::Color drawnColour(const std::vector<Kelvane::Color>& offered)
{
    if (offered.empty())
        return appearanceWhite;
    return offered[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(offered.size()) - 1))];
}

} // namespace

// Pairs of a row's leading layer type and the message that labels it. The order is that of the
// rows on screen, and also the order in which randomiseAppearance meets the layers and so fixes
// skin and hair.
const std::vector<std::pair<int, int>>& CharacterBasicInfoScreen::appearanceRows()
{
    static const std::vector<std::pair<int, int>> rows{{9, 433},  {6, 434},  {10, 432}, {12, 435},
                                                       {17, 436}, {18, 437}, {23, 438}, {19, 439},
                                                       {7, 440},  {21, 442}, {24, 441}, {1, 443}};
    return rows;
}

void CharacterBasicInfoScreen::selectCurrentParts() const
{
    // groupSize reads the database's current selection, which is shared state. This has to run
    // after a change of race, subrace or sex and before parts are counted or chosen.
    PortraitDatabase::instance().selectParts(raceId, subraceId, sex);
}

// Number of combinations the current selection has for a row; 0 when nothing is selected or the
// type leads no list, and callers then leave the row out.
int CharacterBasicInfoScreen::groupSize(int rowType)
{
    const PortraitDatabase& portraits = PortraitDatabase::instance();
    const PortraitSelection::List list = PortraitDatabase::listOfLeadType(rowType);
    if (portraits.currentSelection < 0 || list == PortraitSelection::listCount)
        return 0;
    const std::uint64_t size = portraits.selections[static_cast<std::size_t>(portraits.currentSelection)].size(list);
    // The cap of 2^30 keeps the size within int and also protects the sum in stepPart: the largest
    // remainder, 2^30 - 1, plus 2^30 is 2147483647, which still fits.
    return static_cast<int>(std::min<std::uint64_t>(size, 1u << 30));
}

PortraitCombination CharacterBasicInfoScreen::chosenPart(int rowType) const
{
    const auto chosen = partChoice.find(rowType);
    // An index can outlast the selection it was made for. One beyond the present group gives an
    // empty combination, so the row adds no layers.
    if (chosen == partChoice.end() || chosen->second < 0 || chosen->second >= groupSize(rowType))
        return {};
    return PortraitDatabase::instance().partOfType(rowType, static_cast<std::uint64_t>(chosen->second));
}

void CharacterBasicInfoScreen::randomiseAppearance()
{
    partChoice.clear();
    layerColours.clear();
    // Skin and hair stay white until a layer with colours fixes them. If white itself is drawn,
    // the next such layer draws again.
    Kelvane::Color skin = appearanceWhite;
    Kelvane::Color hair = appearanceWhite;
    for (const auto& [rowType, label] : appearanceRows()) {
        const int parts = groupSize(rowType);
        // The row gets no entry in partChoice, so chosenPart returns nothing for it.
        if (parts == 0)
            continue;
        partChoice[rowType] = Kelvane::randomInt(0, parts - 1);
        for (const auto& [layerType, layer] : chosenPart(rowType)) {
            Kelvane::Color colour = drawnColour(layer.colors);
            // The first skin or hair layer with colours fixes that colour for the whole portrait.
            if (appearanceSkinLayers.contains(layerType)) {
                if (isWhite(skin) && !layer.colors.empty())
                    skin = drawnColour(layer.colors);
                colour = skin;
            }
            if (appearanceHairLayers.contains(layerType)) {
                if (isWhite(hair) && !layer.colors.empty())
                    hair = drawnColour(layer.colors);
                colour = hair;
            }
            setLayerColour(colour, layerType);
        }
    }
}

void CharacterBasicInfoScreen::setLayerColour(Kelvane::Color colour, int layerType)
{
    // Layer 6 speaks for the whole skin: its colour goes to all the skin targets, so that face and
    // body parts from different rows match. Layers 10, 11, 27 and 28 do the same for hair.
    if (layerType == 6) {
        for (int target : appearanceSkinTargets)
            layerColours[target] = colour;
        return;
    }
    if (layerType == 10 || layerType == 11 || layerType == 27 || layerType == 28) {
        for (int target : appearanceHairTargets)
            layerColours[target] = colour;
        return;
    }
    // White means no colour here, so it does not replace one already stored; a layer without an
    // entry still gets it.
    if (layerColours.contains(layerType) && isWhite(colour))
        return;
    layerColours[layerType] = colour;
}

std::vector<PortraitLayer> CharacterBasicInfoScreen::portraitLayers() const
{
    // Keyed by layer type, so the result is sorted by type whatever the row order, and when two
    // rows supply the same type the later row's layer wins.
    std::map<int, PortraitLayer> byType;
    for (const auto& [rowType, label] : appearanceRows()) {
        for (const auto& [layerType, layer] : chosenPart(rowType)) {
            // The stored colour is preferred, then the first one the layer offers, then white.
            Kelvane::Color colour = layer.colors.empty() ? appearanceWhite : layer.colors.front();
            if (const auto stored = layerColours.find(layerType); stored != layerColours.end())
                colour = stored->second;
            byType[layerType] = PortraitLayer{layer.tileIndex, layer.name, colour, layerType};
        }
    }
    std::vector<PortraitLayer> layers;
    for (const auto& [type, layer] : byType)
        layers.push_back(layer);
    return layers;
}

// Just rows 6, 10 and 7 have a palette. It comes from the first listed layer that the chosen part
// contains: for row 10 that is 10, then 11, 28 and 27. The layer's type is returned with its
// colours, and 0 means that there is none.
std::pair<int, std::vector<Kelvane::Color>> CharacterBasicInfoScreen::offeredColours(int rowType) const
{
    const PortraitCombination part = chosenPart(rowType);
    std::vector<int> sources;
    if (rowType == 6)
        sources = {6};
    else if (rowType == 10)
        sources = {10, 11, 28, 27};
    else if (rowType == 7)
        sources = {7, 8};
    for (int source : sources)
        if (const auto layer = part.find(source); layer != part.end())
            return {source, layer->second.colors};
    return {0, {}};
}

void CharacterBasicInfoScreen::pickColour(Kelvane::Color colour)
{
    // Stored for the layer the palette came from, so clothes offered from the top layer recolour it.
    const int source = offeredColours(pickerLayerType).first;
    if (source != 0)
        setLayerColour(colour, source);
    // Zero closes the palette. It is reset last because the source layer above is looked up
    // through it.
    pickerLayerType = 0;
}

void CharacterBasicInfoScreen::stepPart(int rowType, int step)
{
    const int parts = groupSize(rowType);
    if (parts == 0)
        return;
    int& chosen = partChoice[rowType];
    // The second modulo makes a step back from the first part wrap round, since % keeps the sign:
    // with 5 parts, 0 - 1 gives -1, then 4. Forward from 4 gives 5 % 5 = 0.
    chosen = ((chosen + step) % parts + parts) % parts;
}

// Moves through the subraces in the map's key order and wraps at both ends. Just the sign of the
// step matters, and an unknown current subrace leads to the first one.
void CharacterBasicInfoScreen::stepSubrace(int step)
{
    const Race& race = CharacterDatabase::instance().getRaceById(raceId);
    if (race.subraces.empty())
        return;
    auto current = race.subraces.find(subraceId);
    if (current == race.subraces.end()) {
        current = race.subraces.begin();
    } else if (step > 0) {
        ++current;
        if (current == race.subraces.end())
            current = race.subraces.begin();
    } else {
        current = current == race.subraces.begin() ? std::prev(race.subraces.end()) : std::prev(current);
    }
    subraceId = current->first;
    // The order of these three calls matters. Refreshing the thumbnails selects the parts of other
    // races, so the character's own selection is restored after it, and the random look comes last
    // because it counts the parts of that selection.
    refreshRaceThumbnails();
    selectCurrentParts();
    randomiseAppearance();
}

void CharacterBasicInfoScreen::chooseRace(const std::string& race)
{
    // Choosing the present race again must not throw away the look made so far.
    if (race == raceId)
        return;
    raceId = race;
    rewindScroll(appearanceScroll);
    const Race& record = CharacterDatabase::instance().getRaceById(raceId);
    subraceId = record.subraces.empty() ? std::string() : record.subraces.begin()->first;
    selectCurrentParts();
    // The thumbnails need no refresh here, as they depend on the sex and on each race's first
    // subrace, not on the chosen race.
    randomiseAppearance();
}

void CharacterBasicInfoScreen::chooseSex(int newSex)
{
    if (newSex == sex)
        return;
    sex = newSex;
    // The thumbnails show the chosen sex, so they are made again, and before the character's own
    // parts are selected.
    refreshRaceThumbnails();
    selectCurrentParts();
    randomiseAppearance();
}

// Makes a random portrait of each playable race with its first subrace. It leaves the database's
// selection on another race, so callers that go on to use the character's parts call
// selectCurrentParts next.
void CharacterBasicInfoScreen::refreshRaceThumbnails()
{
    raceThumbnails.clear();
    PortraitDatabase& portraits = PortraitDatabase::instance();
    for (const auto& [id, race] : CharacterDatabase::instance().races) {
        if (!race.playable)
            continue;
        const std::string subrace = race.subraces.empty() ? std::string() : race.subraces.begin()->first;
        portraits.selectParts(id, subrace, 2);
        portraits.selectParts(id, subrace, 1);
        Glyph thumbnail;
        thumbnail.layers = portraits.randomPortrait("", id, subrace, sex);
        raceThumbnails[id] = thumbnail;
        // With no race chosen yet, the first playable one in map order becomes the character's
        // race, along with its first subrace.
        if (raceId.empty()) {
            raceId = id;
            subraceId = subrace;
        }
    }
}

void CharacterBasicInfoScreen::drawPortraitPreview(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    drawPanelHeader(renderer, appearanceHeaderMessage, panels[0], std::string());
    // The frame reaches 2 units beyond the portrait on each side and lies 0.1 below it in depth.
    const Kelvane::Rect frame(portraitRect.x() - 2.0f * s, portraitRect.y() - 2.0f * s,
                              portraitRect.width + 4.0f * s, portraitRect.height + 4.0f * s);
    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTile(frame, assets.getTileSheet(appearanceButtonsSheet), 0, 20.2f, s, appearanceWhite);
    Glyph preview;
    preview.layers = portraitLayers();
    drawGlyphLayers(renderer, preview, portraitRect, 20.3f, appearanceWhite);
}

// Lays out the rows and handles their clicks in one pass. A click changes the character at once,
// so what is drawn after it in the same frame already uses the new state. The order is the subrace
// row, the part rows, the open palette, then the scroll range for the next frame.
void CharacterBasicInfoScreen::drawAppearanceList(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    const float top = drawDivider(renderer, {panels[0].x(), raceGridRect.y() - 2.0f * s}, panels[0], 0.0f).y();
    appearanceRect = Kelvane::Rect(panels[0].x() + std::floor(5.0f * s), panels[0].y() + 5.0f * s,
                                   std::floor(panels[0].width - 10.0f * s),
                                   std::max(0.0f, top - panels[0].y() - 5.0f * s));
    appearanceScroll.setPosition({appearanceRect.x() - s - std::floor(5.0f * s), appearanceRect.y()});
    appearanceScroll.bounds = Kelvane::Rect(appearanceRect.x() - s - std::floor(5.0f * s), appearanceRect.y(),
                                            std::floor(5.0f * s),
                                            std::max(0.0f, appearanceRect.height - std::floor(4.0f * s)));
    appearanceScroll.wheelArea = appearanceRect;
    const float h = std::floor(static_cast<float>(renderer.getFontHeight()) + 4.0f * s);
    const float scrolled = appearanceScroll.getOffset();
    // Y grows upwards, so the rows are counted down from this top edge and the scroll offset lifts
    // them.
    const float listTop = appearanceRect.y() + appearanceRect.height;
    const Kelvane::Color text = assets.getColor(1);
    const Kelvane::TileSheet& arrows = assets.getTileSheet(appearanceArrowSheet);
    const glm::vec2 point = pointer();
    // Counts the rows really laid out, the subrace row included. It gives the next row's place
    // and, at the end, the height of the content, so skipped rows leave no gap.
    int drawn = 0;
    // A row's arrows are square, a tile of their sheet at half the scale, centred on the text line; the
    // choice is written centred between them and takes a smaller font where it would reach them.
    const float arrow = std::floor(8.0f * s);
    const float arrowLift = std::floor(2.0f * s + (static_cast<float>(renderer.getFontHeight()) - arrow) / 2.0f);
    const auto drawChoice = [&](Kelvane::TextLabel& choice, float left, float bottom) {
        // The left arrow ends at 62 + 8 = 70 units and the right one starts at 132. That leaves 62
        // between them, 58 with a small margin, and a centre at 101.
        const float room = 62.0f * s - 4.0f * s;
        const int previous = renderer.currentFont;
        renderer.setCurrentFont(fittingFont(renderer, choice.text, room));
        choice.alignment = 1;
        // Keeps a smaller font centred on the line. At scale 2 with a normal height of 14, h is
        // 22: the normal font gives a lift of 0, and one of height 10 gives -2, which raises the
        // text by 2.
        const float lift = (static_cast<float>(renderer.getFontHeight()) - h + 4.0f * s) / 2.0f;
        renderer.drawText(choice, {left + 101.0f * s, bottom + 2.0f * s - lift}, 20.3f, 0.0f, 0.0f, {-1.0f, -1.0f},
                          appearanceRect);
        renderer.setCurrentFont(previous);
    };
    // Arrows of a row: -1 when the left one, 1 when the right one was clicked, else 0.
    const auto drawArrows = [&](float left, float bottom) -> int {
        int step = 0;
        const Kelvane::Rect back(left + 62.0f * s, bottom + arrowLift, arrow, arrow);
        const Kelvane::Rect on(left + 132.0f * s, bottom + arrowLift, arrow, arrow);
        // While a palette is open the arrows ignore the pointer, so a click meant for the palette
        // cannot also change a part. The test against the list keeps arrows that are scrolled out
        // of sight from being clicked.
        const bool overBack = pickerLayerType == 0 && back.contains(point) && appearanceRect.contains(point);
        const bool overOn = pickerLayerType == 0 && on.contains(point) && appearanceRect.contains(point);
        renderer.drawTile(back, arrows, overBack ? 3 : 1, 20.3f, s, appearanceWhite, appearanceRect);
        renderer.drawTile(on, arrows, overOn ? 2 : 0, 20.3f, s, appearanceWhite, appearanceRect);
        if ((overBack || overOn) && clicked()) {
            consumeClick();
            step = overBack ? -1 : 1;
        }
        return step;
    };
    // A narrow list (a window just wider than the scale-2 ones) leaves the colour swatch no room right of
    // the arrows: the arrows and choices then move left, so a swatch stays wide enough to see and click.
    const float rowRight = appearanceRect.x() + appearanceRect.width - 5.0f * s;
    const float swatchRoom = rowRight - (appearanceRect.x() + 5.0f * s + 132.0f * s + arrow) - 4.0f * s;
    // Moves the arrows just far enough to leave 10 units for the swatch, and 25 at most. At scale
    // 2 a list 300 wide has a room of 290 - 290 - 8 = -8, so the shift is 28 and the swatch gets
    // 20 pixels. A list 340 wide has room for 32 and does not shift.
    const float shift = std::clamp(10.0f * s - swatchRoom, 0.0f, 25.0f * s);
    const Race& race = CharacterDatabase::instance().getRaceById(raceId);
    if (!race.subraces.empty()) {
        const float bottom = std::floor(listTop + scrolled - h);
        Kelvane::TextLabel label(messages.getMessage(appearanceSubraceLabel).text, text, 0);
        renderer.drawText(label, {appearanceRect.x() + 5.0f * s, bottom + 2.0f * s}, 20.3f, 0.0f, 0.0f,
                          {-1.0f, -1.0f}, appearanceRect);
        const auto subrace = race.subraces.find(subraceId);
        Kelvane::TextLabel name(subrace == race.subraces.end() ? std::string() : subrace->second.name, text, 0);
        name.parseMarkup = false;
        drawChoice(name, appearanceRect.x() - shift, bottom);
        // The subrace arrows run the other way round from the part rows.
        if (const int step = drawArrows(appearanceRect.x() - shift, bottom))
            stepSubrace(-step);
        ++drawn;
    }
    Kelvane::Rect openSwatch;
    for (const auto& [rowType, message] : appearanceRows()) {
        const int parts = groupSize(rowType);
        if (parts == 0)
            continue;
        // The part rows stand 5 units lower than an even spacing would put them, which sets them
        // apart from the subrace row. The same 5 units are added to the content height below.
        const float bottom = std::floor(listTop + scrolled - static_cast<float>(drawn + 1) * h - 5.0f * s);
        const float left = appearanceRect.x() + 5.0f * s;
        Kelvane::TextLabel label(messages.getMessage(message).text, text, 0);
        renderer.drawText(label, {left + 5.0f * s, bottom + 2.0f * s}, 20.3f, 0.0f, 0.0f, {-1.0f, -1.0f},
                          appearanceRect);
        // The choice is stored from 0 and shown from 1, so index 0 of 7 parts reads "1 / 7".
        Kelvane::TextLabel counter(Kelvane::safeFormat("{} / {}", partChoice[rowType] + 1, parts), text, 0);
        drawChoice(counter, left - shift, bottom);
        if (const int step = drawArrows(left - shift, bottom))
            stepPart(rowType, step);
        ++drawn;
        const auto [source, offered] = offeredColours(rowType);
        if (offered.empty())
            continue;
        // A layer without a stored colour takes the first one offered, the same fallback
        // portraitLayers uses, so swatch and portrait agree.
        if (!layerColours.contains(source))
            layerColours[source] = offered.front();
        const float room = swatchRoom + shift;
        const float width = std::max(0.0f, std::min(30.0f * s, room));
        const Kelvane::Rect swatch(rowRight - 2.0f * s - width, bottom, width, std::floor(h - 4.0f * s));
        renderer.drawTexture(swatch, assets.getUiImage(appearanceBlankBackground), 20.3f, layerColours[source],
                             Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, appearanceRect);
        renderer.drawTexture(swatch, assets.getUiImage(appearanceBlankBorder), 20.4f, appearanceBlack,
                             Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, appearanceRect);
        if (pickerLayerType == rowType) {
            openSwatch = swatch;
        } else if (pickerLayerType == 0 && swatch.contains(point) && clicked()) {
            consumeClick();
            pickerLayerType = rowType;
        }
    }
    if (pickerLayerType != 0)
        drawColourPicker(renderer, openSwatch);
    randomiseButton.draw(renderer, 20.2f, s, Kelvane::Rect());
    // The height of the rows beyond what is visible: 13 rows of 22 at scale 2 make 296, which in a
    // list 200 high leaves 96 to scroll.
    const float range = std::max(0.0f, std::floor(static_cast<float>(drawn) * h + 5.0f * s) -
                                           std::floor(appearanceRect.height));
    // The offset is touched just when the range changes, so a scroll position lasts while the rows
    // stay the same. Whether it stood at the end is noted before the range is overwritten: with
    // startsAtTop set, an offset of 96 in a range of 96 becomes 118 when a row of 22 is added.
    // Other offsets go to 0.
    if (range != appearanceScroll.range) {
        const bool atEnd = appearanceScroll.offset == appearanceScroll.range;
        appearanceScroll.range = range;
        appearanceScroll.offset = appearanceScroll.startsAtTop && atEnd ? range : 0.0f;
        if (range > 0.0f)
            appearanceScroll.updateHandle();
    }
}

void CharacterBasicInfoScreen::drawColourPicker(Kelvane::Renderer& renderer, const Kelvane::Rect& swatch)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const std::vector<Kelvane::Color> offered = offeredColours(pickerLayerType).second;
    const float side = std::floor(10.0f * s);
    const float left = swatch.x() + swatch.width + 5.0f * s;
    const float top = swatch.y() + swatch.height - 2.0f * s;
    const glm::vec2 point = pointer();
    bool picked = false;
    // The right and lowest edges reached by the squares are gathered in the loop, as the backdrop
    // needs them and the number of colours varies.
    float right = left;
    float lowest = swatch.y();
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const float x = left + static_cast<float>(i % 8) * 11.0f * s;
        const float y = top - side - static_cast<float>(i / 8) * (side + s);
        const Kelvane::Rect square(x, y, side, side);
        right = std::max(right, x + side);
        lowest = std::min(lowest, y);
        renderer.drawTexture(square, assets.getUiImage(appearanceBlankBackground), 31.0f, offered[i]);
        // Once a colour is picked no later square reacts, but the loop goes on so that the palette
        // is still drawn whole in this frame.
        if (!picked && square.contains(point)) {
            renderer.drawTexture(square, assets.getUiImage(appearanceBlankBorder), 31.1f, appearanceWhite);
            if (clicked()) {
                consumeClick();
                pickColour(offered[i]);
                picked = true;
            }
        }
    }
    const Kelvane::Rect backdrop(swatch.x() + swatch.width + 3.0f * s, lowest - 2.0f * s,
                                 right + 2.0f * s - (swatch.x() + swatch.width + 3.0f * s),
                                 swatch.y() + swatch.height - (lowest - 2.0f * s));
    // Drawn after the squares because its size is known just now; depth 30 keeps it beneath them
    // at 31 and above the rows of the list.
    renderer.drawTexture(backdrop, assets.getUiImage(appearanceBlankBackground), 30.0f, appearanceBlack);
    // A click beside the palette closes it and is spent on that.
    if (!picked && clicked()) {
        consumeClick();
        pickerLayerType = 0;
    }
}
