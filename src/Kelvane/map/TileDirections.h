#pragma once
// The fixed neighbour offsets every grid walk uses. Their order is part of the game's behaviour: area
// fills, path searches and placement take the first match in this order.

#include <array>

#include <glm/ext/vector_int2.hpp>
#include <glm/ext/vector_int3.hpp>

struct TileDirections
{
    // The tile itself first, then its eight neighbours.
    static constexpr std::array<glm::ivec2, 9> nine2D{{
        {0, 0},
        {0, 1},
        {1, 1},
        {1, 0},
        {1, -1},
        {0, -1},
        {-1, -1},
        {-1, 0},
        {-1, 1},
    }};
    static constexpr std::array<glm::ivec3, 9> nine3D{{
        {0, 0, 0},
        {0, 1, 0},
        {1, 1, 0},
        {1, 0, 0},
        {1, -1, 0},
        {0, -1, 0},
        {-1, -1, 0},
        {-1, 0, 0},
        {-1, 1, 0},
    }};
    // Straight and diagonal steps alternate, straight first.
    static constexpr std::array<glm::ivec2, 8> eight2D{{
        {0, 1},
        {1, 1},
        {1, 0},
        {1, -1},
        {0, -1},
        {-1, -1},
        {-1, 0},
        {-1, 1},
    }};
    static constexpr std::array<glm::ivec3, 8> eight3D{{
        {0, 1, 0},
        {1, 1, 0},
        {1, 0, 0},
        {1, -1, 0},
        {0, -1, 0},
        {-1, -1, 0},
        {-1, 0, 0},
        {-1, 1, 0},
    }};
    static constexpr std::array<glm::ivec2, 4> four2D{{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}};
    static constexpr std::array<glm::ivec3, 4> four3D{{{-1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}}};

    // The names the AI and field-of-view code use for the same lists.
    static constexpr const std::array<glm::ivec2, 9>& area = nine2D;
    static constexpr const std::array<glm::ivec3, 9>& area3 = nine3D;
    static constexpr const std::array<glm::ivec2, 8>& ring = eight2D;
    static constexpr const std::array<glm::ivec3, 8>& ring3 = eight3D;
    static constexpr const std::array<glm::ivec2, 4>& cross = four2D;
    static constexpr const std::array<glm::ivec3, 4>& cross3 = four3D;
};
