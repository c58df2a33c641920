/*
 * Runs the history files and then the save text of each entity with a Persona through a single
 * hash state. Each byte changes the state the next one meets, so the order of feeding is part of
 * the result.
 */
#include "history/HistoryHash.h"

#include <algorithm>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "components/Persona.h"
#include "core/WorldHistoryFiles.h"
#include "data/manager/EntityBlocks.h"
#include "data/manager/Manager.h"

namespace {

// FNV-1a; each text is preceded by its length, so no two splits of the same bytes agree.
class HistoryFingerprint
{
  public:
    void add(std::string_view text)
    {
        // Without the lengths, "ab" then "c" would feed the same bytes as "a" then "bc".
        addByte8(text.size());
        for (const unsigned char c : text)
            addByte(c);
    }
    std::uint64_t value() const { return hash; }

  private:
    void addByte(unsigned char byte)
    {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    void addByte8(std::uint64_t value)
    {
        // Lowest byte first, taken by shifting, so the machine's own byte order does not matter.
        for (int byte = 0; byte < 8; ++byte)
            addByte(static_cast<unsigned char>(value >> (8 * byte)));
    }

    std::uint64_t hash = 0xcbf29ce484222325ull;
};

} // namespace

std::uint64_t historyHash()
{
    HistoryFingerprint fingerprint;
    for (const WorldHistoryFile& file : worldHistoryFiles) {
        fingerprint.add(file.name);
        fingerprint.add(file.write());
    }
    Manager& manager = Manager::instance();
    const ComponentSaveNames names = ComponentSaveNames::fromMessages();
    // Held from listing the people to the last text, so no writer can change them in between.
    std::shared_lock lock(manager.mutex);
    std::vector<int> people = manager.getEntities(Kelvane::componentTypeId<Persona>);
    // Makes the result independent of the order in which the manager lists its entities.
    std::sort(people.begin(), people.end());
    std::string text;
    for (const int person : people) {
        text.clear();
        manager.serializeEntity(text, person, names);
        fingerprint.add(text);
    }
    return fingerprint.value();
}
