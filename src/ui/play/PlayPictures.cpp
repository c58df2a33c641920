// The pictures a play script judges: a frame against an earlier one of the run, and the player's tile.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fmt/format.h>

#include "Kelvane/settings/GlobalSettings.h"
#include "components/Glyph.h"
#include "components/GlyphTop.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/Game.h"
#include "core/GameScreen.h"
#include "core/ScreenId.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "ui/hud/DrawActionBar.h"
#include "ui/hud/DrawMessageLog.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"

namespace {

// A channel may differ by this much between two pictures of the same thing: none of the drawing is
// dithered, but a sum of blended layers may round either way.
constexpr int playPictureTolerance = 6;
// Tiles around the player that may animate on the window.
constexpr int playAnimatedReach = 40;

struct PixelBox
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The earlier picture of that name: the last one taken, also by a run before a restart.
std::string pictureNamed(const std::string& folder, const std::string& name)
{
    std::map<int, std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        const std::string tail = "-" + name + ".png";
        if (file.size() <= tail.size() || !file.ends_with(tail))
            continue;
        const std::string number = file.substr(0, file.size() - tail.size());
        if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        found[std::atoi(number.c_str())] = entry.path().string();
    }
    return found.empty() ? std::string() : found.rbegin()->second;
}

int pixelDistance(const unsigned char* a, const unsigned char* b)
{
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

} // namespace

void PlayDriver::checkPicture(const std::string& name, const std::vector<std::string>& masks)
{
    const std::string path = pictureNamed(pictureFolder, name);
    if (path.empty())
        playFail(fmt::format("no picture \"{}\" was taken before", name));
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(IMG_Load(path.c_str()), SDL_FreeSurface);
    if (!loaded)
        playFail(fmt::format("the picture {} cannot be read: {}", path, IMG_GetError()));
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> earlier(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB24, 0), SDL_FreeSurface);
    if (!earlier)
        playFail(fmt::format("the picture {} cannot be read: {}", path, SDL_GetError()));
    const Frame& now = readFrame();
    if (earlier->w != now.width || earlier->h != now.height)
        playFail(fmt::format("the window is {} x {}, the picture \"{}\" {} x {}", now.width, now.height, name,
                             earlier->w, earlier->h));
    const std::vector<Kelvane::Rect> hidden = maskRects(masks);
    std::vector<PixelBox> boxes;
    for (const Kelvane::Rect& rect : hidden)
        // The rectangles count y upwards from the window's bottom; pixels downwards from its top.
        boxes.push_back({static_cast<int>(rect.x()), now.height - static_cast<int>(rect.y() + rect.height),
                         static_cast<int>(rect.x() + rect.width) + 1, now.height - static_cast<int>(rect.y()) + 1});
    Frame differences = now;
    int differing = 0;
    PixelBox spread{now.width, now.height, -1, -1};
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x) {
            unsigned char* mark = differences.pixels.data() + (static_cast<std::size_t>(y) * now.width + x) * 3;
            if (std::any_of(boxes.begin(), boxes.end(), [x, y](const PixelBox& box) { return box.holds(x, y); })) {
                mark[0] = mark[1] = mark[2] = 0;
                continue;
            }
            const unsigned char* was =
                static_cast<const unsigned char*>(earlier->pixels) + static_cast<std::size_t>(y) * earlier->pitch + x * 3;
            const unsigned char* is = now.pixels.data() + (static_cast<std::size_t>(y) * now.width + x) * 3;
            if (pixelDistance(was, is) <= playPictureTolerance) {
                for (int c = 0; c < 3; ++c)
                    mark[c] = static_cast<unsigned char>(mark[c] / 3);
                continue;
            }
            ++differing;
            mark[0] = 255;
            mark[1] = mark[2] = 0;
            spread = {std::min(spread.left, x), std::min(spread.top, y), std::max(spread.right, x),
                      std::max(spread.bottom, y)};
        }
    if (differing == 0)
        return;
    savePicture(name + "-now", now);
    const std::string marked = savePicture(name + "-differences", differences);
    playFail(fmt::format("{} pixels differ from the picture \"{}\", from ({}, {}) to ({}, {}); see {}", differing,
                         name, spread.left, spread.top, spread.right, spread.bottom, marked));
}

