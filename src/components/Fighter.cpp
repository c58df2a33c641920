/*
 * Saves the two numbers and the attack names as positional fields; the flag stays out and keeps
 * its present value on reading.
 */
#include "components/Fighter.h"

#include "components/SaveText.h"

std::string Fighter::serialize() const
{
    FieldWriter out;
    out.addInt(value1).addInt(value2).addCount(attackNames.size());
    for (const std::string& name : attackNames)
        out.addText(name);
    return out.str();
}

void Fighter::deserialize(std::string_view text)
{
    FieldReader in("Fighter", text);
    value1 = in.readInt("value1");
    value2 = in.readInt("value2");
    // Older texts end here and keep the present names.
    if (!in.hasMore())
        return;
    // A count that is present replaces the default names, so a count of 0 leaves the creature with
    // none.
    const std::size_t count = in.readCount("attackNameCount", CountRule::Lenient);
    attackNames.clear();
    for (std::size_t i = 0; i < count; ++i)
        attackNames.push_back(in.readText("attackName"));
}
