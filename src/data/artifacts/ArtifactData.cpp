/*
 * Keeps one shared artifact data object, created on first use.
 */
#include "data/artifacts/ArtifactData.h"

ArtifactData& ArtifactData::instance()
{
    static ArtifactData artifactData;
    return artifactData;
}
