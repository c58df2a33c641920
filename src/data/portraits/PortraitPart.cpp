/*
 * Turns the group and life stage names of portrait parts into the numbers the portrait code works
 * with. Both lookups scan a small table and want an exact, case-sensitive match. They differ in
 * what an unknown name gives: a fallback type for a group, nothing for a life stage.
 */
#include "data/portraits/PortraitPart.h"

#include <array>
#include <utility>

namespace {

// The number in a group's name is not its part type: 9_Ears is type 12 and 17_Mouths is type 19.
// The array size has to follow the rows, since a size left too large still compiles and adds
// entries with an empty name and type 0.
constexpr std::array<std::pair<std::string_view, int>, 31> groupTypes{{
    {"0_Background", PortraitPartType::background},
    {"1_Hair_BACK_TIED", PortraitPartType::hairBackTied},
    {"2_Hair_BACK_SHORT", PortraitPartType::hairBackShort},
    {"3_Hair_BACK_MEDIUM", PortraitPartType::hairBackMedium},
    {"4_Hair_BACK_LONG", PortraitPartType::hairBackLong},
    {"5_Base_body", PortraitPartType::baseBody},
    {"19_Clothes_beneath", PortraitPartType::clothesBeneath},
    {"21_Clothes_top", PortraitPartType::clothesTop},
    {"6_Base_face", PortraitPartType::baseFace},
    {"7_Hair_base_SHORT", PortraitPartType::hairBaseShort},
    {"8_Hair_base_RANDOM", PortraitPartType::hairBaseRandom},
    {"9_Ears", PortraitPartType::ears},
    {"10_Wrinkles", PortraitPartType::wrinkles},
    {"11_Eyes_background", PortraitPartType::eyesBackground},
    {"12_Tattoos", PortraitPartType::tattoos},
    {"14_Face_Features", PortraitPartType::faceFeatures},
    {"15_Eyes", PortraitPartType::eyes},
    {"16_Brows", PortraitPartType::brows},
    {"17_Mouths", PortraitPartType::mouths},
    {"18_Scars", PortraitPartType::scars},
    {"22_Beard", PortraitPartType::beard},
    {"23_Mustache", PortraitPartType::mustache},
    {"13_Nose", PortraitPartType::nose},
    {"20_Accessories", PortraitPartType::accessories},
    {"24_Hair_TOP_SHORT", PortraitPartType::hairTopShort},
    {"25_Hair_TOP_LONG", PortraitPartType::hairTopLong},
    {"26_Hair_TOP_fringe", PortraitPartType::hairTopFringe},
    {"27_Hair_TOP_mohawk", PortraitPartType::hairTopMohawk},
    {"28_Hair_ADD", PortraitPartType::hairAdd},
    {"29_Horns", PortraitPartType::horns},
    {"30_Head_Accessories", PortraitPartType::headAccessories},
}};

constexpr std::array<std::pair<std::string_view, int>, 4> lifeStageNames{{
    {"kid", LifeStage::kid},
    {"adult", LifeStage::adult},
    {"middle_aged", LifeStage::middleAged},
    {"elder", LifeStage::elder},
}};

} // namespace

int portraitPartTypeFromName(std::string_view group)
{
    for (const auto& [name, type] : groupTypes) {
        if (name == group)
            return type;
    }
    return PortraitPartType::other;
}

// Repeated names count once. Names that match no stage add nothing, so a list of only such names
// gives the empty set, which PortraitDatabase::partFits takes as no restriction.
std::set<int> lifeStagesFromNames(const std::vector<std::string>& names)
{
    std::set<int> stages;
    for (const std::string& name : names) {
        for (const auto& [stageName, stage] : lifeStageNames) {
            if (stageName == name)
                stages.insert(stage);
        }
    }
    return stages;
}
