#pragma once
// A sound or music file the mixer could not read. The asset loader decides what that costs:
// the core mod cannot run without it, any other mod just fails to load.

#include <stdexcept>
#include <string>

namespace Kelvane {

class AudioLoadError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

} // namespace Kelvane
