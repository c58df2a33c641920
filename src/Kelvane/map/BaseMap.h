#pragma once
// A rectangular grid that path searches can walk: its size and which cells may be entered.

#include <cstdint>
#include <utility>

#include "Kelvane/util/GridPosition.h"

namespace Kelvane {

class Manager;

class BaseMap
{
  public:
    BaseMap() = default;
    BaseMap(int width, int height) : width_(width), height_(height) {}
    virtual ~BaseMap() = default;

    // The context is handed on unchanged from the caller of the search; the base map lets every cell in.
    virtual bool isPassable(Manager* context, const GridPosition& position, bool blocking, bool doors) const;

    // What a search may read instead of asking isPassable cell by cell: a byte per cell of one level,
    // column by column (x * height + y). A byte of 0 is not known yet: that cell is asked of isPassable,
    // which may fill it in. Any other byte answers isPassable(context, cell, blocking, doors) by `bit`.
    struct PassableBytes
    {
        const std::uint8_t* bytes = nullptr;
        int height = 0;
        std::uint8_t bit = 0;
    };
    // For the cells of height z; no bytes when the map keeps none, and every cell is asked.
    virtual PassableBytes passableBytes(Manager* context, int z, bool blocking, bool doors) const;

    // z is not tested.
    bool isInside(const GridPosition& position) const
    {
        return position.x >= 0 && position.x < width_ && position.y >= 0 && position.y < height_;
    }
    virtual int width() const { return width_; }
    virtual int height() const { return height_; }
    virtual std::pair<int, int> dimensions() const { return {width_, height_}; }

  protected:
    int width_ = 0;
    int height_ = 0;
};

} // namespace Kelvane
