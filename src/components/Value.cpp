#include "components/Value.h"

#include <cstdint>

#include "components/SaveText.h"

// Written as an unsigned number, so a negative price is read back through the unsigned reader, which
// takes the signed text as well.
std::string Value::serialize() const
{
    return FieldWriter().addUInt(static_cast<std::uint32_t>(price)).str();
}

void Value::deserialize(std::string_view text)
{
    FieldReader in("Value", text);
    price = static_cast<int>(in.readUInt("price"));
}
