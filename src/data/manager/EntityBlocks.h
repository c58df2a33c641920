#pragma once
// Entity blocks, the text form of an entity in the save files that hold entities:
//
//     ENTITY:
//     <entity id>;<definition id>
//     SET:
//     <save name>;<component text>     one line per component, ascending type id
//
// The definition id is escaped like any free text of a save line. Text before the first "ENTITY:"
// belongs to the file's own framing. The writer and the reader take no lock: the caller holds the
// registry's lock, shared to write, exclusive to read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Kelvane/ecs/Manager.h"
#include "components/ComponentType.h"
#include "components/SaveText.h"

class EntityTemplates;

// An entity id as the writer writes it (unsigned decimal digits, nothing else) from 1 to
// largestSavedEntityId; 0 for any other text.
int parseSavedEntityId(std::string_view text);

// Each component type's save name, the name its line starts with. They come from the loaded message
// texts, so a table is taken once per file rather than once per line.
class ComponentSaveNames
{
  public:
    ComponentSaveNames() = default;
    // From the "component_type" section of the loaded message texts.
    static ComponentSaveNames fromMessages();

    // An empty name leaves the type without one.
    void set(int typeId, std::string name);
    // Throws std::out_of_range for a type without a save name: its lines could not be read back.
    const std::string& nameOf(int typeId) const;
    bool operator==(const ComponentSaveNames& other) const { return names == other.names; }

    // The first type whose name it is, in the order the reader compares them; 0 for none. The
    // minimap pixel, the move animation and the shake are never read back, so their names find 0.
    int typeOf(std::string_view saveName) const;
    // Whether typeOf(saveName) is `type`, by one compare: for a reader that guesses a line's type.
    bool findsType(int type, std::string_view saveName) const
    {
        if (type < 1 || type > kComponentTypeCount || !firstOfItsName[static_cast<std::size_t>(type)])
            return false;
        // Compared as bytes: the strings' own compare is a call of its own, once per component line.
        const std::string& name = names[static_cast<std::size_t>(type)];
        return name.size() == saveName.size() && std::memcmp(name.data(), saveName.data(), name.size()) == 0;
    }

  private:
    // Length, first and last byte of a name: few names share one.
    static std::uint64_t quickKeyOf(std::string_view name);
    void sortLookup();

    std::array<std::string, kComponentTypeCount + 1> names;
    // The read types with a name, sorted by quick key and, within one key, in read order: a line's
    // name is found by a binary search instead of a walk over every type.
    struct LookupEntry
    {
        std::uint64_t key = 0;
        int type = 0;
    };
    std::vector<LookupEntry> lookup;
    // The types that typeOf finds by their own name: read back, and first among those sharing it.
    std::array<bool, kComponentTypeCount + 1> firstOfItsName{};
};

// The type of a component line's save name, guessed first. Blocks mostly list their types in one
// order, so the type that followed the last line's type in an earlier block is tried before the table.
class LineTypeGuess
{
  public:
    int typeOf(const ComponentSaveNames& names, std::string_view saveName)
    {
        int& guess = typeAfter[static_cast<std::size_t>(lastLineType)];
        const int type = names.findsType(guess, saveName) ? guess : names.typeOf(saveName);
        if (type != 0) {
            guess = type;
            lastLineType = type;
        }
        return type;
    }
    void startBlock() { lastLineType = 0; }

  private:
    // The type of the block's last component line, 0 before its first; the type seen after each.
    int lastLineType = 0;
    std::array<int, kComponentTypeCount + 1> typeAfter{};
};

// The pieces of a block, for a writer that puts some of its lines together from text kept from an
// earlier save. The header names the entity and its definition; the entity must have a Name.
void writeEntityBlockHeader(std::string& text, const Kelvane::Manager& manager, int entity);
// Whether the entity's block has a line for that type of its entity table: every type it holds but the
// mouse-over marker.
bool writesComponentLine(const Kelvane::Manager& manager, int entity, int type);
// The line of one type the entity holds; throws std::out_of_range, having appended nothing, for a type
// without a save name.
void writeComponentLine(std::string& text, const Kelvane::Manager& manager, int entity, int type,
                        const ComponentSaveNames& names);

// Appends the entity's block to `text`; nothing for entity 0 or an entity without a Name. The mouse-over
// marker is never written. A type without a save name throws std::out_of_range and appends nothing of
// the block.
void writeEntityBlock(std::string& text, const Kelvane::Manager& manager, int entity,
                      const ComponentSaveNames& names);

// Applies one component line to the entity, in the manner of its type: parsed into the component,
// added as a marker, built from the definition's template, or ignored. The entity must be registered.
// A text its type cannot read throws and leaves the entity as it was.
void applyComponentLine(Kelvane::Manager& manager, int entity, const std::string& definitionId, int typeId,
                        std::string_view text, const EntityTemplates& templates);

// Reads a file's blocks line by line, so that a file reader can hand it every line and deal itself with
// the lines outside the blocks. A damaged block or component line is logged to "errors.log" with the
// file name and line number and skipped; the rest of the file is still read.
class EntityBlockReader
{
  public:
    // `names`, `templates` and `manager` must outlive the reader.
    EntityBlockReader(Kelvane::Manager& manager, std::string fileName, const ComponentSaveNames& names,
                      const EntityTemplates& templates);

    // False for a line outside every block, left to the file's framing. A trailing "\r" is ignored.
    bool readLine(std::string_view line);
    // Every line of the text, with room made first (reserveFor); the lines outside the blocks are
    // passed over.
    void readText(std::string_view text);
    // The same without making room.
    void readLines(std::string_view text);
    // Per type, the components the text's blocks name, at most one per block.
    using ComponentCounts = std::array<std::size_t, kComponentTypeCount + 1>;
    // Any thread: reads the text and the save names only.
    ComponentCounts countComponents(std::string_view text) const;
    // Makes room in each storage for the components the text's blocks name, so that reading a large
    // file does not move the stored components again at every growth.
    void reserveFor(std::string_view text) { reserveFor(countComponents(text)); }
    void reserveFor(const ComponentCounts& counts);

    // The entities whose blocks were read, in the order of their first block, each once.
    const std::vector<int>& entities() const { return broughtIn; }
    // Between a block's "ENTITY:" and the next line outside every block.
    bool insideBlock() const { return state != State::Outside; }
    // Blocks and component lines passed over as damaged: a file that lost any is not whole.
    std::size_t skipped() const { return skippedCount; }
    // Lines with text outside every block that readText and readLines passed over: a file without
    // framing of its own holds none.
    std::size_t linesOutsideBlocks() const { return outsideCount; }

  private:
    enum class State { Outside, Header, Components };

    void readHeader(std::string_view line);
    void readComponent(std::string_view line);
    void skipBlock(std::string_view problem);

    Kelvane::Manager& manager;
    std::string fileName;
    const ComponentSaveNames& names;
    const EntityTemplates& templates;
    State state = State::Outside;
    std::size_t lineNumber = 0;
    bool headerRead = false;
    // 0 while the current block is skipped.
    int entity = 0;
    std::string definitionId;
    LineTypeGuess lineTypes;
    // Notes the id; true when its block came before.
    bool seenBefore(int id);

    std::vector<int> broughtIn;
    // Ids are mostly small and close together, and files list them in no one order (a creature
    // before the items it carries): a bit each below kDenseIds, a set for the rare larger one.
    static constexpr int kDenseIds = 1 << 22;
    std::vector<bool> seenDense;
    std::set<int> seenLarge;
    std::size_t skippedCount = 0;
    std::size_t outsideCount = 0;
};
