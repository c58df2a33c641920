// A settlement's wanted list: a poster per named being with a bounty there, and on the player's own
// poster the button that pays the bounty off.

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/TextUtils.h"
#include "components/Bounty.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "ui/knowledge/KnowledgeScreen.h"

namespace {

// Collects the bounties of the selected settlement into posters under the world's read lock, then
// lays them out after releasing it as a grid that fills from the top left and scrolls in pixels.
// Cards wholly outside the clip are skipped but keep their place in the grid. The player's own
// card also places the shared actionButton, whose click only records a sum in pendingPayment. The
// scroll range is worked out last, from the number of posters.
constexpr int kPosterImage = 167;
constexpr int kPosterFrameSheet = 30;
constexpr int kGoldIconSheet = 25;
constexpr int kGoldIconTile = 2;
// Shown in place of a sum that is not above 0. It is for display only: the pay button receives the
// poster's real amount.
constexpr int kUnpayableShownAmount = 200;
constexpr int kNoOneWantedMessage = 798;

struct WantedPoster
{
    unsigned entity = 0;
    std::string name;
    std::string crimes;
    // -1 when a record cannot be paid off.
    std::int64_t amount = 0;
};

// The set has already dropped repeats and sorted the crimes by number, so crimes 3, 1, 3 give two
// names, that of 1 first. A crime with no entry takes the text of message 100.
std::string wantedCrimeNames(const std::set<int>& crimes)
{
    const MessageDatabase& messages = MessageDatabase::instance();
    std::vector<std::string> names;
    for (const int crime : crimes) {
        const auto found = messages.crimes.find(crime);
        names.push_back(found == messages.crimes.end() ? messages.getMessage(100).text : found->second);
    }
    return Kelvane::joinStrings(names, ", ");
}

} // namespace

