/*
 * Builds one text label from top to bottom: the description in its own colour, then lines for what
 * the layer's entity and floor carry, in the fixed order of the tests in buildTileText.
 * PropertyLines wraps that label with a flag, so the blank line between description and properties
 * goes in at most once, whichever property comes first. Two helpers do the longer work: one turns
 * a producer's delays and progress into lines, the other turns a respawn date into words. Nothing
 * is drawn here; the finished label is returned by value.
 */
#include "ui/tooltips/TileText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "components/Background.h"
#include "components/Container.h"
#include "components/Food.h"
#include "components/InProgress.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Ownership.h"
#include "components/Producer.h"
#include "components/RandomResource.h"
#include "components/RestingPlace.h"
#include "components/Temporary.h"
#include "components/Tool.h"
#include "components/Water.h"
#include "core/WorldClock.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/TileLayer.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "ui/tooltips/CardTexts.h"

namespace {

constexpr int kTileDescriptionColour = 13;
constexpr int kTilePropertyColour = 17;

// The blank line that parts the description from the property lines, once.
class PropertyLines
{
  public:
    // Keeps a reference, so the label must outlive this object. Text added straight to the label
    // and lines added through here end up in the same place.
    explicit PropertyLines(Kelvane::TextLabel& label) : label(label) {}

    // Call this before the first line of each property group; calls after the first do nothing.
    void separate()
    {
        if (!separated)
            label.appendLine("");
        separated = true;
    }
    // Starts a new line each time. A caller that wants a second colour on the same line follows it
    // with appendColorText on the label.
    void line(const std::string& text) { label.appendColorLine(text, cardColour(kTilePropertyColour)); }

    Kelvane::TextLabel& label;
    // The food branch also sets this directly, since it decides about the blank line by itself.
    bool separated = false;
};

// An empty restriction list admits every race.
bool canProduceFor(const ProductionAction& action, const Race& race)
{
    return action.raceRestriction.empty() ||
           std::find(action.raceRestriction.begin(), action.raceRestriction.end(), race.id) !=
               action.raceRestriction.end();
}

void appendProducerLines(Manager& manager, int entity, const TileLayer& layer, const Race& race, PropertyLines& out)
{
    const Producer& producer = manager.getComponent<Producer>(entity);
    // A producer without a positive time is measured against 100, which also avoids dividing by
    // zero: progress 30 then reads as 30%, while 100 of 250 reads as 40%.
    const float total = producer.time > 0.0f ? producer.time : 100.0f;
    const WorldClock& clock = WorldClock::instance();
    const CharacterDatabase& characters = CharacterDatabase::instance();
    // A delay without an entry for its day gets a default ProducerDelayDay. The lookup uses find
    // because the producer is const and must not gain entries.
    const auto delayDay = [&](const std::string& name) {
        const auto found = producer.delayDays.find(name);
        return found == producer.delayDays.end() ? ProducerDelayDay{} : found->second;
    };
    for (const auto& [name, minute] : producer.delayMinutes) {
        const ProducerDelayDay day = delayDay(name);
        // Whole minutes only: with less than one left this is zero and no line is added. The value
        // is capped before the integer cast below, because casting a double outside the integer's
        // range is undefined.
        const double left = std::trunc(clock.minutesUntil(minute, day.day, day.year));
        if (left > 0.0)
            out.line(fmt::format("{} (unavailable for {} turns)", cardText(characters.getProductionAction(name).name),
                                 static_cast<long long>(std::min(left, 1e15))));
    }
    // The products come from the templates under the layer's name; the component supplies only
    // timing and progress.
    for (const auto& [name, entries] : EntityTemplates::instance().getProducts(layer.name)) {
        const ProductionAction& action = characters.getProductionAction(name);
        if (!canProduceFor(action, race))
            continue;
        // An action still delayed gets no percentage line, so it is not listed as both unavailable
        // and in progress.
        if (const auto delay = producer.delayMinutes.find(name); delay != producer.delayMinutes.end()) {
            const ProducerDelayDay day = delayDay(name);
            if (!clock.hasReached(delay->second, day.day, day.year))
                continue;
        }
        // An action not yet started has no entry and shows 0%. Fractions are cut, so 1 of 3 shows
        // 33%.
        const auto progress = producer.progress.find(name);
        const int percent =
            progress == producer.progress.end() ? 0 : static_cast<int>(std::trunc(progress->second / total * 100.0f));
        out.line(fmt::format("{} ({}%)", cardText(action.name), percent));
    }
}

// Minutes, days and years until the resource grows back, each at most 10^15: a respawn rate far
// beyond any calendar must not overflow the sums.
std::string respawnText(const RandomResource& resource)
{
    const WorldClock& clock = WorldClock::instance();
    // Both lengths are kept at 1 or more because they divide and take remainders below.
    const std::int64_t perDay = std::max(1, clock.minutesPerDay);
    const std::int64_t perYear = std::max(1, clock.daysPerYear);
    const double cap = 1e15;
    // The cast to float rounds the rate to single precision, so 16777217 counts as 16777216.
    const double raw = static_cast<double>(static_cast<float>(resource.respawnRate)) +
                       static_cast<double>(resource.lastSpawnMinute) - static_cast<double>(clock.minute);
    // Infinity and NaN become the cap, and the clamp comes before the cast to keep the value
    // within the integer's range.
    std::int64_t m = static_cast<std::int64_t>(std::trunc(std::isfinite(raw) ? std::clamp(raw, -cap, cap) : cap));
    // With 1000 minutes a day, a rate of 2500, a last spawn at minute 900 of day 10 and the time
    // now minute 200 of day 11: m is 3200, d is 3 + 10 - 11 = 2, and the remainder leaves 200
    // minutes. The carry into d must be taken before m is reduced.
    std::int64_t d = m / perDay + resource.lastSpawnDay - clock.day;
    std::int64_t y = d / perYear + resource.lastSpawnYear - clock.year;
    m %= perDay;
    d %= perYear;
    if (y < 0) {
        d -= -y * perYear;
        y = 0;
    }
    // A negative part is passed down as a debt to the next smaller unit. For a date already past,
    // say 500 minutes after day 10 when it is now day 12, m becomes 500 - 2000 = -1500 and the
    // text stays empty.
    if (d < 0) {
        m -= -d * perDay;
        d = 0;
    }
    std::string text;
    // Parts that are zero are left out, and the comma goes in only when something stands before
    // it.
    if (y != 0)
        text += formatCardMessage(416, y);
    if (d != 0) {
        if (!text.empty())
            text += ", ";
        text += fmt::format("{} {}", d, cardMessage(591));
    }
    if (m > 0) {
        if (!text.empty())
            text += ", ";
        text += fmt::format("{} {}", m, cardMessage(386));
    }
    return text;
}

} // namespace

