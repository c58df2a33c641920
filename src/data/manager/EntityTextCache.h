#pragma once
// The blocks an entity file was last written with, each line kept with a copy of the component it was
// written from. A line whose component still equals its copy is written again from the kept text: most
// of the world's people, and what they carry, do not change between two autosaves, and putting their
// numbers into words again was most of each autosave's work. A component's line depends on nothing but
// its own value, so an equal copy means the same bytes (but for a zero that changed its sign, which
// reads back as the same number).

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Kelvane/ecs/ComponentTypeSet.h"
#include "Kelvane/ecs/Manager.h"
#include "data/manager/EntityBlocks.h"

class EntityTextCache
{
  public:
    EntityTextCache();
    ~EntityTextCache();
    EntityTextCache(const EntityTextCache&) = delete;
    EntityTextCache& operator=(const EntityTextCache&) = delete;

    // Readies one slot per entity, in the order given, for blocks written with `names`, and forgets the
    // entities not listed. Alone, before any write.
    void prepare(const std::vector<int>& entities, const ComponentSaveNames& names);
    // Appends the block of the slot's entity exactly as writeEntityBlock would. Writes of different
    // slots may run at once, as the manager's readers do.
    void write(std::string& text, const Kelvane::Manager& manager, std::size_t slot);
    // Forgets every block, as when the world they belong to is left.
    void clear();

    // A copy of one component, kept with the functions of its type rather than behind a virtual
    // table: a save asks every line of every person, and the call then needs no load of the copy's
    // own table pointer (nor, in the checked build, a check of its dynamic type).
    class ComponentCopy
    {
      public:
        struct Kind;
        ComponentCopy() = default;
        ComponentCopy(void* value, const Kind* kind) noexcept : value_(value), kind_(kind) {}
        ComponentCopy(ComponentCopy&& other) noexcept;
        ComponentCopy& operator=(ComponentCopy&& other) noexcept;
        ~ComponentCopy();

        explicit operator bool() const { return value_ != nullptr; }
        // Whether the entity's component equals the copy. Asked only of a type the entity's entry
        // names, so the component is there without a presence test of its own.
        bool matches(const Kelvane::Manager& manager, int entity) const;
        void update(const Kelvane::Manager& manager, int entity);
        void reset() noexcept;

      private:
        void* value_ = nullptr;
        const Kind* kind_ = nullptr;
    };

  private:
    // One type of the entity's table as last written: a copy of the component its line was written
    // from, none for a type without a line, and where the line lies in the block's text.
    struct Line
    {
        ComponentCopy copy;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    struct Block
    {
        // The entity's component types when the text was written, one line each in that order.
        Kelvane::ComponentTypeSet types;
        std::vector<Line> lines;
        std::string text;
        bool kept = false;
        // The last preparation that listed the entity.
        std::uint64_t preparation = 0;
    };
    struct Slot
    {
        int entity = 0;
        Block* block = nullptr;
    };

    // The first line whose component no longer equals its copy; the number of lines when none.
    static std::size_t firstChangedLine(const Block& block, const Kelvane::Manager& manager, int entity);
    // Writes the block anew, reusing the text of each line whose component still equals its copy.
    void rewrite(std::string& text, Block& block, const Kelvane::Manager& manager, int entity,
                 std::size_t firstChanged);

    std::unordered_map<int, Block> blocks_;
    std::vector<Slot> slots_;
    ComponentSaveNames names_;
    std::uint64_t preparation_ = 0;
};
