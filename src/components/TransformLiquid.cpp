/*
 * Saves the target definition and then the liquid limit, and reads them in that order.
 */
#include "components/TransformLiquid.h"

#include "components/SaveText.h"

std::string TransformLiquid::serialize() const
{
    return FieldWriter().addText(swapTo).addInt(liquidLimit).str();
}

void TransformLiquid::deserialize(std::string_view text)
{
    FieldReader in("TransformLiquid", text);
    // Held back until liquidLimit has been read too.
    std::string readSwapTo = in.readText("swapTo");
    liquidLimit = in.readInt("liquidLimit");
    swapTo = std::move(readSwapTo);
}
