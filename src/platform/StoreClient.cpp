/*
 * Implements the store calls that have output parameters and decides which client the process
 * uses. Each of those calls resets its outputs before reporting failure, so a caller that ignores
 * the result reads zeros or empty text, not leftovers. storeClient() returns the client in
 * `current`, or a static StoreClient while that is null.
 */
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

bool StoreClient::init()
{
    forgetInterfaces();
    return false;
}

std::uint32_t StoreClient::getSubscribedItems(std::vector<PublishedFileId>& ids, std::uint32_t)
{
    ids.clear();
    return 0;
}

bool StoreClient::getQueryUgcResult(UgcQueryHandle, std::uint32_t, UgcDetails& details)
{
    details = {};
    return false;
}

bool StoreClient::getQueryUgcMetadata(UgcQueryHandle, std::uint32_t, std::string& metadata, std::uint32_t)
{
    metadata.clear();
    return false;
}

bool StoreClient::getItemDownloadInfo(PublishedFileId, std::uint64_t& downloaded, std::uint64_t& total)
{
    downloaded = 0;
    total = 0;
    return false;
}

bool StoreClient::getItemInstallInfo(PublishedFileId, std::uint64_t& sizeOnDisk, std::string& folder,
                                     std::uint32_t, std::uint32_t& timestamp)
{
    sizeOnDisk = 0;
    folder.clear();
    timestamp = 0;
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

// Guards may nest, since each remembers the client it replaced. They must end in reverse order,
// and `client` must outlive its guard because only its address is kept.
ScopedStoreClient::ScopedStoreClient(IStoreClient& client) : previous_(current)
{
    current = &client;
}

ScopedStoreClient::~ScopedStoreClient()
{
    current = previous_;
}

} // namespace platform
