#include "data/manager/EntityBlocks.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "components/SaveText.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/RegisteredComponents.h"

namespace {

constexpr std::string_view blockStart = "ENTITY:";
constexpr std::string_view componentsStart = "SET:";
constexpr int mouseOveredType = Kelvane::componentTypeId<MouseOvered>;

// The order in which the reader compares save names; the three types never read back are left out.
constexpr std::array<int, 71> saveNameReadOrder = [] {
    std::array<int, 71> order{};
    std::size_t n = 0;
    for (int type : {1, 3, 2, 4, 5, 6, 8, 7, 9, 10, 12, 11, 13, 15, 14, 16, 18, 17})
        order[n++] = type;
    for (int type = 19; type <= kComponentTypeCount; ++type) {
        if (type != 38 && type != 40 && type != 59)
            order[n++] = type;
    }
    return order;
}();

// How a component line becomes a component. Templates come from the definition named in the header.
enum class BlockManner {
    Parse,            // read into the entity's component, or into a new one
    Marker,           // a new one when the entity has none; the text is not read
    Replaced,         // the template reads the text and takes the place of the entity's component
    ReplacedUnread,   // the template takes the place of the entity's component
    TemplateIfAbsent, // read into the entity's component, or into the template
    Overlay,          // the template, then the text read into it, over the entity's component
    OverlayUnread,    // the template over the entity's component
};

constexpr BlockManner blockMannerOf(ComponentType type)
{
    switch (type) {
    case ComponentType::Actor:
    case ComponentType::Background:
    case ComponentType::BlockLight:
    case ComponentType::Collidable:
    case ComponentType::LocationObjective:
    case ComponentType::MouseOvered:
    case ComponentType::Player:
    case ComponentType::Seen:
    case ComponentType::Summon:
        return BlockManner::Marker;
    case ComponentType::ArtificialIntelligence:
    case ComponentType::Persona:
        return BlockManner::Replaced;
    case ComponentType::Dialogue:
        return BlockManner::ReplacedUnread;
    case ComponentType::Glyph:
    case ComponentType::RandomResource:
        return BlockManner::TemplateIfAbsent;
    case ComponentType::Openable:
        return BlockManner::Overlay;
    case ComponentType::Resource:
        return BlockManner::OverlayUnread;
    default:
        return BlockManner::Parse;
    }
}

template <class T> const T& definitionTemplate(const EntityTemplates& templates, const std::string& id)
{
    if constexpr (std::is_same_v<T, ArtificialIntelligence>)
        return templates.getArtificialIntelligence(id);
    else if constexpr (std::is_same_v<T, Persona>)
        return templates.getPersona(id);
    else if constexpr (std::is_same_v<T, Dialogue>)
        return templates.getDialogue(id);
    else if constexpr (std::is_same_v<T, Glyph>)
        return templates.getGlyph(id);
    else if constexpr (std::is_same_v<T, RandomResource>)
        return templates.getRandomResource(id);
    else if constexpr (std::is_same_v<T, Openable>)
        return templates.getOpenable(id);
    else
        return templates.getResource(id);
}

// The entity's component becomes `value`, added when it has none. Moved in: a backpack or a queue
// need not be copied a second time.
template <class T> void putComponent(Kelvane::Manager& manager, int entity, T&& value)
{
    if (manager.has<T>(entity))
        manager.getComponent<T>(entity) = std::move(value);
    else
        manager.addComponent(entity, std::move(value));
}

// Every text is read into a copy first, or into a new component that is dropped again, so a text
// that fails leaves the entity as it was.
template <class T>
void applyLineAs(Kelvane::Manager& manager, int entity, const std::string& definitionId,
                 std::string_view text, const EntityTemplates& templates)
{
    constexpr BlockManner manner = blockMannerOf(static_cast<ComponentType>(Kelvane::componentTypeId<T>));
    const bool present = manager.has<T>(entity);
    if constexpr (manner == BlockManner::Marker) {
        // Made in place: a moved actor's queue allocates again.
        if (!present)
            manager.addComponentFilled<T>(entity, [](T&) {});
    } else if constexpr (manner == BlockManner::Parse || manner == BlockManner::TemplateIfAbsent) {
        if (present) {
            T value = manager.getComponent<T>(entity);
            value.deserialize(text);
            manager.getComponent<T>(entity) = std::move(value);
            return;
        }
        // Read straight into the storage: a load adds most of its components this way.
        manager.addComponentFilled<T>(entity, [&](T& value) {
            if constexpr (manner == BlockManner::TemplateIfAbsent)
                value = definitionTemplate<T>(templates, definitionId);
            value.deserialize(text);
        });
    } else if constexpr (manner == BlockManner::Replaced || manner == BlockManner::ReplacedUnread) {
        T value = definitionTemplate<T>(templates, definitionId);
        if constexpr (manner == BlockManner::Replaced)
            value.deserialize(text);
        // Replaced, not assigned: the component goes to the end of its storage as a new one would.
        if (present)
            manager.removeComponent(entity, Kelvane::componentTypeId<T>);
        manager.addComponent(entity, std::move(value));
    } else {
        T value = definitionTemplate<T>(templates, definitionId);
        if constexpr (manner == BlockManner::Overlay)
            value.deserialize(text);
        putComponent(manager, entity, std::move(value));
    }
}

using BlockLineApplier = void (*)(Kelvane::Manager&, int, const std::string&, std::string_view,
                                  const EntityTemplates&);
using BlockComponentWriter = void (*)(std::string&, const Kelvane::Manager&, int);

// Straight into the file's text where the type writes its fields into a writer: no text of its own.
template <class T> void writeComponentAs(std::string& text, const Kelvane::Manager& manager, int entity)
{
    const T& component = manager.getComponent<T>(entity);
    if constexpr (requires(FieldWriter & out) { component.writeFields(out); }) {
        FieldWriter out(text);
        component.writeFields(out);
    } else {
        text += component.serialize();
    }
}

// Index = type id; RegisteredComponents lists the types in id order from 1.
template <class... T> constexpr auto blockLineAppliers(ComponentTypeList<T...>)
{
    return std::array<BlockLineApplier, kComponentTypeCount + 1>{nullptr, &applyLineAs<T>...};
}

template <class... T> constexpr auto blockComponentWriters(ComponentTypeList<T...>)
{
    return std::array<BlockComponentWriter, kComponentTypeCount + 1>{nullptr, &writeComponentAs<T>...};
}

constexpr auto lineAppliers = blockLineAppliers(RegisteredComponents{});
constexpr auto componentWriters = blockComponentWriters(RegisteredComponents{});

// A damaged file may hold a line of any length; the log shows its start.
std::string_view quotedStart(std::string_view text)
{
    return text.substr(0, 40);
}

} // namespace

