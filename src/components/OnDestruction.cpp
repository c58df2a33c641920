/*
 * Turns the world changes tied to an entity's destruction into text and back. serialize() writes
 * the fields in a fixed order, with lists led by their count and small groups packed into nested
 * records split by '*'. deserialize() takes them in the same order into a copy, which replaces the
 * component at the end. The parts from enableTeleport on may be missing from the text.
 */
#include "components/OnDestruction.h"

#include <utility>

#include "components/SaveText.h"

namespace {

// An empty list still writes its count of 0, so the fields behind it keep their places.
void writeList(FieldWriter& out, const auto& ids)
{
    out.addCount(ids.size());
    for (const std::string& id : ids)
        out.addText(id);
}

// Reads the count, then that many texts, which leaves the reader at the field behind the list.
std::vector<std::string> readList(FieldReader& in, std::string_view field)
{
    const std::size_t count = in.readCount(field, CountRule::Lenient);
    std::vector<std::string> ids;
    ids.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(in.readText(field));
    return ids;
}

// Any piece other than exactly "1" gives false, even an empty one.
bool readExactFlag(FieldReader& in, std::string_view field)
{
    return in.readRaw(field) == "1";
}

} // namespace

std::string OnDestruction::serialize() const
{
    FieldWriter out;
    writeList(out, destroyGlobally);
    out.addCount(changeGlobally.size());
    for (const auto& [from, to] : changeGlobally) {
        // The replacements are joined into one nested record, so an entry takes two fields however
        // many ids it has: "a" turning into "b" or "c" gives one field for a and one record
        // holding b and c.
        FieldWriter replacements('*');
        for (const std::string& id : to)
            replacements.addText(id);
        out.addText(from).addRecord(replacements);
    }
    out.addCount(changeWeather.size());
    for (const auto& [from, to] : changeWeather)
        out.addRecord(FieldWriter('*').addText(from).addText(to));
    out.addCount(triggerWeather.size());
    for (const WeatherTrigger& trigger : triggerWeather)
        out.addRecord(FieldWriter('*')
                          .addText(trigger.weatherId)
                          .addInt(trigger.regionRadius)
                          .addFlag(trigger.randomMap));
    for (bool flag : {disableDay, disableNight, disableFatigue, disableHearing, drinkableBlood,
                      triggerWeatherNow, infiniteCraftingDurability})
        out.addFlag(flag);
    out.addRecord(FieldWriter('*').addInt(movePlayer.x).addInt(movePlayer.y).addInt(movePlayer.z));
    out.addInt(reduceDurabilityGlobally).addFlag(enableTeleport);
    writeList(out, abilities);
    writeList(out, recipes);
    return out.addText(triggerAnimation).str();
}

// Everything is read before anything is kept, so a text refused halfway leaves the component as it was.
void OnDestruction::deserialize(std::string_view text)
{
    FieldReader in("OnDestruction", text);
    // Starts from the current values, not from an empty component, so what the text does not reach
    // is kept when the copy is moved back.
    OnDestruction read = *this;

    for (std::string& id : readList(in, "destroyGlobally"))
        read.destroyGlobally.insert(std::move(id));

    const std::size_t changes = in.readCount("changeGloballyCount", CountRule::Lenient, 2);
    for (std::size_t i = 0; i < changes; ++i) {
        std::string from = in.readText("changeFrom");
        // An empty field is an empty list, so an entry without replacements survives a save.
        std::vector<std::string> to;
        if (in.nextIsEmpty()) {
            in.skip("changeTo");
        } else {
            FieldReader record = in.readRecord("changeTo", '*');
            // The record carries no count of its own, so its end marks the end of the
            // replacements.
            while (record.hasMore())
                to.push_back(record.readText("id"));
        }
        // try_emplace keeps the first entry, so if the same id comes twice in one text, the second
        // set of replacements is dropped.
        read.changeGlobally.try_emplace(std::move(from), std::move(to));
    }

    const std::size_t weatherChanges = in.readCount("changeWeatherCount", CountRule::Lenient);
    for (std::size_t i = 0; i < weatherChanges; ++i) {
        FieldReader record = in.readRecord("changeWeather", '*');
        std::string from = record.readText("from");
        read.changeWeather.try_emplace(std::move(from), record.readText("to"));
    }

    const std::size_t triggers = in.readCount("triggerWeatherCount", CountRule::Lenient);
    for (std::size_t i = 0; i < triggers; ++i) {
        FieldReader record = in.readRecord("triggerWeather", '*');
        WeatherTrigger trigger;
        trigger.weatherId = record.readText("weatherId");
        trigger.regionRadius = record.readInt("regionRadius");
        trigger.randomMap = record.readFlag("randomMap");
        // Unlike the maps, this list takes every trigger, so loading the same text twice holds
        // each of them twice.
        read.triggerWeather.push_back(std::move(trigger));
    }

    // The order must match the flag list in serialize(), since the pieces are told apart by
    // position alone.
    for (bool* flag : {&read.disableDay, &read.disableNight, &read.disableFatigue, &read.disableHearing,
                       &read.drinkableBlood, &read.triggerWeatherNow, &read.infiniteCraftingDurability})
        *flag = readExactFlag(in, "flag");
    // The tolerant number rule covers this nested record only; the outer reader keeps its own.
    FieldReader position = in.readRecord("movePlayer", '*', NumberRule::Tolerant);
    read.movePlayer.x = position.readInt("x");
    read.movePlayer.y = position.readInt("y");
    read.movePlayer.z = position.readInt("z");
    read.reduceDurabilityGlobally = in.readInt("reduceDurabilityGlobally");

    // From here on each part is read only if text is left, so a text that stops early leaves the
    // later parts as they were.
    if (in.hasMore())
        read.enableTeleport = readExactFlag(in, "enableTeleport");
    if (in.hasMore()) {
        for (std::string& id : readList(in, "ability"))
            read.abilities.push_back(std::move(id));
    }
    if (in.hasMore()) {
        for (std::string& id : readList(in, "recipe"))
            read.recipes.push_back(std::move(id));
    }
    if (in.hasMore())
        read.triggerAnimation = in.readText("triggerAnimation");
    *this = std::move(read);
}
