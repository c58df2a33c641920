// The dated history sentences of the selected being or settlement. The sentences and their heights
// are made once per selection, wrap width and log length; a frame draws only the rows in view.

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Name.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "ui/knowledge/HistoryEventText.h"
#include "ui/knowledge/KnowledgeScreen.h"

namespace {

constexpr int kHistoryDateMessage = 338;
constexpr int kHistoryHeadingMessage = 509;
constexpr int kHistoryBoxImage = 147;
constexpr int kHistoryFrameSheet = 30;
// What happened in or to a settlement: births there, its caravans, families moving in or out, its leaders.
constexpr int kBirthEventKind = 1;
constexpr int kCaravanEventKind = 5;
constexpr int kMoveEventKind = 7;
constexpr int kLeaderEventKind = 10;

bool settlementEventKind(int kind)
{
    return kind == kBirthEventKind || kind == kCaravanEventKind || kind == kMoveEventKind || kind == kLeaderEventKind;
}

// Entity 0 means the event has nobody in that place, and it passes. A nonzero entity without a
// Name fails, which drops the whole event from the list. The check reads the manager, so the
// manager's lock must be held.
bool namedOrNone(const Kelvane::Manager& manager, unsigned entity)
{
    return entity == 0 || manager.has<Name>(static_cast<int>(entity));
}

} // namespace

void KnowledgeScreen::refreshHistoryRows(Kelvane::Renderer& renderer, float wrapWidth)
{
    const bool beingPage = page == KnowledgePage::Beings;
    // One number keys both kinds of selection: beings keep their id, and settlements from 0 up go
    // below zero. Being 7 gives 7 and settlement 7 gives -8, so equal ids on the two pages are not
    // taken for each other.
    const long long key = beingPage ? static_cast<long long>(selectedBeing) : -1LL - selectedSettlement;
    HistoryEventLog& log = HistoryEventLog::instance();
    std::size_t logSize = 0;
    {
        WorldReadLock guard(log.lock);
        logSize = log.events.size();
    }
    // The log is compared by length alone; historyStale forces a rebuild when neither key, width
    // nor length has changed.
    if (!historyStale && key == historyKey && wrapWidth == historyWrap && logSize == historyLogSize)
        return;
    historyStale = false;
    historyKey = key;
    historyWrap = wrapWidth;
    historyRows.clear();
    const std::string dateFormat = MessageDatabase::instance().getMessage(kHistoryDateMessage).text;
    {
        CompanyRegistry& companies = CompanyRegistry::instance();
        FactionRegistry& factions = FactionRegistry::instance();
        BuildingRegistry& buildings = BuildingRegistry::instance();
        // shown points into log.events, and the sentences are built from those pointers and the
        // manager, so these locks must last until historyRows is filled.
        WorldLockSet locks{{companies.lock, LockMode::Shared},
                           {factions.lock, LockMode::Shared},
                           {manager->mutex, LockMode::Shared},
                           {buildings.lock, LockMode::Shared},
                           {log.lock, LockMode::Shared}};
        // Read again under the lock set: the log may have grown since the first look, and the rows
        // must be filed under the length they were made from.
        historyLogSize = log.events.size();
        std::vector<const HistoryEvent*> shown;
        // A family's move is written once for each of its members; the settlement tells it once.
        std::set<std::tuple<int, int, int, int, int>> moves;
        for (const HistoryEvent& event : log.events) {
            if (!namedOrNone(*manager, event.subject) || !namedOrNone(*manager, event.related))
                continue;
            if (beingPage) {
                // 0 is no selection. Without that test it would match events whose related being
                // is 0.
                if (selectedBeing != 0 && (event.subject == selectedBeing || event.related == selectedBeing))
                    shown.push_back(&event);
                continue;
            }
            if (!settlementEventKind(event.kind) ||
                (event.settlementId != selectedSettlement && event.targetSettlementId != selectedSettlement))
                continue;
            // Only moves reach the set, as && stops at other kinds. When four members of family 5
            // move in year 12 on day 30 from settlement 3 to 8, the first event is inserted and
            // shown; the other three find the same tuple and are skipped.
            if (event.kind == kMoveEventKind &&
                !moves.emplace(event.family, event.year, event.day, event.settlementId, event.targetSettlementId).second)
                continue;
            shown.push_back(&event);
        }
        // The log keeps the order the history's groups wrote in, which within a run is not the order of the days.
        std::stable_sort(shown.begin(), shown.end(), [](const HistoryEvent* a, const HistoryEvent* b) {
            // The year decides first, so year 3 day 200 comes before year 4 day 5. Events of one
            // day compare equal, and the stable sort keeps them in log order.
            return a->year != b->year ? a->year < b->year : a->day < b->day;
        });
        for (const HistoryEvent* event : shown)
            historyRows.push_back({fmt::format("{}", Kelvane::safeFormat(dateFormat, event->year, event->day)),
                                   historyEventText(*event, *manager), 0.0f});
    }
    Kelvane::TextLabel measure(std::string(), Kelvane::WHITE, 0);
    // The sentence is drawn with this same whole-number width; another one could break the lines
    // elsewhere and make the stored height wrong.
    measure.wrapWidth = static_cast<int>(wrapWidth);
    for (KnowledgeHistoryRow& row : historyRows) {
        measure.text = row.sentence;
        row.height = renderer.measureText(measure).y;
    }
}

