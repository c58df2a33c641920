#pragma once
// Whether a text reads on what lies under it: the contrast of two colours as the readability
// guidelines for text reckon it, and the core mod's own colour of a colour type.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "Kelvane/render/Color.h"
#include "SourceTree.h"
#include "data/assets/AssetFile.h"

inline double relativeLuminance(const Kelvane::Color& colour)
{
    const auto linear = [](std::uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

// 1 for the same colour, 21 for black on white; text wants 4.5 at least.
inline double textContrast(const Kelvane::Color& a, const Kelvane::Color& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline std::optional<Kelvane::Color> coreColourOfType(int type)
{
    const std::filesystem::path folder = sourceRoot() / "data/mods/core_2";
    std::ifstream in(folder / "assets.json");
    const AssetFile assets = readAssetFile(nlohmann::json::parse(in), folder.string(), "assets.json");
    const auto colour = std::find_if(assets.guiColors.begin(), assets.guiColors.end(),
                                     [&](const auto& entry) { return entry.first == type; });
    if (colour == assets.guiColors.end())
        return std::nullopt;
    return colour->second;
}
