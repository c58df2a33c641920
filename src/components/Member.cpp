/*
 * Saves a person's memberships, position and keyed values as text and reads them back by position,
 * so both methods must keep the same field order.
 */
#include "components/Member.h"

#include "components/SaveText.h"

std::string Member::serialize() const
{
    FieldWriter out;
    out.addInt(family)
        .addRaw("0")
        .addInt(x)
        .addInt(y)
        .addInt(z)
        .addUInt(workplace)
        .addUInt(caravan)
        .addUInt(company)
        .addCount(values.size());
    for (const auto& [key, value] : values)
        out.addInt(key).addInt(value);
    out.addUInt(value1);
    return out.str();
}

// Workplace, caravan and company are read unsigned, as written: ids past 2^31 would not read back
// through the signed conversion.
void Member::deserialize(std::string_view text)
{
    FieldReader in("Member", text);
    family = in.readInt("family");
    // Steps over the fixed "0" that serialize() writes after family; without this, x would take it
    // and every later field would shift by one.
    in.skip("placeholder");
    x = in.readInt("x");
    y = in.readInt("y");
    z = in.readInt("z");
    workplace = in.readUInt("workplace");
    caravan = in.readUInt("caravan");
    company = in.readUInt("company");
    const std::size_t count = in.readCount("valueCount", CountRule::Standard, 2);
    for (std::size_t i = 0; i < count; ++i) {
        const int key = in.readInt("valueKey");
        const int value = in.readInt("value");
        // emplace adds to the map already held and does not replace: if key 3 holds 5, a text
        // giving 3 and 9 leaves 5.
        values.emplace(key, value);
    }
    if (in.hasMore())
        value1 = in.readUInt("value1");
}