// Y grows upwards here: the cursor starts just under the area's top, raised by the scroll offset,
// and falls row by row. The return value is the height of the rows without the scrolling.
float KnowledgeScreen::drawHistoryList(Kelvane::Renderer& renderer, const Kelvane::Rect& area, Kelvane::Scroll& scroll)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    const Kelvane::Rect clip(area.x(), area.y() + 2.0f * s, area.width, std::max(0.0f, area.height - 4.0f * s));
    const float dw = std::floor(80.0f * s);
    // With s = 1 and an area 400 wide this is 392 - 80 = 312, and the wrap width below becomes
    // 306.
    const float tw = std::floor(std::floor(area.width - 8.0f * s) - 80.0f * s);
    const float wrap = static_cast<float>(static_cast<int>(tw - 6.0f * s));
    refreshHistoryRows(renderer, wrap);
    const float scrolled = scroll.getOffset();
    const float top = area.y() + area.height;
    float cursor = top - 7.0f * s + scrolled;
    const Kelvane::Texture& box = assets.getUiImage(kHistoryBoxImage);
    const Kelvane::Color textColour = assets.getColor(1);
    for (const KnowledgeHistoryRow& row : historyRows) {
        const float rowHeight = row.height + 6.0f * s;
        // The step is 3 s less than the box, so neighbouring boxes overlap. With s = 1 and a text
        // height of 20 the box is 26 high and the cursor falls 23.
        cursor -= rowHeight - 3.0f * s;
        const float bottom = std::floor(cursor);
        // The cursor has already moved, so a skipped row still counts towards the content height.
        if (bottom > clip.y() + clip.height || bottom + rowHeight < clip.y())
            continue;
        const Kelvane::Rect dateBox(std::floor(area.x() + 4.0f * s), bottom, dw, rowHeight);
        const Kelvane::Rect textBox(std::floor(dateBox.x() + dw - 2.0f * s), bottom, tw, rowHeight);
        renderer.drawTexture(dateBox, box, 20.4f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, clip);
        renderer.drawTexture(textBox, box, 20.4f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, clip);
        Kelvane::TextLabel date(row.date, textColour, 0);
        date.parseMarkup = false;
        renderer.drawTextAt(date, {std::floor(dateBox.x() + 3.0f * s), std::floor(bottom + rowHeight / 2.0f - fh / 2.0f)},
                            clip, 20.5f);
        Kelvane::TextLabel sentence(row.sentence, textColour, 0);
        sentence.wrapWidth = static_cast<int>(wrap);
        // The 6 s added to the text height are split here: 3 s above the first line, which leaves
        // 3 s under the last.
        renderer.drawTextAt(sentence, {std::floor(textBox.x() + 4.0f * s), std::floor(bottom + rowHeight - 3.0f * s - fh)},
                            clip, 20.5f);
    }
    // A settlement's list is headed by its sub-tab button and scrolls with the panel's own bar.
    if (page == KnowledgePage::Beings) {
        const int previousFont = renderer.currentFont;
        renderer.setCurrentFont(2);
        Kelvane::TextLabel heading = MessageDatabase::instance().getMessage(kHistoryHeadingMessage);
        renderer.drawText(heading, {area.x() + 2.0f * s, top}, 20.4f);
        renderer.setCurrentFont(previousFont);
        scroll.bounds = Kelvane::Rect(std::floor(area.x() - 4.0f * s), std::floor(area.y() + s), std::floor(5.0f * s),
                                      std::floor(area.height - 2.0f * s));
        scroll.setPosition({scroll.bounds.x(), scroll.bounds.y()});
        scroll.wheelArea = area;
    }
    renderer.drawTile(area, assets.getTileSheet(kHistoryFrameSheet), 0, 20.3f, s, Kelvane::WHITE);
    // Taking scrolled out again gives the same height at any scroll position. Ten rows stepping 23
    // give 230; in an area 200 high with s = 1, a being's range is then 46 and a settlement's 39.
    const float content = (top - 7.0f * s) - (cursor - scrolled);
    // A being's life ends 9 s above the list's foot; a settlement's history scrolls on until its last
    // entry meets the clip's lower edge.
    if (page == KnowledgePage::Beings)
        settleScrollRange(scroll, std::floor(area.y() - (cursor - scrolled) + 9.0f * s));
    else
        settleScrollRange(scroll, content - (area.height - 9.0f * s));
    return content;
}