int parseSavedEntityId(std::string_view text)
{
    std::uint64_t id = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, id);
    if (text.empty() || error != std::errc() || stop != end ||
        id > static_cast<std::uint64_t>(largestSavedEntityId))
        return 0;
    return static_cast<int>(id);
}

std::uint64_t ComponentSaveNames::quickKeyOf(std::string_view name)
{
    if (name.empty())
        return 0;
    return static_cast<std::uint64_t>(name.size()) << 16 |
           static_cast<std::uint64_t>(static_cast<unsigned char>(name.front())) << 8 |
           static_cast<unsigned char>(name.back());
}

void ComponentSaveNames::set(int typeId, std::string name)
{
    const std::size_t at = static_cast<std::size_t>(typeId);
    names.at(at) = std::move(name);
    sortLookup();
}

void ComponentSaveNames::sortLookup()
{
    lookup.clear();
    for (int type : saveNameReadOrder) {
        const std::string& name = names[static_cast<std::size_t>(type)];
        if (!name.empty())
            lookup.push_back({quickKeyOf(name), type});
    }
    std::stable_sort(lookup.begin(), lookup.end(),
                     [](const LookupEntry& a, const LookupEntry& b) { return a.key < b.key; });
    // Within a key the entries keep read order: an entry is found by its name unless one before it in
    // its key shares the name.
    firstOfItsName.fill(false);
    for (std::size_t i = 0; i < lookup.size(); ++i) {
        const std::string& name = names[static_cast<std::size_t>(lookup[i].type)];
        bool first = true;
        for (std::size_t j = i; first && j > 0 && lookup[j - 1].key == lookup[i].key; --j)
            first = names[static_cast<std::size_t>(lookup[j - 1].type)] != name;
        firstOfItsName[static_cast<std::size_t>(lookup[i].type)] = first;
    }
}

