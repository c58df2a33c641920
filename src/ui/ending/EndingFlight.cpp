/*
 * Turns a list of map tiles into a pixel path and answers where along it a camera stands at a
 * given progress, together with the timing of the ending's text and veil. build() fills points,
 * legs and total so that legs has one entry fewer than points, and positionAt() relies on that
 * when it reads points[i + 1].
 */
#include "ui/ending/EndingFlight.h"

#include <algorithm>
#include <cmath>

EndingFlight EndingFlight::build(const std::vector<glm::ivec3>& targets, glm::ivec2 tileSize)
{
    EndingFlight flight;
    for (const glm::ivec3& target : targets) {
        const glm::vec2 point(static_cast<float>(target.x * tileSize.x), static_cast<float>(target.y * tileSize.y));
        if (flight.points.empty()) {
            flight.points.push_back(point);
            continue;
        }
        const glm::vec2 from = flight.points.back();
        const auto dx = static_cast<double>(static_cast<int>(point.x - from.x));
        const auto dy = static_cast<double>(static_cast<int>(point.y - from.y));
        // The root is cut to whole pixels, so total is the sum of the cut lengths and matches legs
        // exactly.
        const int length = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        if (length == 0)
            continue;
        flight.legs.push_back(length);
        flight.total += static_cast<float>(length);
        flight.points.push_back(point);
    }
    return flight;
}

std::optional<glm::vec2> EndingFlight::positionAt(float progress) const
{
    if (points.empty())
        return std::nullopt;
    if (progress >= 1.0f)
        return points.back();
    if (legs.empty())
        return std::nullopt;
    float distance = std::max(0.0f, progress) * total;
    // With legs 100 and 50, progress 0.8 gives distance 120: the first leg is taken off, and 20 of
    // 50 puts the camera 0.4 along the second.
    for (std::size_t i = 0; i < legs.size(); ++i) {
        if (static_cast<int>(distance) > legs[i] && i + 1 < legs.size()) {
            distance -= static_cast<float>(legs[i]);
            continue;
        }
        const float along = std::min(1.0f, distance / static_cast<float>(legs[i]));
        return points[i] + along * (points[i + 1] - points[i]);
    }
    return points.back();
}

float endingTextRise(float elapsedMs, float textHeight, float lineHeight)
{
    // Text shorter than five lines makes the limit negative, and the outer max then holds the rise
    // at 0.
    return std::max(0.0f, std::min(textHeight - 5.0f * lineHeight, elapsedMs / 4000.0f * 20.0f));
}

int endingVeilAlpha(float elapsedMs)
{
    if (elapsedMs > 3000.0f)
        return 0;
    return std::clamp(255 - static_cast<int>(elapsedMs * 255.0f / 3000.0f), 0, 255);
}
