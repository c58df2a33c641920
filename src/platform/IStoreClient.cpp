/*
 * Looks up the store's five interfaces on the first call and answers later ones from the cache
 * until forgetInterfaces empties it.
 */
#include "platform/IStoreClient.h"

namespace platform {

const StoreInterfaces& IStoreClient::interfaces()
{
    if (!cachedInterfaces) {
        StoreUser user = getHSteamUser();
        StoreInterfaces found;
        found.ugc = findOrCreateUserInterface(user, ugcInterfaceVersion);
        found.user = findOrCreateUserInterface(user, userInterfaceVersion);
        found.friends = findOrCreateUserInterface(user, friendsInterfaceVersion);
        found.utils = findOrCreateUserInterface(0, utilsInterfaceVersion);
        found.userStats = findOrCreateUserInterface(user, userStatsInterfaceVersion);
        // A missing interface is cached as false, so it is not asked for again.
        cachedInterfaces = found;
    }
    return *cachedInterfaces;
}

} // namespace platform