Kelvane::TextLabel buildTileText(Manager& manager, const TileLayer& layer, const std::string& description,
                                 int wrapWidth, const Race& race)
{
    Kelvane::TextLabel label(cardText(description), cardColour(kTileDescriptionColour), 0);
    label.wrapWidth = wrapWidth;
    const int entity = layer.entityId;
    // Items stop at the description; buildTileCard adds their properties through
    // buildEntityDetails.
    if (manager.has<Item>(entity))
        return label;
    PropertyLines out(label);
    const MessageDatabase& messages = MessageDatabase::instance();

    // Unlike separate(), this leaves out the blank line when there is no description, so the card
    // does not open with a gap. Setting the flag then keeps later groups from adding one.
    if (manager.has<Food>(entity)) {
        if (!label.text.empty())
            label.appendLine("");
        out.separated = true;
        out.line("Food");
        label.appendColorText(": " + std::to_string(manager.getComponent<Food>(entity).nutrition),
                              cardColour(kTilePropertyColour));
    }
    if (manager.has<LiquidSource>(entity)) {
        out.separate();
        const LiquidSource& source = manager.getComponent<LiquidSource>(entity);
        const Kelvane::TextLabel liquid = messages.getLiquidType(source.liquidType);
        // Whether the source is a pool lying on the ground is a property of its definition.
        const nlohmann::json* section =
            findMember(EntityDatabase::instance().getDefinitionJson(layer.name), "liquid_source");
        const nlohmann::json* flag = section ? findMember(*section, "base_liquid_cover") : nullptr;
        // A missing section, a missing member or a value that is not a boolean all count as false.
        // The type is tested first because get<bool> throws on any other type.
        const bool cover = flag != nullptr && flag->is_boolean() && flag->get<bool>();
        // A source that is not a cover shows its amount, with a negative one meaning infinite. A
        // cover gets one line in the liquid's colour, and none when its amount is not positive.
        if (!cover) {
            const std::string amount = source.amount < 0 ? "infinite" : std::to_string(source.amount);
            out.line("Liquid Source: ");
            label.appendColorText(amount + " " + cardText(liquid.text), liquid.color);
        } else if (source.amount > 0) {
            label.appendColorLine(formatCardMessage(234, source.amount, liquid.text), liquid.color);
        }
    }
    if (manager.has<LightSource>(entity)) {
        out.separate();
        out.line("Light Source: " + std::to_string(manager.getComponent<LightSource>(entity).range));
    }
    if (manager.has<RestingPlace>(entity)) {
        out.separate();
        out.line("Resting Place: " + std::to_string(manager.getComponent<RestingPlace>(entity).value) + "%");
    }
    if (manager.has<Water>(entity)) {
        out.separate();
        if (manager.getComponent<Water>(entity).swimming)
            out.line("Swimmable");
    }
    if (manager.has<Producer>(entity)) {
        out.separate();
        appendProducerLines(manager, entity, layer, race, out);
    }
    if (manager.has<Tool>(entity)) {
        out.separate();
        for (const auto& [type, quality] : manager.getComponent<Tool>(entity).qualities)
            out.line(fmt::format("{} ({}%)", cardText(messages.getToolType(type)), quality));
    }
    // A rate of zero or less means no respawn line.
    if (manager.has<RandomResource>(entity) && manager.getComponent<RandomResource>(entity).respawnRate > 0.0) {
        out.separate();
        out.line(fmt::format("{} {}", cardMessage(590), respawnText(manager.getComponent<RandomResource>(entity))));
    }
    // The floor is looked up through the layer, without a component test like those around it.
    const Background& floor = EntityDatabase::instance().getBackground(layer, manager);
    if (floor.noiseIntensity > 0 || floor.movementPenalty > 0.0f) {
        out.separate();
        if (floor.noiseIntensity > 0)
            out.line(fmt::format("{}: {}", cardMessage(505), floor.noiseIntensity));
        if (floor.movementPenalty > 0.0f)
            out.line(fmt::format("{}: {:.1f}", cardMessage(506), floor.movementPenalty));
    }
    if (manager.has<Openable>(entity)) {
        out.separate();
        Kelvane::TextLabel state = messages.getMessage(manager.getComponent<Openable>(entity).open ? 182 : 183);
        label.appendColorLine(cardText(state.text), state.pulseColor());
    }
    if (manager.has<Container>(entity)) {
        out.separate();
        out.line(fmt::format("{}: {}", componentTypeCaption(12),
                             containerTypeName(manager.getComponent<Container>(entity).kind)));
    }
    // A family takes precedence over a single owner, and an owner without a Name gives no line.
    if (manager.has<Ownership>(entity)) {
        out.separate();
        const Ownership& owner = manager.getComponent<Ownership>(entity);
        if (owner.family != 0)
            out.line(fmt::format("{}: {} {}", componentTypeCaption(47), cardText(familyNameOf(owner.family)),
                                 cardMessage(449)));
        else if (owner.owner != 0 && manager.has<Name>(owner.owner))
            out.line(fmt::format("{}: {}", componentTypeCaption(47),
                                 cardText(manager.getComponent<Name>(owner.owner).getFullName())));
    }
    if (manager.has<Temporary>(entity)) {
        out.separate();
        // Both times are widened to double before the subtraction, and a part of a minute is
        // dropped: 12.75 against 10 gives 2.
        const double left = std::floor(static_cast<double>(manager.getComponent<Temporary>(entity).endTime) -
                                       static_cast<double>(WorldClock::instance().minute));
        out.line(formatCardMessage(364, left));
    }
    // This is the last group, so it can leave the flag unset; a group added after it would have to
    // set it here. Required work of zero shows 0% rather than dividing by zero, and 30 of 40 shows
    // 75%.
    if (manager.has<InProgress>(entity)) {
        if (!out.separated)
            label.appendLine("");
        const InProgress& work = manager.getComponent<InProgress>(entity);
        const float done = work.required > 0.0f ? std::floor(work.progress / work.required * 100.0f) : 0.0f;
        out.line(fmt::format("{} {}: {:.0f}%", cardMessage(109), cardMessage(391), done));
    }
    return label;
}