void KnowledgeScreen::drawWantedList(Kelvane::Renderer& renderer, const Kelvane::Rect& area)
{
    if (selectedSettlement <= 0)
        return;
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect clip(area.x(), std::floor(area.y() + 2.0f * s), area.width, std::floor(area.height - 4.0f * s));
    // A column needs the card plus 6 units of scale. At a scale of 1 an area 360 wide gives 350 /
    // 116, so three columns.
    const float CW = std::floor(110.0f * s);
    const float CH = std::floor(146.0f * s);
    // One column at least, however narrow the panel.
    const int N = std::max(1, static_cast<int>((area.width - 10.0f * s) / (6.0f * s + CW)));
    // The picture grows in whole steps: 52 at scales up to 2, then 104 up to 4.
    const float M = std::floor(52.0f * std::max(1.0f, std::ceil(s / 2.0f)));
    std::vector<WantedPoster> posters;
    {
        WorldReadLock guard(manager->mutex);
        // A being lacking any of the three components gets no poster, even with a bounty here.
        for (const int entity : manager->view<Glyph, Name, Bounty>()) {
            std::set<int> crimes;
            std::int64_t sum = 0;
            bool matched = false;
            for (const BountyEntry& entry : manager->getComponent<Bounty>(entity).entries) {
                if (entry.settlement != selectedSettlement)
                    continue;
                // Kept apart from the sum, because entries that add up to 0 still call for a
                // poster.
                matched = true;
                crimes.insert(entry.crimeType);
                // -1 sticks: amounts 50, -1, 30 run 50, -1, -1, while 50 and 30 make 80. One
                // unpayable record makes the whole bounty unpayable.
                sum = sum < 0 || entry.amount == -1 ? -1 : sum + entry.amount;
            }
            if (matched)
                posters.push_back({static_cast<unsigned>(entity), manager->getComponent<Name>(entity).getFullName(),
                                   wantedCrimeNames(crimes), sum});
        }
    }
    const float scrolled = rightScroll.getOffset();
    const float top = area.y() + area.height;
    const MessageDatabase& messages = MessageDatabase::instance();
    const Kelvane::Color posterColour = assets.getColor(4);
    int n = 0;
    for (const WantedPoster& poster : posters) {
        const int row = n / N;
        const int column = n % N;
        // Counted before the visibility test, so skipped cards hold their slots and n ends as the
        // total that the row count below needs.
        ++n;
        // A larger offset moves the cards up. At a scale of 1, unscrolled and with top at 500, the
        // first row spans y 342 to 488 and the second starts at 193.
        const Kelvane::Rect card(std::floor((CW + 3.0f * s) * static_cast<float>(column) + 5.0f * s + area.x()),
                                 std::floor(std::floor(scrolled) + top - 9.0f * s - (CH + 3.0f * s) * static_cast<float>(row + 1)),
                                 CW, CH);
        if (card.y() > clip.y() + clip.height || card.y() + card.height < clip.y())
            continue;
        const float centre = std::floor(card.x() + CW / 2.0f);
        const int previousFont = renderer.currentFont;
        renderer.setCurrentFont(2);
        Kelvane::TextLabel title = messages.getMessage(544);
        title.color = posterColour;
        title.alignment = 1;
        const float titleY = std::floor(card.y() + card.height - static_cast<float>(renderer.getFontHeight()) - 12.0f * s);
        renderer.drawTextAt(title, {centre, titleY}, clip, 20.5f);
        renderer.setCurrentFont(previousFont);
        // Read only after the entry font is back, since the lines from here on are spaced by that
        // font and not by the title's.
        const float fh = static_cast<float>(renderer.getFontHeight());
        Kelvane::TextLabel subtitle = messages.getMessage(545);
        subtitle.color = assets.getColor(1);
        subtitle.alignment = 1;
        const float subtitleY = titleY - fh - 2.0f;
        renderer.drawTextAt(subtitle, {centre, subtitleY}, clip, 20.5f);
        const Kelvane::Rect picture(std::floor(centre - M / 2.0f), std::floor(subtitleY - 2.0f * s - M), M, M);
        const Kelvane::Rect pictureFrame(picture.x() - s, picture.y() - s, M + 2.0f * s, M + 2.0f * s);
        // Asked again because the lock under which the posters were collected is gone. Without a
        // Glyph the card is drawn with an empty frame.
        if (manager->has<Glyph>(static_cast<int>(poster.entity)))
            drawGlyphLayersClipped(renderer, manager->getComponent<Glyph>(static_cast<int>(poster.entity)), picture,
                                   clip, 20.6f, Kelvane::WHITE);
        renderer.drawTile(pictureFrame, assets.getTileSheet(kPosterFrameSheet), 10, 20.5f, s, Kelvane::WHITE, clip);
        Kelvane::TextLabel name(poster.name, posterColour, 1);
        name.parseMarkup = false;
        name.wrapWidth = static_cast<int>(CW - 14.0f * s);
        const float nameY = std::floor(picture.y() - fh - 2.0f * s);
        renderer.drawTextAt(name, {centre, nameY}, clip, 20.5f);
        // The wrapped height pushes the crimes down: a two-line name measuring 24 puts them 26
        // below nameY at a scale of 1.
        const float nameHeight = renderer.measureText(name).y;
        Kelvane::TextLabel crimes = messages.getMessage(546);
        // This label keeps its markup, so the crime names are escaped, whereas the name above has
        // markup turned off.
        crimes.text = Kelvane::safeFormat(crimes.text, Kelvane::escapeMarkup(poster.crimes));
        crimes.color = assets.getColor(1);
        crimes.wrapWidth = static_cast<int>(CW - 14.0f * s);
        renderer.drawTextAt(crimes, {centre, std::floor(nameY - nameHeight - 2.0f * s)}, clip, 20.5f);
        Kelvane::TextLabel amount(std::to_string(poster.amount > 0 ? poster.amount : kUnpayableShownAmount),
                                  assets.getColor(1), 0);
        const float iconSide = std::floor(10.0f * s);
        const float numberWidth = renderer.measureText(amount).x;
        // Number and icon are centred as one group. At a scale of 1 a number 18 wide makes a group
        // of 30: the number starts 15 left of the centre and the icon ends 15 right of it.
        const float group = std::ceil(2.0f * s + iconSide + numberWidth);
        const Kelvane::Rect icon(std::floor(centre + group / 2.0f - iconSide), std::floor(card.y() + 13.0f * s), iconSide,
                                 iconSide);
        renderer.drawTile(icon, assets.getTileSheet(kGoldIconSheet), kGoldIconTile, 23.1f, s, Kelvane::WHITE, clip);
        renderer.drawTextAt(amount, {std::floor(icon.x() - 2.0f * s - numberWidth), std::floor(icon.y() + iconSide / 2.0f - fh / 2.0f)},
                            clip, 23.1f);
        if (static_cast<int>(poster.entity) == playerEntityId)
            placePayBountyButton(renderer, poster.amount, card, clip);
        // Drawn last but at a lower depth than the card's contents, so its place behind them rests
        // on the depth and not on the call order.
        renderer.drawTexture(card, assets.getUiImage(kPosterImage), 20.4f, Kelvane::WHITE,
                             Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, clip);
    }
    // An empty panel would look unfinished: it says that no one is wanted here.
    if (posters.empty()) {
        Kelvane::TextLabel none = messages.getMessage(kNoOneWantedMessage);
        none.color = assets.getColor(1);
        none.alignment = 0;
        none.wrapWidth = static_cast<int>(area.width - 16.0f * s);
        renderer.drawTextAt(none,
                            {std::floor(area.x() + 8.0f * s),
                             std::floor(top - 9.0f * s - static_cast<float>(renderer.getFontHeight()))},
                            clip, 20.5f);
    }
    // Rounds up, so that a part-filled row counts: 7 posters in 3 columns make 3 rows.
    const int rows = (n + N - 1) / N;
    // In pixels, unlike the settlement list. Three rows of 149 in a clip 300 high leave 147 to
    // scroll. The offset was read before the loop, so a new range first shows in the next draw.
    settleScrollRange(rightScroll, (CH + 3.0f * s) * static_cast<float>(rows) - clip.height);
    renderer.drawTile(area, assets.getTileSheet(kPosterFrameSheet), 0, 20.3f, s, Kelvane::WHITE);
}

