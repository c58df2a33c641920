#include "systems/effects/DamageTypeReactions.h"

#include "data/manager/Manager.h"

void applyDamageTypeReactions(Manager&, int, const std::vector<int>&, float) {}
