#pragma once
// Hint cards explain an action or a control: a title, a small marker at the right end of the title
// line, a rule, and a body, optionally closed by the production note. The texts are drawn as written:
// mark-up in them is not obeyed.

#include <string>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
struct ProductionAction;

// The action's description with its first "::key" replaced by the name of the key bound to the
// action (nothing when none is).
std::string describeWithKeyBinding(const ProductionAction& action);

// Beside `element`, flipped to its left when it would leave the window on the right and lifted when it
// would leave it at the bottom; kept inside the window.
void drawHintTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& element, const std::string& title,
                     std::string body, bool withNote);

// The hint of a production action: its name over its description with its key.
void drawProductionActionHint(Kelvane::Renderer& renderer, const Kelvane::Rect& element,
                              const std::string& actionId, bool withNote);
