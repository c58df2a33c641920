/*
 * Counts the ability's amplifiers per kind, then walks its slots and draws one small tile for
 * each, a filled one while that kind's count lasts. Amplifiers beyond the slots of their kind draw
 * nothing, and the walk ends at eleven marks.
 */
#include "ui/hud/AmplifierSlotMarks.h"

#include <array>
#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Ability.h"
#include "data/assets/AssetRegistry.h"
#include "data/skills/SkillDatabase.h"

namespace {
constexpr int kAmplifierSlotSheet = 45;
constexpr int kMostAmplifierMarks = 11;
constexpr int kAmplifierMarksPerRow = 4;
// Cells 0 to 2 are the empty slots of kinds 1 to 3; the filled ones follow.
constexpr int kFilledSlotCellShift = 3;
} // namespace

void drawAmplifierSlotMarks(Kelvane::Renderer& renderer, const Ability& ability, const Kelvane::Rect& slot,
                            const Kelvane::Rect& clip)
{
    if (ability.slots.empty())
        return;
    const float a = std::ceil(GlobalSettings::instance().getUiScale() / 1.5f);
    const float side = std::floor(4.0f * a);
    const float pitch = side + a;
    std::array<int, 3> filled{0, 0, 0};
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const std::string& name : ability.amplifiers) {
        const int kind = skills.getAmplifier(name).type;
        if (kind >= 1 && kind <= 3)
            ++filled[static_cast<std::size_t>(kind - 1)];
    }
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getTileSheet(kAmplifierSlotSheet);
    int mark = 0;
    for (const auto& [kind, count] : ability.slots) {
        if (kind < 1 || kind > 3)
            continue;
        for (int n = 0; n < count; ++n) {
            if (mark >= kMostAmplifierMarks)
                return;
            // With a = 1 the side is 4 and the pitch 5, so mark 5 falls in column 1 of row 1, 6
            // from the slot's corner on both axes.
            const Kelvane::Rect at(std::floor(static_cast<float>(mark % kAmplifierMarksPerRow) * pitch + a + slot.x()),
                                   std::floor(static_cast<float>(mark / kAmplifierMarksPerRow) * pitch + a + slot.y()),
                                   side, side);
            int cell = kind - 1;
            // A reference, so each filled mark uses up one amplifier: two slots of kind 1 and one
            // of kind 3, with a single amplifier of kind 1, give cells 3, 0 and 2.
            int& left = filled[static_cast<std::size_t>(kind - 1)];
            if (left > 0) {
                --left;
                cell += kFilledSlotCellShift;
            }
            renderer.drawTile(at, sheet, cell, 20.6f, a, Kelvane::WHITE, clip);
            ++mark;
        }
    }
}