const std::string& ComponentSaveNames::nameOf(int typeId) const
{
    if (typeId < 1 || typeId > kComponentTypeCount || names[static_cast<std::size_t>(typeId)].empty())
        throw std::out_of_range(fmt::format("Component type {} has no save name", typeId));
    return names[static_cast<std::size_t>(typeId)];
}

int ComponentSaveNames::typeOf(std::string_view saveName) const
{
    if (saveName.empty())
        return 0;
    const std::uint64_t key = quickKeyOf(saveName);
    auto at = std::lower_bound(lookup.begin(), lookup.end(), key,
                               [](const LookupEntry& entry, std::uint64_t wanted) { return entry.key < wanted; });
    for (; at != lookup.end() && at->key == key; ++at)
        if (names[static_cast<std::size_t>(at->type)] == saveName)
            return at->type;
    return 0;
}

bool writesComponentLine(const Kelvane::Manager& manager, int entity, int type)
{
    // The table may name a type whose storage lost the entity behind its back.
    return type != mouseOveredType && manager.hasComponent(entity, type);
}

void writeEntityBlockHeader(std::string& text, const Kelvane::Manager& manager, int entity)
{
    text += "ENTITY:\n";
    FieldWriter(text).addUInt(static_cast<std::uint32_t>(entity));
    text += ';';
    appendEscapedText(text, manager.getComponent<Name>(entity).definitionId);
    text += "\nSET:\n";
}

void writeComponentLine(std::string& text, const Kelvane::Manager& manager, int entity, int type,
                        const ComponentSaveNames& names)
{
    text += names.nameOf(type);
    text += ';';
    componentWriters[static_cast<std::size_t>(type)](text, manager, entity);
    text += '\n';
}

void writeEntityBlock(std::string& text, const Kelvane::Manager& manager, int entity,
                      const ComponentSaveNames& names)
{
    if (entity == 0 || !manager.has<Name>(entity))
        return;
    const std::size_t blockBegin = text.size();
    try {
        writeEntityBlockHeader(text, manager, entity);
        for (int type : manager.entities.at(entity))
            if (writesComponentLine(manager, entity, type))
                writeComponentLine(text, manager, entity, type, names);
    } catch (...) {
        text.resize(blockBegin);
        throw;
    }
}

void applyComponentLine(Kelvane::Manager& manager, int entity, const std::string& definitionId, int typeId,
                        std::string_view text, const EntityTemplates& templates)
{
    if (typeId < 1 || typeId > kComponentTypeCount)
        return;
    lineAppliers[static_cast<std::size_t>(typeId)](manager, entity, definitionId, text, templates);
}

EntityBlockReader::EntityBlockReader(Kelvane::Manager& manager, std::string fileName,
                                     const ComponentSaveNames& names, const EntityTemplates& templates)
    : manager(manager), fileName(std::move(fileName)), names(names), templates(templates)
{
}

bool EntityBlockReader::readLine(std::string_view line)
{
    ++lineNumber;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line == blockStart) {
        // A block cut short before its header: the writer never leaves one.
        if (state == State::Header && !headerRead)
            skipBlock("the block ends before its header");
        state = State::Header;
        entity = 0;
        headerRead = false;
        lineTypes.startBlock();
        return true;
    }
    switch (state) {
    case State::Outside:
        return false;
    case State::Header:
        if (line == componentsStart) {
            if (!headerRead)
                skipBlock("the block has no header");
            state = State::Components;
        } else {
            readHeader(line);
        }
        return true;
    case State::Components:
        if (entity != 0)
            readComponent(line);
        return true;
    }
    return true;
}

