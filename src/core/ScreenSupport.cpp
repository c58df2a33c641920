#include "core/ScreenSupport.h"

#include <cmath>

#include <GL/glew.h>

#include <SDL2/SDL.h>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/widgets/ToastList.h"
#include "platform/SteamWrapper.h"
#include "platform/StoreClient.h"

namespace {

constexpr int downloadPollMs = 1000;
// Over everything else of the interface, as in the game screen.
constexpr float noticeDepth = 400.0f;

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
    clearFrame(glm::vec3(0.01f));
}

void clearFrame(const glm::vec3& colour)
{
    // A frame that is not shown keeps the window's last picture; the software driver of the play runs
    // filled the whole window for it on every frame.
    if (SDL_GL_GetCurrentContext() == nullptr || !Kelvane::Renderer::sendingPasses())
        return;
    glClearColor(colour.r, colour.g, colour.b, 1.0f);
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

void drawNotices(Kelvane::Renderer& renderer, float uiScale)
{
    const int font = renderer.currentFont;
    renderer.setCurrentFont(0);
    Kelvane::ToastList::instance().draw(renderer, noticeDepth, std::ceil(0.5f * uiScale));
    renderer.setCurrentFont(font);
}

void releaseRenderer(Kelvane::Renderer& renderer)
{
    renderer.fonts.clear();
    renderer.spriteBatch.reset();
    renderer.shaderProgram.reset();
}
