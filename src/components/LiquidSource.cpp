#include "components/LiquidSource.h"

#include "components/SaveText.h"

std::string LiquidSource::serialize() const
{
    return FieldWriter().addInt(liquidType).addInt(amount).addFlag(open).str();
}

// Pieces that are no numbers read as 0. A loaded source counts as changed.
void LiquidSource::deserialize(std::string_view text)
{
    FieldReader in("LiquidSource", text, '|', NumberRule::Tolerant);
    const int readType = in.readInt("liquidType");
    amount = in.readInt("amount");
    liquidType = readType;
    if (in.hasMore())
        open = in.readFlag("open");
    changed = true;
}
