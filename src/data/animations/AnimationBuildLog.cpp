/*
 * Writes animation build errors to the "errors.log" logger at error level.
 */
#include "Kelvane/log/Logger.h"
#include "data/animations/ParticleBuilder.h"

void logAnimationBuildError(const std::string& message)
{
    Kelvane::getLogger("errors.log")->error(message);
}
