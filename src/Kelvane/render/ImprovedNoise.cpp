/*
 * Computes smooth gradient noise in three dimensions, scaled to lie around 0.5. A point is split
 * into a lattice cell and its position inside that cell; the permutation list hashes the cell's
 * eight corners, each hash picks a gradient, and the eight results are blended. The pattern
 * repeats every 256 units along each axis, and the same list and point give the same value.
 */
#include "Kelvane/render/ImprovedNoise.h"

#include <cmath>

namespace Kelvane {

namespace {

constexpr std::array<int, 256> reference = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Runs from 0 at 0 through 0.5 at 0.5 to 1 at 1 with zero slope at both ends, so neighbouring
// cells join without a visible crease.
double fade(double t)
{
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double lerp(double t, double a, double b)
{
    return a + t * (b - a);
}

// One of twelve gradient directions, picked by the low four bits of the hash.
double grad(int hash, double x, double y, double z)
{
    // Hash 14, for example, takes u = y and v = x and negates v, giving y - x.
    const int h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

// floor(t) & 255 without converting a far-off coordinate to an integer type first.
int unitCell(double floored)
{
    // fmod keeps the sign of its input, so -1 stays -1 and the correction makes it 255, as masking
    // would.
    double cell = std::fmod(floored, 256.0);
    if (cell < 0.0)
        cell += 256.0;
    return static_cast<int>(cell);
}

} // namespace

// The table is repeated so that sums need no wrapping: with entries up to 255, A + 1 reaches at
// most 255 + 255 + 1 = 511.
const std::array<int, 512>& improvedNoisePermutation()
{
    static const std::array<int, 512> doubled = [] {
        std::array<int, 512> p{};
        for (std::size_t i = 0; i < 512; ++i)
            p[i] = reference[i % 256];
        return p;
    }();
    return doubled;
}

double improvedNoise(const std::array<int, 512>& p, double x, double y, double z)
{
    // Infinity minus its own floor is not a number, so such input gets the middle value instead.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return 0.5;
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int X = unitCell(fx), Y = unitCell(fy), Z = unitCell(fz);
    x -= fx;
    y -= fy;
    z -= fz;
    const double u = fade(x), v = fade(y), w = fade(z);

    // Masking keeps a caller's list with entries above 255 from reading past the end.
    auto at = [&p](int i) { return p[static_cast<std::size_t>(i & 511)]; };
    // Hashes x, then y, then z: A and B belong to the cell's low and high x sides, and the second
    // letter tells the low y side from the high one.
    const int A = at(X) + Y, AA = at(A) + Z, AB = at(A + 1) + Z;
    const int B = at(X + 1) + Y, BA = at(B) + Z, BB = at(B + 1) + Z;

    const double n =
        lerp(w,
             lerp(v, lerp(u, grad(at(AA), x, y, z), grad(at(BA), x - 1, y, z)),
                  lerp(u, grad(at(AB), x, y - 1, z), grad(at(BB), x - 1, y - 1, z))),
             lerp(v, lerp(u, grad(at(AA + 1), x, y, z - 1), grad(at(BA + 1), x - 1, y, z - 1)),
                  lerp(u, grad(at(AB + 1), x, y - 1, z - 1), grad(at(BB + 1), x - 1, y - 1, z - 1))));
    // At whole coordinates the nearest corner's gradient term is 0 and the others have no weight,
    // so n is 0 and the result 0.5.
    return (n + 1.0) * 0.5;
}

} // namespace Kelvane
