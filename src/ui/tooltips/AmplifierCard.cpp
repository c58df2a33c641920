/*
 * Describes an amplifier in text and draws that text as a hover card. The description is built
 * from three sources in a fixed order: named effects, plain bonuses, then changes to range, times
 * and costs. The helpers return finished lines ending in a newline, or nothing, so their results
 * can simply be joined. The drawing part measures these texts to size the card, then stacks title,
 * rule, bonuses and description downwards from its top edge, with the amplifier's type at the
 * right.
 */
#include "ui/tooltips/AmplifierCard.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/util/TextUtils.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/skills/AbilityAmplifier.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/ColorText.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WeatherDatabase.h"
#include "systems/abilities/AbilityProcessor.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kCardBackgroundImage = 15;
constexpr int kCardSeparatorImage = 17;
constexpr int kTitleColourType = 8;
constexpr int kTooltipColourType = 6;
constexpr int kDescriptionColourType = 13;

std::string message(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

std::string kindName(int kind)
{
    return MessageDatabase::instance().getAbilityEffect(kind);
}

// Gives the plus sign that number formatting leaves out. Negative values bring their own minus and
// zero stays bare: 5, -5 and 0 read "+5", "-5" and "0".
std::string signOf(float value)
{
    return value > 0.0f ? "+" : "";
}

float asReal(const EffectValue& value)
{
    return value.asFloat();
}

// Falls back to the id when the definition is no object or has no text as its name. The is_string
// test is needed because get<std::string> throws on other types.
std::string definitionName(const std::string& id)
{
    const nlohmann::json& found = EntityDatabase::instance().getDefinitionJson(id);
    if (found.is_object()) {
        if (const auto name = found.find("name"); name != found.end() && name->is_string())
            return name->get<std::string>();
    }
    return id;
}

// Builds the text for an effect that refers to something by name, such as an entity, tag, weather
// or ability effect. The figure that goes with it isn't in the entry but in the amplifier's
// secondaryValues, and for kind 102 also in stackValues, both looked up by the same kind. Kinds
// not handled here add no text.
std::string namedValueLines(const AbilityAmplifier& amp, const NamedAbilityEffect& entry)
{
    // The case labels here and in bonusLines are the numeric values of EffectKind, so renumbering
    // that enum would attach the wrong wording without a compile error.
    const int kind = static_cast<int>(entry.kind);
    const auto found = amp.secondaryValues.find(entry.kind);
    const EffectValue secondary = found != amp.secondaryValues.end() ? found->second : EffectValue{};
    switch (kind) {
    case 5:
    case 20:
    case 43: {
        const float chance = asReal(secondary);
        // A chance outside the open range from 0.01 to 1 is shown as certain: 0.25 gives 25%,
        // while 0 and 1 both give 100%.
        const float shown = chance > 0.01f && chance < 1.0f ? chance : 1.0f;
        return fmt::format("{}: {} ({}%)\n", kindName(kind), definitionName(entry.name), shown * 100.0f);
    }
    case 8: return fmt::format("{}: {}\n", kindName(kind), CharacterDatabase::instance().tagById(entry.name));
    case 57: return fmt::format("{}: {}\n", kindName(kind), WeatherDatabase::instance().findWeather(entry.name).name);
    // Makes two lines, the second giving the secondary value as a range.
    case 82:
        return fmt::format("{}: +1 / {}\n{}: {}\n", kindName(kind), definitionName(entry.name), message(12),
                           secondary.asInt());
    case 100:
        return fmt::format("{} {}\n", AbilityDatabase::instance().getEffect(entry.name).name, secondary.asInt());
    // Combines three figures: a third value of 0.5 reads as 0.50, followed by the name of the
    // effect kind held in the secondary value and, after the slash, the named effect.
    case 102: {
        const auto third = amp.stackValues.find(entry.kind);
        const float thirdValue = third != amp.stackValues.end() ? third->second.asFloat() : 0.0f;
        return fmt::format("{}: {:.2f} {} / {}\n", kindName(kind), thirdValue, kindName(secondary.asInt()),
                           AbilityDatabase::instance().getEffect(entry.name).name);
    }
    case 103:
        return fmt::format("{}: {:.0f}% {}\n", kindName(kind), asReal(secondary) * 100.0f,
                           AbilityDatabase::instance().getEffect(entry.name).name);
    default: return "";
    }
}

bool kindIn(int kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Chooses the wording by kind. The lists are tried from top to bottom before the switch, so a kind
// put in a list never reaches its case below. A new kind needs a place in one of them, or it
// yields an empty text and the card doesn't mention it.
std::string bonusLines(const AbilityAmplifier& amp, const AbilityEffect& bonus)
{
    const int kind = static_cast<int>(bonus.kind);
    const int value = bonus.value.asInt();
    const float real = bonus.value.asFloat();
    const auto secondaryOf = amp.secondaryValues.find(bonus.kind);
    const bool hasSecondary = secondaryOf != amp.secondaryValues.end();
    const EffectValue secondary = hasSecondary ? secondaryOf->second : EffectValue{};
    const auto thirdOf = amp.stackValues.find(bonus.kind);
    const float third = thirdOf != amp.stackValues.end() ? thirdOf->second.asFloat() : 0.0f;
    MessageDatabase& texts = MessageDatabase::instance();
    const std::string name = kindName(kind);
    // Whole numbers with a sign.
    if (kindIn(kind, {1, 3, 12, 15, 19, 22, 23, 25, 26, 27, 34, 36, 40, 46, 48, 49, 50, 51, 52, 53, 54, 55, 56, 59, 70,
                      78, 94, 95, 98, 101}))
        return fmt::format("{}: {}{}\n", name, signOf(static_cast<float>(value)), value);
    // Fractions shown as whole percentages without a plus: 0.25 reads "25%".
    if (kindIn(kind, {2, 35, 67, 69, 74, 84, 91, 96, 97}))
        return fmt::format("{}: {:.0f}%\n", name, real * 100.0f);
    // The value is a span with two ends. Equal ends collapse to one signed number, so 3 and 3 read
    // "+3", while 3 and 7 read "3 - 7" with no sign.
    if (kind == 4 || kind == 10) {
        const int second = bonus.value.second;
        if (value == second)
            return fmt::format("{}: {}{}\n", name, signOf(static_cast<float>(value)), value);
        return fmt::format("{}: {} - {}\n", name, value, second);
    }
    // These kinds are shown by name alone; their value doesn't appear.
    if (kindIn(kind, {6, 14, 17, 18, 24, 29, 31, 33, 38, 41, 45, 61, 81, 83, 85, 86, 89, 90, 92, 93}))
        return name + "\n";
    // Signed figures with two decimals: 1.5 reads "+1.50".
    if (kindIn(kind, {7, 9, 32, 37, 39, 42, 60, 76, 80}))
        return fmt::format("{}: {}{:.2f}\n", name, signOf(real), real);
    switch (kind) {
    case 11: return fmt::format("{}: {}\n", name, texts.getDamageType(value).text);
    case 13:
        return fmt::format("{} {} {}{}\n", texts.getDamageType(secondary.asInt()).text, name,
                           signOf(static_cast<float>(value)), value);
    case 16: {
        const auto shape = texts.aoeShapes.find(value);
        // An unknown shape is logged and leaves the part after the colon empty, so the rest of the
        // card is still built. As the card's text is rebuilt on each draw, the log line repeats
        // while it is shown.
        if (shape == texts.aoeShapes.end()) {
            Kelvane::getLogger("errors.log")->error("Unable to determine ability shape {}.", value);
            return fmt::format("{}: {}\n", name, "");
        }
        return fmt::format("{}: {}\n", name, shape->second);
    }
    case 21: return fmt::format("{} {} {}\n", name, message(12), value);
    case 28: {
        // The target types come from the ability code's own list, so the text follows it when that
        // list changes. An empty line sets them apart from the name.
        std::vector<std::string> targets;
        for (int target : chainTargetTypes())
            targets.push_back(texts.getAbilityTarget(target));
        return fmt::format("{}\n\n{}: {}\n", name, message(596), Kelvane::joinStrings(targets, ", "));
    }
    case 44: return fmt::format("{}: {}\n", name, kindName(value));
    case 47: return fmt::format("{} {}\n", name, value);
    // Values above 100 give no line at all.
    case 58: return value <= 100 ? fmt::format("{}: {}\n", name, value) : "";
    // The value is itself an effect kind and is named in both lines. The second line takes its
    // wording from message 604 when the secondary value is 4 and from 603 otherwise, filled with
    // the third value as a percentage.
    case 63:
        return fmt::format("{}: {}\n", name, kindName(value)) +
               Kelvane::safeFormat(message(secondary.asInt() == 4 ? 604 : 603), third * 100.0f, kindName(value)) + "\n";
    case 64: {
        std::string lines = fmt::format("{}: {}{:.0f}%\n", name, signOf(real), real * 100.0f);
        // The requirement line depends on the secondary value being present, not on its size, so a
        // stored 0 still adds it.
        if (hasSecondary)
            lines += fmt::format("{}{}\n", message(159), kindName(secondary.asInt()));
        return lines;
    }
    case 65: return fmt::format("{} {} +{:.0f}%\n", name, kindName(value), asReal(secondary) * 100.0f);
    case 66:
        return fmt::format("{}: {}{}\n", name, value,
                           secondary.asInt() != 0 ? fmt::format(" ({})", texts.getAbilityTarget(secondary.asInt())) : "");
    case 68:
    case 79:
    case 105: return fmt::format("{}: {}\n", name, value);
    // The damage type comes from the secondary value. floor goes towards the lower number on both
    // sides of zero: 0.125 gives +12, but -0.125 gives -13.
    case 73:
        return fmt::format("{} {} {}{}%\n", texts.getDamageType(secondary.asInt()).text, name, signOf(real),
                           std::floor(real * 100.0f));
    case 75:
    case 77: return fmt::format("{}: +1 / {:.0f}%\n", name, real * 100.0f);
    case 87: return fmt::format("{} +({} - {}) / {}\n", name, value, secondary.asInt(), message(12));
    case 88: return fmt::format("{} +{:.1f}\n", name, real);
    default: return "";
    }
}

// Lists the changes to the ability's own figures and leaves out those that are 0. Health cost is
// shown only when it rises, so its plus is fixed in the text.
std::string adjustmentLines(const AbilityAmplifier& amp)
{
    std::string lines;
    if (amp.range != 0)
        lines += fmt::format("{}: {}{} ({})\n", message(12), signOf(static_cast<float>(amp.range)), amp.range, message(574));
    // Written without a sign because a melee range replaces the ability's range, whereas the range
    // above is added to it.
    if (amp.rangeMelee != 0)
        lines += fmt::format("{}: {}\n", message(12), amp.rangeMelee);
    if (amp.duration != 0)
        lines += fmt::format("{}: {}{}\n", message(69), signOf(static_cast<float>(amp.duration)), amp.duration);
    if (amp.castTime != 0.0f)
        lines += fmt::format("{}: {}{:.2f}\n", message(70), signOf(amp.castTime), amp.castTime);
    if (amp.cooldown != 0.0f)
        lines += fmt::format("{}: {}{:.2f}\n", message(272), signOf(amp.cooldown), amp.cooldown);
    if (amp.costStamina != 0)
        lines += fmt::format("{} {}: {}{}\n", message(17), message(464), signOf(static_cast<float>(amp.costStamina)),
                             amp.costStamina);
    if (amp.costHealth > 0)
        lines += fmt::format("{} {}: +{}\n", message(16), message(464), amp.costHealth);
    return lines;
}

} // namespace

// The result has no newline at its end and is empty when the amplifier changes nothing that has a
// wording.
std::string describeAmplifier(const AbilityAmplifier& amplifier)
{
    std::string text;
    for (const NamedAbilityEffect& entry : amplifier.namedEffects)
        text += namedValueLines(amplifier, entry);
    for (const AbilityEffect& bonus : amplifier.effects) {
        const int kind = static_cast<int>(bonus.kind);
        // Kinds outside 1 to kHighestEffectKind are passed over before any name is looked up for
        // them.
        if (kind >= 1 && kind <= kHighestEffectKind)
            text += bonusLines(amplifier, bonus);
    }
    text += adjustmentLines(amplifier);
    // Drops the newline of the last line, which would add an empty row to the measured height. The
    // test comes first since pop_back on an empty string is undefined.
    if (!text.empty())
        text.pop_back();
    return text;
}

void drawAmplifierTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor, const std::string& amplifierName)
{
    const HoverCard hoverCard(renderer, anchor);
    if (!hoverCard.shown())
        return;
    const float u = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const AbilityAmplifier& amplifier = SkillDatabase::instance().getAmplifier(amplifierName);
    // A type the mods give no name is drawn without its heading: throwing here took the whole skills
    // tab's drawing with it for as long as the pointer rested on the slot.
    const auto& typeNames = MessageDatabase::instance().abilityAmplifierTypes;
    const auto typeName = typeNames.find(amplifier.type);
    const std::string typeText = typeName != typeNames.end() ? typeName->second : std::string();
    const float p7 = std::floor(7.0f * u);
    // The width never falls below that of scale 3, while the other spacing follows the real scale.
    // At scale 3 the card is 450 wide and p7 is 21, which leaves 408 for text.
    const float width = std::floor(std::max(u, 3.0f) * 150.0f);
    const int inner = static_cast<int>(width - 2.0f * p7);

    Kelvane::TextLabel title(amplifier.name, assets.getColor(kTitleColourType), 0);
    title.wrapWidth = inner;
    Kelvane::TextLabel type(fmt::format("{}\n", typeText), assets.getColor(kTooltipColourType), 2);
    type.wrapWidth = inner;
    // Measured before the bonuses get their wrap width, because they share rows with the type.
    // With 408 inside, a type 60 wide and scale 3, the bonuses wrap at 408 - 60 - 30 = 318 and
    // stay clear of it.
    const float typeWidth = renderer.measureText(type).x;
    Kelvane::TextLabel bonuses(describeAmplifier(amplifier), assets.getColor(kTooltipColourType), 0);
    bonuses.wrapWidth = static_cast<int>(static_cast<float>(inner) - typeWidth - 10.0f * u);
    // The leading newline leaves an empty row after the bonuses; without a description there is
    // none. The label is white because the colour comes from the tag around the text.
    Kelvane::TextLabel description(
        colorText((amplifier.description.empty() ? "" : "\n") + amplifier.description,
                  assets.getColor(kDescriptionColourType).packed()),
        Kelvane::WHITE, 0);
    description.wrapWidth = inner;

    const Kelvane::Texture& box = assets.getUiImage(kCardBackgroundImage);
    const Kelvane::Texture& separator = assets.getUiImage(kCardSeparatorImage);
    const float pad = std::floor(4.0f * u);
    const float separatorHeight = static_cast<float>(separator.height) * u;
    const auto lineHeight = static_cast<float>(renderer.getFontHeight());
    const float bonusHeight = renderer.measureText(bonuses).y;
    const float height = std::floor(separatorHeight + 4.0f * pad + bonusHeight + renderer.measureText(title).y +
                                    renderer.measureText(description).y);
    float x = std::floor(2.0f * u + anchor.x() + anchor.width);
    float top = std::floor(2.0f * u + anchor.y() + anchor.height);
    // Without room on the right the card goes to the left of the anchor, with the same gap of two
    // units.
    if (x + width > GlobalSettings::instance().resolutionSize().x)
        x = std::floor(anchor.x() - 2.0f * u - width);
    // The card hangs down from top, so a tall one can pass the lower edge of the window. With top
    // at 300, a height of 400 and scale 3, top rises by 106 to 406 and the lower edge ends at 6.
    if (top - height < 0.0f)
        top += std::floor(std::fabs(top - height) + 2.0f * u);

    const Kelvane::Rect card(x, top - height, width, height);
    const Kelvane::Rect rule(x + p7, std::floor(top - 2.0f * pad - lineHeight - separatorHeight / 2.0f), width - 2.0f * p7,
                             separatorHeight);
    renderer.drawTexture(card, box, 199.0f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), u);
    renderer.drawTexture(rule, separator, 199.1f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), u);
    // One line height skips the title row, the second brings the position down to the lower side
    // of the first bonus line, where drawText expects it.
    const float bonusTop = top - 3.0f * pad - separatorHeight - 2.0f * lineHeight;
    const auto place = [&renderer](Kelvane::TextLabel& label, float at, float y) {
        renderer.drawText(label, {std::floor(at), std::floor(y)}, 199.2f, 0.0f, -100.0f, {-1.0f, -1.0f});
    };
    place(title, x + p7, top - pad - lineHeight);
    place(bonuses, x + p7, bonusTop);
    place(type, x + width - p7, bonusTop);
    // Starts where the measured bonuses end, so a change to their wrap width or text must come
    // before the measuring above.
    place(description, x + p7, bonusTop - bonusHeight);
}
