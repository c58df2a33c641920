/*
 * Copies, looks up, saves and loads an entity's abilities. A slot holds an index into the
 * abilities list, and last-use times are keyed by ability id. writeFields and deserialize must
 * keep the same order of sections, since the text is read strictly from front to back.
 */
#include "components/AbilityUser.h"

#include "components/AbilityCopyText.h"
#include "components/SaveText.h"

// The members are listed by hand: one left out here starts at its default in the copy, so a new
// member that should survive copying must be added.
AbilityUser::AbilityUser(const AbilityUser& other)
    : Component(other), slots(other.slots), abilities(other.abilities),
      knownAmplifiers(other.knownAmplifiers), queued(other.queued), revengeValues(other.revengeValues), lastUse(other.lastUse),
      activeBar(other.activeBar)
{
}

AbilityUser& AbilityUser::operator=(const AbilityUser& other)
{
    // The same as a copy: what is saved comes over, the use in progress does not.
    if (this != &other)
        *this = AbilityUser(other);
    return *this;
}

float AbilityUser::getCooldown(const Ability& ability) const
{
    const auto found = lastUse.find(ability.id);
    // An ability without a recorded use gives 0. Copies with the same id share one entry.
    return found == lastUse.end() ? 0.0f : found->second;
}

const Ability& AbilityUser::abilityInSlot(int slot) const
{
    if (slot < 0)
        return defaultAbility;
    // Two steps with different failures: a slot number past the slots makes at() throw, while a
    // stored index outside the list gives the default ability. With two abilities, a slot holding
    // 2 or -1 is empty.
    const int index = slots.at(static_cast<std::size_t>(slot));
    if (index < 0 || static_cast<std::size_t>(index) >= abilities.size())
        return defaultAbility;
    return abilities[static_cast<std::size_t>(index)];
}

void AbilityUser::clearUse()
{
    targetEntity = 0;
    targetPositions.clear();
    // Slot 0 is a real slot, so -1 stands for none.
    usedSlot = -1;
    selectedSlot = -1;
    weapon = 0;
}

std::string AbilityUser::serialize() const
{
    return fieldTextOf(*this);
}

void AbilityUser::writeFields(FieldWriter& out) const
{
    out.addCount(slots.size());
    for (int slot : slots)
        out.addInt(slot);
    out.addCount(abilities.size());
    for (const Ability& ability : abilities) {
        FieldWriter copy = out.record('*');
        writeAbilityCopyFields(copy, ability);
    }
    out.addCount(queued.size());
    for (int value : queued)
        out.addInt(value);
    out.addCount(lastUse.size());
    for (const auto& [id, minute] : lastUse)
        out.record('*').addText(id).addExact(minute);
    out.addCount(knownAmplifiers.size());
    for (const std::string& id : knownAmplifiers)
        out.addText(id);
}

void AbilityUser::deserialize(std::string_view text)
{
    FieldReader in("AbilityUser", text);
    const std::size_t slotCount = in.readCount("slotCount", CountRule::Lenient);
    for (std::size_t i = 0; i < slotCount; ++i) {
        const int value = in.readInt("slot");
        // Surplus slots are still read, then dropped, so that the reader stands at the ability
        // count afterwards.
        if (i < slots.size())
            slots[i] = value;
    }

    const std::size_t abilityCount = in.readCount("abilityCount", CountRule::Lenient);
    for (std::size_t i = 0; i < abilityCount; ++i)
        abilities.push_back(readAbilityCopy(in, "ability"));

    const std::size_t queuedCount = in.readCount("queuedCount", CountRule::Lenient);
    queued.clear();
    for (std::size_t i = 0; i < queuedCount; ++i)
        queued.push_back(in.readInt("queued"));

    // Text that ends after the queue is accepted, and lastUse then stays as it was.
    if (in.hasMore()) {
        const std::size_t useCount = in.readCount("lastUseCount", CountRule::Lenient);
        for (std::size_t i = 0; i < useCount; ++i) {
            FieldReader use = in.readRecord("lastUse", '*');
            const std::string id = use.readText("id");
            lastUse[id] = use.readFloat("minute");
        }
    }
    if (in.hasMore()) {
        const std::size_t amplifierCount = in.readCount("amplifierCount", CountRule::Lenient);
        for (std::size_t i = 0; i < amplifierCount; ++i)
            knownAmplifiers.insert(in.readText("amplifier"));
    }
}
