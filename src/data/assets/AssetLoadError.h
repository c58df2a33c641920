#pragma once
// A mod's asset file names a sound or music file the mixer cannot read. Only a mod other than the
// core mod gets this: the mod loader catches it and skips that mod for the run.

#include <stdexcept>
#include <string>

class AssetLoadError : public std::runtime_error
{
  public:
    explicit AssetLoadError(const std::string& message) : std::runtime_error(message) {}
};
