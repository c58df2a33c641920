#pragma once
// Colour mouse cursors loaded from pictures and registered under integer ids.

#include <map>
#include <string>

struct SDL_Cursor;

namespace Kelvane {

using CursorTable = std::map<int, SDL_Cursor*>;

// Id of the regular pointer.
inline constexpr int regularCursor = 1;

// The first registration of an id stays. A picture or cursor that cannot be made is logged to
// "errors.log" with SDL's reason and nothing is registered. `path` must already be confined to its
// mod's folder.
void loadCursor(CursorTable& table, int id, const std::string& path, int hotX, int hotY);
// Shows the cursor registered under the id; an unknown id is logged and the cursor stays as it was.
void setCursor(const CursorTable& table, int id = regularCursor);

} // namespace Kelvane
