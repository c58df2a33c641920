#include "worldgen/DiamondSquare.h"

#include <algorithm>

#include "Kelvane/util/Random.h"

DiamondSquare::DiamondSquare(std::int32_t size)
    : size(size), cells(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0.0)
{
}

void DiamondSquare::generate(double roughness, bool horizontalWrap, bool verticalWrap)
{
    wrapX = horizontalWrap;
    wrapY = verticalWrap;
    const std::int32_t last = size - 1;
    set(0, 0, cornerValue);
    set(last, 0, cornerValue);
    set(last, last, cornerValue);
    set(0, last, cornerValue);

    auto offset = [](double range) { return Kelvane::randomDouble() * 2.0 * range - range; };
    for (std::int32_t step = last, half = step / 2; half > 0; step = half, half = step / 2) {
        const double range = static_cast<double>(step) * roughness;
        for (std::int32_t y = half; y < last; y += step) {
            for (std::int32_t x = half; x < last; x += step) {
                const double mean = (at(x - half, y - half) + at(x + half, y - half) +
                                     at(x + half, y + half) + at(x - half, y + half)) /
                                    4.0;
                store(x, y, mean + offset(range));
            }
        }
        for (std::int32_t y = 0; y <= last; y += half) {
            for (std::int32_t x = (y + half) % step; x <= last; x += step) {
                const double mean =
                    (at(x, y - half) + at(x + half, y) + at(x, y + half) + at(x - half, y)) / 4.0;
                store(x, y, mean + offset(range));
            }
        }
    }
}

DoubleGrid DiamondSquare::normalized() const
{
    DoubleGrid result(cells.size(), 0.0);
    // A map of corners only has nothing to scale.
    if (maximum - minimum == 0.0)
        return result;
    for (std::size_t i = 0; i < cells.size(); ++i)
        result[i] = (cells[i] - minimum) / (maximum - minimum);
    return result;
}

std::int32_t DiamondSquare::bringIn(std::int32_t c, bool wraps) const
{
    if (c >= size)
        return wraps ? c % (size - 1) : size - 1;
    if (c < 0)
        return wraps ? c + size - 1 : 0;
    return c;
}

double DiamondSquare::at(std::int32_t x, std::int32_t y) const
{
    return cells[static_cast<std::size_t>(bringIn(x, wrapX) + size * bringIn(y, wrapY))];
}

void DiamondSquare::set(std::int32_t x, std::int32_t y, double value)
{
    cells[static_cast<std::size_t>(x + size * y)] = value;
    maximum = std::max(maximum, value);
    minimum = std::min(minimum, value);
}

// A wrapping axis repeats its first line as its last one.
void DiamondSquare::store(std::int32_t x, std::int32_t y, double value)
{
    const std::int32_t last = size - 1;
    if ((wrapX && x == last) || (wrapY && y == last))
        return;
    set(x, y, value);
    if (wrapX && x == 0)
        set(last, y, value);
    if (wrapY && y == 0)
        set(x, last, value);
}
