#include "platform/StoreClient.h"

namespace platform {
namespace {

IStoreClient& standIn()
{
    static StoreClient client;
    return client;
}

IStoreClient* current = nullptr;

} // namespace

bool StoreClient::itemDownloadInfo(PublishedId, std::uint64_t& downloaded, std::uint64_t& total)
{
    downloaded = 0;
    total = 0;
    return false;
}

bool StoreClient::itemInstallFolder(PublishedId, std::string& folder)
{
    folder.clear();
    return false;
}

bool StoreClient::getStat(const std::string&, std::int32_t& value)
{
    value = 0;
    return false;
}

IStoreClient& storeClient()
{
    return current != nullptr ? *current : standIn();
}

ScopedStoreClient::ScopedStoreClient(IStoreClient& client) : previous_(current)
{
    current = &client;
}

ScopedStoreClient::~ScopedStoreClient()
{
    current = previous_;
}

} // namespace platform
