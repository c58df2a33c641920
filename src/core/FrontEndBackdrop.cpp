/*
 * Holds one pointer to the backdrop in use, which starts at a do-nothing object; installing swaps
 * the pointer and takes no ownership.
 */
#include "core/FrontEndBackdrop.h"

namespace {

class SilentBackdrop final : public FrontEndBackdrop
{
  public:
    void advanceClock(float) override {}
    void draw(Kelvane::Renderer&, Kelvane::Camera2D&, Kelvane::InputManager&, bool) override {}
    void handleFooterInput(Kelvane::InputManager&) override {}
    void startVersionCheck() override {}
};

FrontEndBackdrop*& installed()
{
    // Built on the first call, so installing works even during static initialisation.
    static SilentBackdrop silent;
    static FrontEndBackdrop* backdrop = &silent;
    return backdrop;
}

} // namespace

FrontEndBackdrop& frontEndBackdrop()
{
    return *installed();
}

void installFrontEndBackdrop(FrontEndBackdrop& backdrop)
{
    installed() = &backdrop;
}
