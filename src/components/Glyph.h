#pragma once
// The entity's picture: its animation frames in the tile sheet and, for characters, the portrait
// layers. Only the layers are saved; frames and animation state come from the definition again.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvane/render/Color.h"
#include "components/Component.h"

class FieldWriter;

struct GlyphFrame
{
    // Selects the picture in the tile sheet.
    int cell = 0;
    Kelvane::Color color;
    // Milliseconds.
    int delay = 0;

    bool operator==(const GlyphFrame&) const = default;
};

struct PortraitLayer
{
    // -1 when the portrait registry does not know the part.
    int partIndex = -1;
    std::string partName;
    Kelvane::Color color{0, 0, 0, 255};
    int partType = 0;

    bool operator==(const PortraitLayer&) const = default;
};

struct Glyph : Component
{
    // The portrait registry answers part indexes once it is loaded; until then every part reads -1.
    using PartIndexSource = std::function<int(std::string_view partName)>;
    static void setPartIndexSource(PartIndexSource source);

    Glyph() = default;
    Glyph(std::vector<GlyphFrame> frames, bool randomStart);

    std::string serialize() const override;
    // The fields of serialize(), into a file's writer.
    void writeFields(FieldWriter& out) const;
    // Replaces the layers; frames and animation state are left alone.
    void deserialize(std::string_view text) override;
    bool operator==(const Glyph&) const = default;

    // The first frame when the index is outside the list; throws std::out_of_range without frames.
    const GlyphFrame& getCurrentFrame() const;
    bool isAnimated() const;
    void pickStartFrame();
    // Throws std::out_of_range when the frame index is outside a non-empty list.
    void advanceAnimation(int milliseconds);

    std::vector<GlyphFrame> frames;
    std::vector<PortraitLayer> layers;
    // A cell of the portrait sheet drawn after the layers.
    int overlayCell = 0;
    // Not 0 while the player deals with the entity; not saved.
    int highlight = 0;
    int frameIndex = 0;
    int frameTime = 0;
    // Wraps at 600 milliseconds.
    int clock = 0;
    bool randomStart = false;
};

template <> struct Kelvane::ComponentTypeId<Glyph> : ComponentTypeIdOf<ComponentType::Glyph>
{
};
