#pragma once
// One picture a character portrait is layered from (a lock of hair, a face, a background...), the cell
// of the portraits tile sheet that holds it, the colours it may be tinted with and for whom it may be
// used. Part types number the groups of the layered source image and give the drawing order.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvane/render/Color.h"

namespace PortraitPartType {
inline constexpr int background = 1;
inline constexpr int hairBackTied = 2;
inline constexpr int hairBackShort = 3;
inline constexpr int hairBackMedium = 4;
inline constexpr int hairBackLong = 5;
inline constexpr int baseBody = 6;
inline constexpr int clothesBeneath = 7;
inline constexpr int clothesTop = 8;
inline constexpr int baseFace = 9;
inline constexpr int hairBaseShort = 10;
inline constexpr int hairBaseRandom = 11;
inline constexpr int ears = 12;
inline constexpr int wrinkles = 13;
inline constexpr int eyesBackground = 14;
inline constexpr int tattoos = 15;
inline constexpr int faceFeatures = 16;
inline constexpr int eyes = 17;
inline constexpr int brows = 18;
inline constexpr int mouths = 19;
inline constexpr int scars = 20;
inline constexpr int beard = 21;
inline constexpr int mustache = 22;
inline constexpr int nose = 23;
inline constexpr int accessories = 24;
inline constexpr int hairTopShort = 25;
inline constexpr int hairTopLong = 26;
inline constexpr int hairTopFringe = 27;
inline constexpr int hairTopMohawk = 28;
inline constexpr int hairAdd = 29;
inline constexpr int horns = 30;
inline constexpr int headAccessories = 31;
inline constexpr int other = 32;
} // namespace PortraitPartType

// Life stages of a character: 0 kid, 1 adult, 2 middle aged, 3 elder.
namespace LifeStage {
inline constexpr int kid = 0;
inline constexpr int adult = 1;
inline constexpr int middleAged = 2;
inline constexpr int elder = 3;
} // namespace LifeStage

struct PortraitPart
{
    std::string name;
    // Cell in the portraits tile sheet; -1 until the part is placed.
    int tileIndex = -1;
    std::vector<Kelvane::Color> colors;
    // Empty sets restrict nothing.
    std::set<std::string> races;
    std::set<std::string> subraces;
    // A part naming entities is that entity's whole portrait and never offered to anyone else.
    std::set<std::string> entities;
    // 0 any, 1 male, 2 female.
    int sex = 0;
    std::set<int> lifeStages;

    bool operator==(const PortraitPart&) const = default;
};

// The group names of the layered source image ("0_Background" 1 ... "30_Head_Accessories" 31);
// any other name is PortraitPartType::other.
int portraitPartTypeFromName(std::string_view group);

// "kid", "adult", "middle_aged", "elder"; other names are left out.
std::set<int> lifeStagesFromNames(const std::vector<std::string>& names);
