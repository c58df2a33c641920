#include "core/ScreenSupport.h"

#include <GL/glew.h>

#include <SDL2/SDL.h>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/render/Renderer.h"
#include "platform/SteamWrapper.h"
#include "platform/StoreClient.h"

namespace {

constexpr int downloadPollMs = 1000;

} // namespace

void pollStore(float milliseconds)
{
    Kelvane::SteamWrapper& steam = Kelvane::SteamWrapper::instance();
    if (!steam.initialised)
        return;
    platform::storeClient().runCallbacks();
    steam.pollTimer += static_cast<int>(milliseconds);
    if (steam.pollTimer >= downloadPollMs) {
        steam.pollTimer -= downloadPollMs;
        steam.updateDownloadProgress();
    }
}

void clearFrame()
{
    if (SDL_GL_GetCurrentContext() == nullptr)
        return;
    glClearColor(0.01f, 0.01f, 0.01f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool pollEvents(Kelvane::IMainGame& game)
{
    const bool wasRunning = game.isRunning();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        game.handleEvent(event);
        if (wasRunning && !game.isRunning())
            return false;
    }
    return true;
}

void releaseRenderer(Kelvane::Renderer& renderer)
{
    renderer.fonts.clear();
    renderer.spriteBatch.reset();
    renderer.shaderProgram.reset();
}
