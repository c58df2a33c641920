#include "components/Resurrector.h"

#include "components/SaveText.h"

std::string Resurrector::serialize() const
{
    return FieldWriter()
        .addInt(position.x)
        .addInt(position.y)
        .addInt(position.z)
        .addHundredths(healthRestore)
        .str();
}

// Pieces that are no numbers read as 0; all four must be there.
void Resurrector::deserialize(std::string_view text)
{
    FieldReader in("Resurrector", text, '|', NumberRule::Tolerant);
    Kelvane::GridPosition read;
    read.x = in.readInt("x");
    read.y = in.readInt("y");
    read.z = in.readInt("z");
    healthRestore = in.readHundredths("healthRestore");
    position = read;
}
