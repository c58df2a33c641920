#include "components/Effects.h"
#include "data/manager/Manager.h"

Effects& Manager::getOrAddEffects(int entity)
{
    return getOrAdd<Effects>(entity);
}
