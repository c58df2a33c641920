#include "core/maps/TileText.h"

#include <charconv>
#include <climits>
#include <vector>

#include "Kelvane/util/TextUtils.h"
#include "components/SaveText.h"

namespace {

// A decimal that fills the whole field, optionally signed.
template <typename Number> bool readWhole(std::string_view field, Number& value)
{
    const char* end = field.data() + field.size();
    const auto [stop, problem] = std::from_chars(field.data(), end, value);
    return problem == std::errc{} && stop == end && !field.empty();
}

} // namespace

void forEachTileText(
    std::string_view text, int width, int height,
    const std::function<void(int x, int y, const std::vector<std::string_view>& layers)>& tile)
{
    if (width <= 0 || height <= 0)
        return;
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    const std::vector<std::string_view> pieces = Kelvane::splitStringViews(text, ',');
    const std::size_t tiles = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < pieces.size() && i < tiles; ++i)
        if (!pieces[i].empty())
            tile(static_cast<int>(i % static_cast<std::size_t>(width)),
                 static_cast<int>(i / static_cast<std::size_t>(width)),
                 Kelvane::splitStringViews(pieces[i], '*'));
}

void appendLayerText(std::string& out, const TileLayer& layer)
{
    appendEscapedText(out, layer.name);
    out += '|';
    out += std::to_string(static_cast<unsigned>(layer.entityId));
    out += layer.remembered ? "|1" : "|0";
    if (layer.transitionGlyph == -1)
        return;
    out += '|';
    out += std::to_string(layer.transitionGlyph);
    for (std::uint8_t channel : {layer.transitionColor.r, layer.transitionColor.g, layer.transitionColor.b}) {
        out += '|';
        out += std::to_string(channel);
    }
}

std::optional<LayerText> parseLayerText(std::string_view text, std::string& error)
{
    const std::vector<std::string_view> fields = Kelvane::splitStringViews(text, '|');
    if (fields.size() != 3 && fields.size() != 7) {
        error = "a layer has " + std::to_string(fields.size()) + " fields, not 3 or 7";
        return std::nullopt;
    }
    LayerText layer;
    layer.name = unescapeText(fields[0]);
    unsigned long id = 0;
    if (!readWhole(fields[1], id) || id > static_cast<unsigned long>(INT_MAX)) {
        error = "bad entity id '" + std::string(fields[1].substr(0, 40)) + "'";
        return std::nullopt;
    }
    layer.entityId = static_cast<int>(id);
    layer.remembered = fields[2] == "1";
    if (fields.size() == 7) {
        int values[4] = {};
        for (std::size_t i = 0; i < 4; ++i)
            if (!readWhole(fields[3 + i], values[i])) {
                error = "bad transition field '" + std::string(fields[3 + i].substr(0, 40)) + "'";
                return std::nullopt;
            }
        layer.transitionGlyph = values[0];
        layer.transitionColor = Kelvane::Color(values[1], values[2], values[3], 255);
    }
    return layer;
}
