// Fuzzes the entity block reader: any text must be read without a crash, with every damaged block or
// line skipped. The ids it reports are registered, never 0, and no higher than the entity counter. The
// blocks of what it read, written and read again, must write the same text once more.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/entities/EntityTemplates.h"
#include "data/manager/EntityBlocks.h"
#include "data/manager/Manager.h"

namespace {

// Short names, so that the fuzzer meets them: "c1" to "c74".
const ComponentSaveNames& fuzzSaveNames()
{
    static const ComponentSaveNames names = [] {
        ComponentSaveNames table;
        for (int type = 1; type <= kComponentTypeCount; ++type)
            table.set(type, "c" + std::to_string(type));
        return table;
    }();
    return names;
}

struct FuzzRead
{
    std::unique_ptr<Manager> manager = std::make_unique<Manager>();
    std::vector<int> entities;
};

FuzzRead readFuzzBlocks(std::string_view text)
{
    FuzzRead read;
    read.manager->registerComponents();
    EntityBlockReader reader(*read.manager, "fuzz.sav", fuzzSaveNames(), EntityTemplates::instance());
    reader.readText(text);
    read.entities = reader.entities();
    return read;
}

std::string writeFuzzBlocks(const FuzzRead& read)
{
    std::string text;
    for (int entity : read.entities)
        writeEntityBlock(text, *read.manager, entity, fuzzSaveNames());
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const FuzzRead first = readFuzzBlocks(text);
    for (int entity : first.entities) {
        if (entity <= 0 || entity > first.manager->entityCounter || !first.manager->entities.contains(entity))
            __builtin_trap();
    }
    if (first.manager->entities.contains(0))
        __builtin_trap();

    // The first writing may still drop what is never read back; after it the text must hold.
    const FuzzRead second = readFuzzBlocks(writeFuzzBlocks(first));
    const std::string written = writeFuzzBlocks(second);
    if (writeFuzzBlocks(readFuzzBlocks(written)) != written)
        __builtin_trap();
    return 0;
}
