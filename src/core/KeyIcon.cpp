/*
 * Finds a lower-case letter's cell in the icon sheet by table and draws it tinted for the
 * pointer's state.
 */
#include "core/KeyIcon.h"

#include <array>

#include "Kelvane/render/Renderer.h"
#include "data/assets/AssetRegistry.h"

namespace {

constexpr int kKeyIconSheet = 29;

// Cells of a to z.
constexpr std::array<int, 26> kLetterCells{13, 4,  2,  15, 28, 16, 17, 18, 33, 19, 20, 21, 6,
                                           5,  34, 35, 26, 29, 14, 30, 32, 3,  27, 1,  31, 0};

} // namespace

int keyIconCell(int key)
{
    if (key < 'a' || key > 'z')
        return -1;
    return kLetterCells[static_cast<std::size_t>(key - 'a')];
}

void drawKeyIcon(Kelvane::Renderer& renderer, const Kelvane::Rect& destination, int key, float depth,
                 bool hovered, bool pressed)
{
    const int cell = keyIconCell(key);
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getTileSheet(kKeyIconSheet);
    // Stops here for the -1 of a key without an icon.
    if (!sheet.hasTile(cell))
        return;
    Kelvane::Color color(255, 255, 255, 255);
    // Pressed counts only together with hovered; alone it leaves the icon white.
    if (hovered)
        color = pressed ? Kelvane::Color(180, 180, 180, 255) : Kelvane::Color(220, 220, 220, 255);
    renderer.drawTexture(destination, sheet.texture, depth, color, sheet.tileUv(cell));
}
