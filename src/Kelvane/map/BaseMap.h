#pragma once
// A rectangular grid that path searches can walk: its size and which cells may be entered.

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
    // z is not tested.
    virtual bool isInside(const GridPosition& position) const;
    virtual int width() const { return width_; }
    virtual int height() const { return height_; }
    virtual std::pair<int, int> dimensions() const { return {width_, height_}; }

  protected:
    int width_ = 0;
    int height_ = 0;
};

} // namespace Kelvane