std::vector<Kelvane::Rect> PlayDriver::maskRects(const std::vector<std::string>& masks) const
{
    std::vector<Kelvane::Rect> rects;
    Manager& manager = Manager::instance();
    for (const std::string& mask : masks) {
        if (mask == "messages") {
            for (const auto& system : manager.systems)
                if (const auto* log = dynamic_cast<const DrawMessageLog*>(system.get())) {
                    const Kelvane::Rect& panel = log->panel;
                    // The tabs sit on the panel's top edge.
                    rects.emplace_back(panel.x(), panel.y(), panel.width, panel.height + log->firstTab.height);
                }
        } else if (mask == "animated") {
            // The flames at the ends of the action bar.
            const float scale = GlobalSettings::instance().getUiScale();
            for (const auto& system : manager.systems)
                if (const auto* bar = dynamic_cast<const DrawActionBar*>(system.get())) {
                    const float w = std::floor(26.0f * scale);
                    const float h = std::floor(47.0f * scale);
                    rects.emplace_back(bar->bar.x(), bar->bar.y(), w, h);
                    rects.emplace_back(std::floor(bar->bar.x() + bar->bar.width - 26.0f * scale), bar->bar.y(), w, h);
                }
            const RegionMap& map = RegionMap::instance();
            const Kelvane::GridPosition at = playerTile();
            const LocalMap* level = map.levelAt(at.z);
            if (level == nullptr)
                continue;
            const glm::vec2 origin = tileOnWindow(at);
            const glm::vec2 step = tileOnWindow({at.x + 1, at.y + 1, at.z}) - origin;
            const float w = std::abs(step.x);
            const float h = std::abs(step.y);
            for (int x = at.x - playAnimatedReach; x <= at.x + playAnimatedReach; ++x)
                for (int y = at.y - playAnimatedReach; y <= at.y + playAnimatedReach; ++y) {
                    const Kelvane::GridPosition tile{x, y, at.z};
                    if (!level->isInside(tile))
                        continue;
                    const LayerStack& stack = level->stackAt(tile);
                    // Frames that run, and plants whose tops sway in the wind.
                    const bool moves = std::any_of(stack.begin(), stack.end(), [&](const TileLayer& layer) {
                        return EntityDatabase::instance().getGlyph(layer, manager).isAnimated() ||
                               (layer.entityId != 0 && manager.has<GlyphTop>(layer.entityId) &&
                                manager.getComponent<GlyphTop>(layer.entityId).wind);
                    });
                    if (!moves)
                        continue;
                    const glm::vec2 centre = tileOnWindow(tile);
                    // Window pixels count downwards; the rectangles upwards.
                    rects.emplace_back(centre.x - w / 2.0f - 1.0f,
                                       static_cast<float>(game.window.height) - centre.y - h / 2.0f - 1.0f, w + 2.0f,
                                       h + 2.0f);
                }
        }
    }
    return rects;
}

double playStandingShare(const PlayDriver::FrameView& frame, int left, int top, int w, int h, int contrast,
                         float light)
{
    if (left < 0 || top < 0 || left + w > frame.width || top + h > frame.height)
        return -1.0;
    const auto pixel = [&frame](int x, int y) {
        return frame.pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) + x) * 3;
    };
    std::map<int, int> ringColours;
    for (int x = left; x < left + w; ++x)
        for (int y : {top, top + h - 1}) {
            const unsigned char* p = pixel(x, y);
            ++ringColours[(p[0] << 16) | (p[1] << 8) | p[2]];
        }
    const int ground = std::max_element(ringColours.begin(), ringColours.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                       })->first;
    const unsigned char groundPixel[3] = {static_cast<unsigned char>(ground >> 16),
                                          static_cast<unsigned char>((ground >> 8) & 0xff),
                                          static_cast<unsigned char>(ground & 0xff)};
    // The drawing dims every layer of a tile with its light, the differences between them too; below
    // half the light the ground's own grain would pass for something standing on it.
    const int dimmed = static_cast<int>(std::lround(contrast * std::clamp(light, 0.5f, 1.0f)));
    int standing = 0;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x)
            standing += pixelDistance(pixel(x, y), groundPixel) > dimmed ? 1 : 0;
    return static_cast<double>(standing) / static_cast<double>(w * h);
}

bool PlayDriver::playerDrawn(const Frame& frame, std::string& why) const
{
    // A player looking at another level (the minimap's level buttons, "+" and "-") sees that level,
    // not the tile it stands on.
    Manager& manager = Manager::instance();
    if (manager.has<Player>(player()) && manager.getComponent<Player>(player()).viewedLevelOffset != 0)
        return true;
    // The player's portrait is told from the ground as the tile's light shows both: a grey face on grey
    // marsh at dusk differs from it by less than at noon.
    const Kelvane::GridPosition at = playerTile();
    float light = 1.0f;
    if (const LocalMap* level = RegionMap::instance().levelAt(at.z);
        level != nullptr && level->isInside(at)) {
        const std::size_t index =
            static_cast<std::size_t>(at.x) + static_cast<std::size_t>(at.y) * level->width();
        if (index < level->light.size())
            light = level->light[index];
    }
    return tileDrawn(frame, at, "player", playPlayerCover, playPlayerContrast, light, why);
}

bool PlayDriver::tileDrawn(const Frame& frame, const Kelvane::GridPosition& at, const std::string& who,
                           double cover, int contrast, float light, std::string& why) const
{
    const glm::vec2 centre = tileOnWindow(at);
    const glm::vec2 step = tileOnWindow({at.x + 1, at.y + 1, at.z}) - centre;
    const int w = static_cast<int>(std::abs(step.x));
    const int h = static_cast<int>(std::abs(step.y));
    const int left = static_cast<int>(centre.x) - w / 2;
    const int top = static_cast<int>(centre.y) - h / 2;
    if (w < 4 || h < 4) {
        why = fmt::format("the {}'s tile ({}, {}, {}) is not on the window", who, at.x, at.y, at.z);
        return false;
    }
    // A level with levels above it is drawn a little aside, so the tile is looked for up to half a tile
    // from where the camera alone puts it.
    const FrameView view{frame.width, frame.height, frame.pixels.data()};
    double best = -1.0;
    for (int dy = -h / 2; dy <= h / 2; dy += std::max(1, h / 8))
        for (int dx = -w / 2; dx <= w / 2; dx += std::max(1, w / 8))
            best = std::max(best, playStandingShare(view, left + dx, top + dy, w, h, contrast, light));
    if (best >= cover)
        return true;
    why = fmt::format("the {}'s tile ({}, {}, {}) near ({}, {}) shows the ground: at most {:.0f} % of it stands "
                      "out",
                      who, at.x, at.y, at.z, left, top, best * 100.0);
    return false;
}
