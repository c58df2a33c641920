/*
 * Runs an entity's frame animation and saves its portrait layers. Frames come in through the
 * constructor, which picks the start frame; advanceAnimation then moves frameIndex and frameTime
 * on, and getCurrentFrame reads the result. Reading a text replaces the layers alone and looks up
 * each part's index through one source shared by all glyphs.
 */
#include "components/Glyph.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

#include "Kelvane/util/Random.h"
#include "components/SaveText.h"

namespace {

// Being local to the function, the source is built on first use, whatever the order in which other
// files set up their globals.
Glyph::PartIndexSource& partIndexSource()
{
    static Glyph::PartIndexSource source;
    return source;
}

// The index is looked up once, while a layer is read, so layers read before the source is
// installed keep -1.
int partIndexOf(std::string_view partName)
{
    const Glyph::PartIndexSource& source = partIndexSource();
    return source ? source(partName) : -1;
}

[[noreturn]] void invalidSubscript()
{
    throw std::out_of_range("invalid vector subscript");
}

} // namespace

void Glyph::setPartIndexSource(PartIndexSource source)
{
    partIndexSource() = std::move(source);
}

Glyph::Glyph(std::vector<GlyphFrame> frames, bool randomStart)
    : frames(std::move(frames)), randomStart(randomStart)
{
    // pickStartFrame works on the member; the parameter of the same name has been moved from by
    // now.
    pickStartFrame();
}

// Alpha is not saved: portrait layers are always opaque.
std::string Glyph::serialize() const
{
    return fieldTextOf(*this);
}

void Glyph::writeFields(FieldWriter& out) const
{
    out.addCount(layers.size());
    for (const PortraitLayer& layer : layers) {
        out.record('*')
            .addText(layer.partName)
            .addInt(layer.color.r)
            .addInt(layer.color.g)
            .addInt(layer.color.b)
            .addInt(layer.partType);
    }
}

void Glyph::deserialize(std::string_view text)
{
    FieldReader in("Glyph", text);
    const std::size_t count = in.readCount("layerCount", CountRule::Lenient);
    std::vector<PortraitLayer> read;
    read.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        FieldReader record = in.readRecord("layer", '*');
        PortraitLayer layer;
        layer.partName = record.readText("partName");
        const int red = record.readInt("red");
        const int green = record.readInt("green");
        const int blue = record.readInt("blue");
        layer.color = Kelvane::Color(red, green, blue, 255);
        if (record.hasMore())
            layer.partType = record.readInt("partType");
        // The first layer of a part name wins. A repeated one is dropped only after its record was
        // taken from the text, so the next layer is read from the right place.
        const bool repeated = std::any_of(read.begin(), read.end(), [&](const PortraitLayer& earlier) {
            return earlier.partName == layer.partName;
        });
        if (repeated)
            continue;
        layer.partIndex = partIndexOf(layer.partName);
        read.push_back(std::move(layer));
    }
    // The layers are swapped in last, so a read that throws leaves the old ones in place.
    layers = std::move(read);
}

const GlyphFrame& Glyph::getCurrentFrame() const
{
    if (frames.empty())
        invalidSubscript();
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= frames.size())
        return frames.front();
    return frames[static_cast<std::size_t>(frameIndex)];
}

bool Glyph::isAnimated() const
{
    // The size test must come first, as getCurrentFrame throws on an empty list.
    return frames.size() > 1 && getCurrentFrame().delay > 0;
}

// The walk goes over every frame rather than stopping at the first one not passed, so a short frame
// after a long one can still be skipped.
void Glyph::pickStartFrame()
{
    frameIndex = 0;
    frameTime = 0;
    if (!randomStart)
        return;
    std::int64_t total = 0;
    for (const GlyphFrame& frame : frames)
        total += frame.delay;
    if (!frames.empty() && total > 0) {
        // Delays from a mod could add up past the range of a draw.
        const auto limit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max());
        // The draw is a point in time within one round of the animation. With delays 100 and 50 a
        // draw of 120 passes the first frame and starts 20 milliseconds into the second; a draw of
        // 100 stays in the first.
        int r = Kelvane::randomInt(0, static_cast<std::int32_t>(std::min(total, limit)));
        frameTime = r;
        for (const GlyphFrame& frame : frames) {
            if (r > frame.delay) {
                ++frameIndex;
                r -= frame.delay;
                frameTime = r;
            }
        }
    } else if (frames.size() >= 2) {
        // Without any delays there is no time to draw from, so a frame is picked evenly and
        // frameTime stays 0.
        frameIndex = Kelvane::randomInt(0, static_cast<std::int32_t>(frames.size() - 1));
    }
}

void Glyph::advanceAnimation(int milliseconds)
{
    // The clock runs even without frames. From 590 a step of 20 gives 610, which wraps to 10;
    // exactly 600 stays.
    clock += milliseconds;
    if (clock > 600)
        clock -= 600;
    if (frames.empty())
        return;
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= frames.size())
        invalidSubscript();
    if (frames.size() > 1)
        frameTime += milliseconds;
    const int delay = frames[static_cast<std::size_t>(frameIndex)].delay;
    // At most one frame is passed per call and the surplus is carried over: 90 plus 30 on a delay
    // of 100 leaves 20 for the next frame. A delay of 0 holds its frame for good.
    if (delay > 0 && frameTime > delay) {
        frameTime -= delay;
        frameIndex = static_cast<std::size_t>(frameIndex) + 1 < frames.size() ? frameIndex + 1 : 0;
    }
}
