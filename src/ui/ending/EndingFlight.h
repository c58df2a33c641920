#pragma once
// The camera's flight over the world map at the end of a won game: a path through the ending's targets,
// walked at an even speed over the flight's whole duration.

#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct EndingFlight
{
    std::vector<glm::vec2> points;
    // Whole-pixel length of the leg from points[i] to points[i + 1].
    std::vector<int> legs;
    float total = 0.0f;

    // Targets are world-map tiles; their third value is not used. Two equal targets in a row give no
    // leg: the second is left out.
    static EndingFlight build(const std::vector<glm::ivec3>& targets, glm::ivec2 tileSize);

    // Where the camera is at `progress` (0 to 1 and beyond); nullopt without a point or, for a single
    // point, before the flight's end.
    std::optional<glm::vec2> positionAt(float progress) const;
};

// The ending text's rise in pixels: 20 every 4 seconds, until only its last five lines show.
float endingTextRise(float elapsedMs, float textHeight, float lineHeight);
// The veil over the first 3 seconds: opaque at the start, gone at 3000 ms.
int endingVeilAlpha(float elapsedMs);
