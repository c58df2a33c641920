#include "core/maps/TileText.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "components/SaveText.h"

namespace {

// A decimal that fills the whole field, optionally signed.
template <typename Number> bool readWhole(std::string_view field, Number& value)
{
    const char* end = field.data() + field.size();
    const auto [stop, problem] = std::from_chars(field.data(), end, value);
    return problem == std::errc{} && stop == end && !field.empty();
}

// A level's layers name a few definitions over and over, a ground and a wall on every tile of rock:
// the escaped text of the last few names is kept. A layer's name is kept once for the whole run, so
// its place stands for it.
class EscapedNames
{
  public:
    void append(std::string& out, const std::string& name)
    {
        for (const Known& known : names)
            if (known.name == &name) {
                out += known.text;
                return;
            }
        Known& replaced = names[next];
        next = (next + 1) % names.size();
        replaced.name = &name;
        replaced.text.clear();
        appendEscapedText(replaced.text, name);
        out += replaced.text;
    }

  private:
    struct Known
    {
        const std::string* name = nullptr;
        std::string text;
    };
    std::array<Known, 4> names;
    std::size_t next = 0;
};

} // namespace

void appendLayerText(std::string& out, const TileLayer& layer)
{
    thread_local EscapedNames escaped;
    escaped.append(out, layer.name.str());
    // A region file holds tens of thousands of layers: the numbers go in as one append.
    std::array<char, 64> buffer;
    char* at = buffer.data();
    char* const end = buffer.data() + buffer.size();
    const auto field = [&](auto number) {
        // Never full: the longest layer's numbers take 37 characters.
        if (at == end)
            return;
        *at++ = '|';
        at = std::to_chars(at, end, number).ptr;
    };
    field(static_cast<unsigned>(layer.entityId));
    field(layer.remembered ? 1 : 0);
    if (layer.transitionGlyph != -1) {
        field(layer.transitionGlyph);
        for (std::uint8_t channel :
             {layer.transitionColor.r, layer.transitionColor.g, layer.transitionColor.b})
            field(static_cast<unsigned>(channel));
    }
    out.append(buffer.data(), static_cast<std::size_t>(at - buffer.data()));
}

std::optional<LayerText> parseLayerText(std::string_view text, std::string& error)
{
    // Seven fields at most are kept; more are only counted, for the error.
    constexpr std::size_t kMostFields = 7;
    std::array<std::string_view, kMostFields> fields;
    std::size_t count = 0;
    std::size_t from = 0;
    while (true) {
        const std::size_t bar = text.find('|', from);
        const std::string_view field =
            text.substr(from, bar == std::string_view::npos ? text.size() - from : bar - from);
        if (count < kMostFields)
            fields[count] = field;
        ++count;
        if (bar == std::string_view::npos)
            break;
        from = bar + 1;
    }
    if (count != 3 && count != 7) {
        error = "a layer has " + std::to_string(count) + " fields, not 3 or 7";
        return std::nullopt;
    }
    LayerText layer;
    layer.name = unescapeText(fields[0]);
    unsigned long id = 0;
    if (!readWhole(fields[1], id) || id > static_cast<unsigned long>(largestSavedEntityId)) {
        error = "bad entity id '" + std::string(fields[1].substr(0, 40)) + "'";
        return std::nullopt;
    }
    layer.entityId = static_cast<int>(id);
    layer.remembered = fields[2] == "1";
    if (count == 7) {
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
