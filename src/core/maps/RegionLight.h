#pragma once
// What the light reset keeps of a level between turns: a level's daylight follows from its light
// before, its cover and the clock's phase alone, so a level nothing changed on takes the kept light back.

#include <cstdint>
#include <vector>

// The daylight of the clock's phase, as open tiles take it.
float ambientLight(int phase);

struct LevelLightMemo
{
    float ambient = -1.0f;
    int width = 0;
    std::vector<float> before;
    std::vector<float> after;
    std::vector<bool> covered;
    // What the cover alone decides, made again only when the cover changes: the open tiles as
    // [begin, end) runs, and the covered ones in the order they are lit, each with the neighbours it
    // reads (one bit a direction) or marked as under the edge of its roof.
    std::vector<std::uint32_t> openRuns;
    std::vector<std::uint32_t> roofed;
    std::vector<std::uint16_t> reads;
    // Per tile, its place in `roofed`, -1 when open.
    std::vector<std::int32_t> placeOf;
    // Room for relighting only what a change reaches: the places due, whether each is due, the new light.
    std::vector<std::uint32_t> due;
    std::vector<std::uint8_t> isDue;
    std::vector<float> relit;
};
