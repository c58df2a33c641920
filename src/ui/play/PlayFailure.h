#pragma once
// How a step of a play script fails: the run reports the text with the step's place and ends.

#include <stdexcept>
#include <string>

class PlayFailure : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void playFail(const std::string& what)
{
    throw PlayFailure(what);
}

// Thrown by a tick that reads the frame's pixels when the frame was left undrawn: the tick runs again
// on the next frame, which is drawn. No std::exception, so no catch of a tick's own takes it.
struct PlayFrameUndrawn
{
};
