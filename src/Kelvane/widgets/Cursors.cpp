#include "Kelvane/widgets/Cursors.h"

#include "Kelvane/io/Files.h"

#include <filesystem>
#include <system_error>

#include <SDL2/SDL.h>
#include <SDL_image.h>

#include <fmt/format.h>

namespace Kelvane {

void loadCursor(CursorTable& table, int id, const std::string& path, int hotX, int hotY)
{
    if (table.count(id) != 0)
        return;
    // The path comes from mod data: a pipe would block the decoder for good.
    std::error_code error;
    SDL_Surface* image = std::filesystem::is_regular_file(path, error) ? IMG_Load(path.c_str()) : nullptr;
    if (!image) {
        logError(fmt::format("Unable to load cursor picture {}: {}", path, SDL_GetError()));
        return;
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(image, hotX, hotY);
    // The cursor keeps its own copy of the pixels.
    SDL_FreeSurface(image);
    if (!cursor) {
        logError(fmt::format("Unable to create cursor from {}: {}", path, SDL_GetError()));
        return;
    }
    table.emplace(id, cursor);
}

void setCursor(const CursorTable& table, int id)
{
    const auto found = table.find(id);
    if (found == table.end()) {
        logError(fmt::format("Cursor for id {} was not registered.", id));
        return;
    }
    SDL_SetCursor(found->second);
}

} // namespace Kelvane
