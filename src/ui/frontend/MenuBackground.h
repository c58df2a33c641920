#pragma once
// The backdrop every front-end screen shares: the animated picture, the logo, the author and version
// text, and three footer icons that open the maker's pages in the web browser. One object for the whole
// run, so the animation carries on from screen to screen.

#include <array>
#include <functional>
#include <string>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/WebLinkListener.h"
#include "core/FrontEndBackdrop.h"
#include "platform/VersionCheck.h"

class MenuBackground : public FrontEndBackdrop
{
  public:
    struct LinkIcon
    {
        int image;
        int tooltipMessage;
        const char* address;
        // As placed by the last drawing; empty before the first.
        Kelvane::Rect rect;
        bool hovered = false;
    };

    using MusicPlaying = std::function<bool()>;

    static MenuBackground& instance();

    explicit MenuBackground(const std::string& versionPath = "version.txt");

    void advanceClock(float milliseconds) override;
    void draw(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera, Kelvane::InputManager& input,
              bool suppressTooltips) override;
    void handleFooterInput(Kelvane::InputManager& input) override;
    void startVersionCheck() override { versionCheck.startVersionCheck(); }

    const std::string& currentVersion() const { return versionCheck.currentVersion(); }
    bool isMusicPlaying() const { return musicPlaying(); }
    std::string latestVersion() const { return versionCheck.latestVersion(); }

    // Tests watch the pages opened and decide whether music plays.
    void setLinkOpener(WebLinkListener::Opener opener) { links = WebLinkListener(std::move(opener)); }
    void setMusicPlaying(MusicPlaying playing) { musicPlaying = std::move(playing); }

    // Milliseconds of the backdrop animation.
    float clock = 0.0f;
    // Social page, chat invitation, video channel.
    std::array<LinkIcon, 3> icons;

  private:
    void drawBackdrop(Kelvane::Renderer& renderer, const Kelvane::Camera2D& camera);
    void drawFooter(Kelvane::Renderer& renderer);
    void drawTooltips(Kelvane::Renderer& renderer, const Kelvane::InputManager& input);

    VersionCheck versionCheck;
    WebLinkListener links;
    MusicPlaying musicPlaying;
};

// The pointer in interface pixels: origin at the window's lower-left corner, y upward.
glm::vec2 interfacePointer(const Kelvane::InputManager& input);
