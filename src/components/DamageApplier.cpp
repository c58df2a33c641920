/*
 * Writes a hazard's seven settings as one line and reads them back in the same order. No read is
 * guarded by hasMore(), so the text must carry all seven. Loading does not touch lastApplication.
 */
#include "components/DamageApplier.h"

#include "components/SaveText.h"

std::string DamageApplier::serialize() const
{
    return FieldWriter()
        .addInt(minimumDamage)
        .addInt(maximumDamage)
        .addInt(damageType)
        .addExact(duration)
        .addExact(tick)
        .addText(damageAnimation)
        .addFlag(breakOnEntry)
        .str();
}

void DamageApplier::deserialize(std::string_view text)
{
    FieldReader in("DamageApplier", text);
    minimumDamage = in.readInt("minimumDamage");
    maximumDamage = in.readInt("maximumDamage");
    damageType = in.readInt("damageType");
    duration = in.readFloat("duration");
    tick = in.readFloat("tick");
    damageAnimation = in.readText("damageAnimation");
    breakOnEntry = in.readFlag("breakOnEntry");
}