EntityBlockReader::ComponentCounts EntityBlockReader::countComponents(std::string_view text) const
{
    std::array<std::size_t, kComponentTypeCount + 1> lines{};
    std::size_t blocks = 0;
    bool inComponents = false;
    LineTypeGuess lineTypes;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line == blockStart) {
            ++blocks;
            inComponents = false;
            lineTypes.startBlock();
        } else if (line == componentsStart) {
            inComponents = true;
        } else if (inComponents) {
            if (const int type = lineTypes.typeOf(names, line.substr(0, line.find(';'))))
                ++lines[static_cast<std::size_t>(type)];
        }
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    for (std::size_t& count : lines)
        count = std::min(count, blocks);
    return lines;
}

void EntityBlockReader::reserveFor(const ComponentCounts& counts)
{
    for (int type = 1; type <= kComponentTypeCount; ++type) {
        const std::size_t adds = counts[static_cast<std::size_t>(type)];
        if (adds == 0)
            continue;
        const std::size_t wanted = manager.componentCount(type) + adds;
        if (wanted <= static_cast<std::size_t>(std::numeric_limits<int>::max()))
            manager.reserveComponentStorage(type, static_cast<int>(wanted));
    }
}

void EntityBlockReader::readText(std::string_view text)
{
    reserveFor(text);
    readLines(text);
}

void EntityBlockReader::readLines(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!readLine(line) && line != "\r" && !line.empty())
            ++outsideCount;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

void EntityBlockReader::readHeader(std::string_view line)
{
    headerRead = true;
    entity = 0;
    const std::size_t separator = line.find(';');
    if (separator == std::string_view::npos) {
        skipBlock(fmt::format("the header '{}' names no definition", quotedStart(line)));
        return;
    }
    const std::string_view idText = line.substr(0, separator);
    const int id = parseSavedEntityId(idText);
    if (id == 0) {
        skipBlock(
            fmt::format("'{}' is no entity id from 1 to {}", quotedStart(idText), largestSavedEntityId));
        return;
    }
    entity = id;
    unescapeTextInto(line.substr(separator + 1), definitionId);
    manager.registerEntity(entity);
    // Raised at once, so that no entity made later can be given an id a restored one holds.
    if (static_cast<std::uint32_t>(manager.entityCounter) < static_cast<std::uint32_t>(entity))
        manager.entityCounter = entity;
    if (seenBefore(entity))
        return;
    broughtIn.push_back(entity);
}

bool EntityBlockReader::seenBefore(int id)
{
    if (id >= kDenseIds)
        return !seenLarge.insert(id).second;
    const auto at = static_cast<std::size_t>(id);
    if (at >= seenDense.size())
        seenDense.resize(std::max(at + 1, seenDense.size() * 2));
    if (seenDense[at])
        return true;
    seenDense[at] = true;
    return false;
}

void EntityBlockReader::readComponent(std::string_view line)
{
    const std::size_t first = line.find(';');
    const std::string_view saveName = line.substr(0, first);
    std::string_view text;
    if (first != std::string_view::npos) {
        text = line.substr(first + 1);
        // More than two fields: no component writes a ";", so the text is not one of ours.
        if (text.find(';') != std::string_view::npos)
            text = {};
    }
    const int type = lineTypes.typeOf(names, saveName);
    if (type == 0)
        return;
    try {
        applyComponentLine(manager, entity, definitionId, type, text, templates);
    } catch (const std::exception& error) {
        ++skippedCount;
        Kelvane::getLogger("errors.log")
            ->error("Unable to read the {} line of entity {} in {}, line {}: {}. The line is skipped.",
                    saveName, entity, fileName, lineNumber, error.what());
    }
}

void EntityBlockReader::skipBlock(std::string_view problem)
{
    Kelvane::getLogger("errors.log")
        ->error("Unable to read the entity block in {}, line {}: {}. The block is skipped.", fileName,
                lineNumber, problem);
    ++skippedCount;
    entity = 0;
}
