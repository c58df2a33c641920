#include "components/Skills.h"

#include <algorithm>
#include <utility>

#include "components/SaveText.h"

namespace {

struct KnownSkills
{
    std::vector<std::string> ids;
    // Grows with each new set of ids, so a table laid out by an older one is not read by index.
    std::uint64_t layout = 0;
    SkillTable levels;
    SkillTable maxLevels;
    SkillTable experience;
};

KnownSkills& knownSkills()
{
    static KnownSkills known;
    return known;
}

int valueOrZero(const SkillTable& values, const std::string& key)
{
    const auto found = values.find(key);
    return found == values.end() ? 0 : found->second;
}

// Loading gives an untouched skill its defaults again, so it is not written.
bool isUntouched(int level, int maximum, int gained)
{
    return level <= 0 && gained <= 1 && maximum < 11;
}

} // namespace

void Skills::setKnownSkillIds(std::vector<std::string> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    KnownSkills& known = knownSkills();
    known.ids = std::move(ids);
    ++known.layout;
    known.levels = SkillTable::laidOut(known.ids, 0, known.layout);
    known.maxLevels = SkillTable::laidOut(known.ids, 10, known.layout);
    known.experience = SkillTable::laidOut(known.ids, 0, known.layout);
}

SkillKey Skills::keyOf(std::string_view id)
{
    const KnownSkills& known = knownSkills();
    const auto found =
        std::lower_bound(known.ids.begin(), known.ids.end(), id,
                         [](const std::string& held, std::string_view wanted) { return held < wanted; });
    if (found == known.ids.end() || *found != id)
        return {id, 0, 0};
    return {id, static_cast<std::size_t>(found - known.ids.begin()), known.layout};
}

Skills::Skills()
    : levels(knownSkills().levels), maxLevels(knownSkills().maxLevels), experience(knownSkills().experience)
{
}

std::string Skills::serialize() const
{
    return fieldTextOf(*this);
}

void Skills::writeFields(FieldWriter& out) const
{
    struct Touched
    {
        const std::string* id;
        int level;
        int maximum;
        int gained;
    };
    std::vector<Touched> touched;
    touched.reserve(levels.size());
    for (const auto& [id, level] : levels) {
        const int maximum = valueOrZero(maxLevels, id);
        const int gained = valueOrZero(experience, id);
        if (!isUntouched(level, maximum, gained))
            touched.push_back({&id, level, maximum, gained});
    }
    out.addCount(touched.size());
    for (const Touched& skill : touched)
        out.record('*').addText(*skill.id).addInt(skill.level).addInt(skill.maximum).addInt(skill.gained);

    FieldWriter unlocked = out.record('*');
    for (const std::string& id : unlockedMilestones)
        unlocked.addText(id);

    out.addCount(milestoneEntries.size());
    for (const auto& [id, entries] : milestoneEntries) {
        FieldWriter list = out.record('*');
        list.addText(id);
        if (entries.empty())
            list.addRaw("");
        for (const SkillMilestoneEntry& entry : entries)
            list.record('&').addInt(entry.value1).addInt(entry.value2).addFlag(entry.flag);
    }
    out.addText(note);
}

void Skills::deserialize(std::string_view text)
{
    FieldReader in("Skills", text);
    const std::size_t skillCount = in.readCount("skillCount", CountRule::Lenient);
    for (std::size_t i = 0; i < skillCount; ++i) {
        FieldReader skill = in.readRecord("skill", '*');
        const std::string id = skill.readText("id");
        levels[id] = skill.readInt("level");
        maxLevels[id] = skill.readInt("maxLevel");
        experience[id] = skill.readInt("experience");
    }

    FieldReader unlocked = in.readRecord("unlockedMilestones", '*');
    while (unlocked.hasMore()) {
        std::string id = unlocked.readText("milestone");
        if (!id.empty())
            unlockedMilestones.insert(std::move(id));
    }

    const std::size_t listCount = in.readCount("milestoneListCount", CountRule::Lenient);
    for (std::size_t i = 0; i < listCount; ++i) {
        FieldReader list = in.readRecord("milestoneList", '*');
        std::string id = list.readText("milestone");
        std::vector<SkillMilestoneEntry> entries;
        while (list.hasMore()) {
            // An empty list is written as its id and one empty piece, which holds no entry.
            if (list.nextIsEmpty()) {
                list.skip("entry");
                continue;
            }
            FieldReader numbers = list.readRecord("entry", '&', NumberRule::Tolerant);
            SkillMilestoneEntry entry;
            entry.value1 = numbers.readInt("value1");
            entry.value2 = numbers.readInt("value2");
            entry.flag = numbers.readFlag("flag");
            entries.push_back(entry);
        }
        milestoneEntries.emplace(std::move(id), std::move(entries));
    }
    note = in.readText("note");
}
