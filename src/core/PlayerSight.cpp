#include "data/manager/Manager.h"

// The flags come with the sight rules of region travel; until then a loaded player keeps those saved.
void Manager::updatePlayerSightFlags()
{
}
