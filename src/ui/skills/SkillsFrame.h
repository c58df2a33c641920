#pragma once
// What every panel of the skills tab reads in one drawing: the scale figures, the pointer and its
// buttons, and the player's parts (null when the player lacks them).

#include <algorithm>
#include <cmath>

#include <glm/vec2.hpp>

#include "ui/skills/PanelGrid.h"
#include "ui/skills/SkillsScreen.h"

struct Humanoid;

struct SkillsScreen::Frame
{
    // The interface scale s, t = s / 1.5 and c = the whole number above t.
    float s = 1.0f;
    float t = 1.0f;
    float c = 1.0f;
    glm::vec2 pointer{-1.0f, -1.0f};
    Kelvane::InputManager* input = nullptr;
    Skills* skills = nullptr;
    AbilityUser* user = nullptr;
    const Humanoid* humanoid = nullptr;

    bool leftPressed() const;
    bool rightPressed() const;
    // Down, and no text box holds the keyboard.
    bool leftHeld() const;
};

// Whole pixels, as every position of the tab is taken.
inline float skillsFloor(float value)
{
    return std::floor(value);
}

// The clip of a panel's content: the panel less its frame at the bottom and its title strip on top.
inline Kelvane::Rect panelContentClip(const Kelvane::Rect& panel, float s, float topLoss)
{
    return Kelvane::Rect(panel.x(), skillsFloor(panel.y() + 6.0f * s), panel.width, skillsFloor(panel.height - topLoss * s));
}

// The part of `a` inside `b`; empty (width 0 would clip nothing, so one pixel off-screen) when they miss.
inline Kelvane::Rect skillsClipWithin(const Kelvane::Rect& a, const Kelvane::Rect& b)
{
    const float left = std::max(a.x(), b.x());
    const float bottom = std::max(a.y(), b.y());
    const float right = std::min(a.x() + a.width, b.x() + b.width);
    const float top = std::min(a.y() + a.height, b.y() + b.height);
    if (right <= left || top <= bottom)
        return Kelvane::Rect(-2.0f, -2.0f, 1.0f, 1.0f);
    return Kelvane::Rect(left, bottom, right - left, top - bottom);
}