void KnowledgeScreen::placePayBountyButton(Kelvane::Renderer& renderer, std::int64_t amount, const Kelvane::Rect& card,
                                           const Kelvane::Rect& clip)
{
    const float s = GlobalSettings::instance().getUiScale();
    actionButton.setRect(Kelvane::Rect(std::floor(card.x() + card.width - 52.0f * s), std::floor(card.y() - 2.0f * s),
                                       std::floor(50.0f * s), std::floor(12.0f * s)));
    actionButton.draw(renderer, 23.1f, s, clip);
    const MessageDatabase& messages = MessageDatabase::instance();
    int message = 547;
    bool disabled = false;
    if (amount < 0) {
        message = 548;
        disabled = true;
    } else {
        // Stays 0 when the player has no Position2D, regionIndex is negative or the region is not
        // in the world.
        int here = 0;
        if (manager->has<Position2D>(playerEntityId)) {
            const int region = manager->getComponent<Position2D>(playerEntityId).region;
            WorldReadLock guard(regionListLock());
            const WorldRegions& world = RegionMap::instance().worldRegions;
            if (RegionMap::instance().regionIndex >= 0 && world.containsRegion(region))
                here = world.getRegion(region).settlementId;
        }
        if (here == selectedSettlement) {
            message = 570;
            disabled = true;
        }
    }
    // A player without Equipment counts as having no gold. Gold equal to the bounty is enough to
    // pay it.
    const std::int64_t gold = manager->has<Equipment>(playerEntityId) ? manager->getComponent<Equipment>(playerEntityId).gold : 0;
    if (gold < amount)
        disabled = true;
    // Assigning the message replaces the whole label, so the colour and alignment have to be set
    // after it.
    actionButton.label = messages.getMessage(message);
    actionButton.label.color = AssetRegistry::instance().getColor(1);
    actionButton.label.alignment = 1;
    actionButton.disabled = disabled;
    // The amount is captured by value because the parameter is gone by the time a later click runs
    // the handler.
    actionButton.onClick = [this, amount] { pendingPayment = amount; };
    // Reached only when the player's card is at least partly in view, as drawWantedList skips the
    // others before placing the button.
    payCardDrawn = true;
}
