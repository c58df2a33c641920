/*
 * Saves the decorations on a glyph and whether they sway. The text is the layer count, one record
 * per layer and the wind flag. Reading stores each record's text in its layer, and writing prefers
 * that text over the layer's numbers; the wind's phase, strength and direction are not saved.
 */
#include "components/GlyphTop.h"

#include "components/SaveText.h"

// A layer keeps the text it was read from, so the save holds exactly what was loaded.
std::string GlyphTop::serialize() const
{
    FieldWriter out;
    out.addCount(layers.size());
    // An empty list still writes one empty layer field, so the flag is then the third field;
    // deserialize skips the empty one.
    if (layers.empty())
        out.addRaw("");
    for (const GlyphTopLayer& layer : layers) {
        // Changing the color or offset of a loaded layer does not reach the save while savedText
        // is set.
        if (!layer.savedText.empty()) {
            out.addRaw(layer.savedText);
            continue;
        }
        // Layers made at run time lose the fraction of their offsets: 2.7 is saved as 2.
        out.addRecord(FieldWriter('*')
                          .addInt(layer.glyphId)
                          .addInt(layer.color.r)
                          .addInt(layer.color.g)
                          .addInt(layer.color.b)
                          .addInt(layer.color.a)
                          .addTruncated(layer.xOffset)
                          .addTruncated(layer.yOffset));
    }
    return out.addFlag(wind).str();
}

// Layer pieces that are no numbers read as 0; the wind flag is always the last field.
void GlyphTop::deserialize(std::string_view text)
{
    FieldReader in("GlyphTop", text);
    const std::size_t count = in.readCount("layerCount", CountRule::Lenient);
    std::vector<GlyphTopLayer> read;
    read.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view field = in.readRaw("layer");
        FieldReader record("GlyphTop", field, '*', NumberRule::Tolerant);
        GlyphTopLayer layer;
        layer.glyphId = record.readInt("glyphId");
        const int red = record.readInt("red");
        const int green = record.readInt("green");
        const int blue = record.readInt("blue");
        const int alpha = record.readInt("alpha");
        layer.color = Kelvane::Color(red, green, blue, alpha);
        layer.xOffset = static_cast<float>(record.readInt("xOffset"));
        layer.yOffset = static_cast<float>(record.readInt("yOffset"));
        layer.savedText = std::string(field);
        read.push_back(std::move(layer));
    }
    // Skips whatever lies between the counted layers and the flag.
    while (in.remaining() > 1)
        in.skip("layer");
    const bool readWind = in.readInt("wind") != 0;
    // The members change only after the whole text was read, so a read that throws leaves them
    // untouched.
    layers.insert(layers.end(), read.begin(), read.end());
    wind = readWind;
}
