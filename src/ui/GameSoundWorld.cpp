#include "ui/GameSoundWorld.h"

GameSoundWorld& GameSoundWorld::instance()
{
    static GameSoundWorld world;
    return world;
}
