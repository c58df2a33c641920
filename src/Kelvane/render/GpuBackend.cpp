/*
 * Hands out the installed backend or else the OpenGL one. Nested scopes must end in reverse order
 * to restore the right one.
 */
#include "Kelvane/render/GpuBackend.h"

#include "Kelvane/render/GlBackend.h"

namespace Kelvane {

namespace {

GpuBackend* installed = nullptr;

} // namespace

GpuBackend& gpuBackend()
{
    static GlBackend openGl;
    return installed ? *installed : openGl;
}

ScopedGpuBackend::ScopedGpuBackend(GpuBackend& backend) : previous(installed)
{
    installed = &backend;
}

ScopedGpuBackend::~ScopedGpuBackend()
{
    installed = previous;
}

} // namespace Kelvane
