// Fuzzes the reader of a level's tile text: every tile piece and layer text of any input must be
// split and read without a crash, and a layer text it accepts must write a text that reads back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/maps/TileText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the level's size, so that short texts still cover many shapes.
    const int width = data[0] % 16 + 1;
    const int height = data[1] % 16 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    forEachTileText(text, width, height, [&](int x, int y, const std::vector<std::string_view>& layers) {
        if (x < 0 || y < 0 || x >= width || y >= height || layers.empty())
            __builtin_trap();
        for (std::string_view layerText : layers) {
            std::string error;
            const std::optional<LayerText> read = parseLayerText(layerText, error);
            if (!read) {
                if (error.empty())
                    __builtin_trap();
                continue;
            }
            TileLayer layer;
            layer.name = read->name;
            layer.entityId = read->entityId;
            layer.remembered = read->remembered;
            layer.transitionGlyph = read->transitionGlyph;
            layer.transitionColor = read->transitionColor;
            std::string written;
            appendLayerText(written, layer);
            const std::optional<LayerText> again = parseLayerText(written, error);
            if (!again || again->name != read->name || again->entityId != read->entityId ||
                again->remembered != read->remembered || again->transitionGlyph != read->transitionGlyph ||
                (read->transitionGlyph != -1 && !(again->transitionColor == read->transitionColor)))
                __builtin_trap();
        }
    });
    return 0;
}
