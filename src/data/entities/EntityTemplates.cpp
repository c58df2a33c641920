/*
 * Keeps component values per definition id in ordered maps and turns a producer's JSON into a
 * product table. Each setter first raises one shared change count, then inserts or overwrites its
 * entry; lookups never insert, so asking for an unknown id leaves the tables as they were. Two
 * small templates serve the getters that hand out references or pointers, one answering null on a
 * miss and the other a default member. What they hand out lies inside the maps or the singleton,
 * so a later set for the same id shows through it. The unarmed fallback weapon is complete only
 * after start() has run.
 */
#include "data/entities/EntityTemplates.h"

#include <atomic>
#include <stdexcept>

#include "data/entities/EntityContentVersion.h"
#include "data/json/JsonRead.h"

namespace {

// Uses find and not operator[], which would insert an empty entry for an unknown id and so write
// to a table that is read without a lock. The pointer stays good when other ids are added, because
// std::map does not move its nodes.
template <class Table> const typename Table::mapped_type* findIn(const Table& table, const std::string& id)
{
    auto found = table.find(id);
    return found == table.end() ? nullptr : &found->second;
}

// The result may be the fallback itself, by reference, so the fallback has to outlive it. The
// callers here pass members of the singleton; a temporary would dangle as soon as the call
// returned.
template <class Table, class Value>
const Value& findOr(const Table& table, const std::string& id, const Value& fallback)
{
    const Value* found = findIn(table, id);
    return found ? *found : fallback;
}

// Values are read in the order chance, amount, id, so an entry with several bad values reports the
// first of these. An amount of [2, 5] gives minimum 2 and maximum 5; elements after the second are
// ignored.
ProductEntry readProductEntry(const nlohmann::json& entry)
{
    ProductEntry product;
    product.percentChance = readInt(entry, "percent_chance");
    const nlohmann::json& amount = readArray(entry, "amount");
    // Must come before the indexing below: operator[] on a const JSON array does not check its
    // range.
    if (amount.size() < 2)
        throw DataReadError("amount: expected [minimum, maximum], found " + jsonValueText(amount));
    product.minimum = jsonInt(amount[0], "amount[0]");
    product.maximum = jsonInt(amount[1], "amount[1]");
    product.id = readId(entry, "id");
    return product;
}

// Relaxed: the count orders nothing; the definitions and templates are guarded as they always were.
std::atomic<std::uint64_t> contentChanges{0};

} // namespace

// Good for noticing that something changed since an earlier call. The relaxed load does not
// promise that a thread seeing a new number also sees the table entry written with it.
std::uint64_t entityContentVersion()
{
    return contentChanges.load(std::memory_order_relaxed);
}

void countEntityContentChange()
{
    contentChanges.fetch_add(1, std::memory_order_relaxed);
}

// Builds a fresh table and returns it only when every group has been read, so a throw part way
// leaves the caller with nothing half filled.
ProductTable readProductTable(const nlohmann::json& producer)
{
    ProductTable table;
    for (const auto& item : readObject(producer, "products").items()) {
        // Named, not bound: the fuzz build's clang cannot capture a structured binding.
        const std::string& group = item.key();
        const nlohmann::json& entries = item.value();
        if (!entries.is_array())
            throw DataReadError("products." + group + ": expected an array, found " + jsonValueText(entries));
        // Creates the group before its entries are read, so a group with an empty array still gets
        // a key in the table, and hasProduct answers true for it.
        std::vector<ProductEntry>& list = table[group];
        // The context gives group and position counted from 0: a bad second entry of a group
        // "bake" is named products.bake[1].
        for (std::size_t i = 0; i < entries.size(); ++i)
            list.push_back(withContext("products." + group + "[" + std::to_string(i) + "]",
                                       [&] { return readProductEntry(entries[i]); }));
    }
    return table;
}

// Built on the first call, which the language makes safe between threads. That covers the
// construction only; the tables have no lock of their own.
EntityTemplates& EntityTemplates::instance()
{
    static EntityTemplates templates;
    return templates;
}

// An id without a random resource of its own thus reads as an amount of exactly 1, from 1 to 1.
EntityTemplates::EntityTemplates()
{
    defaultRandomResource_.minAmount = 1;
    defaultRandomResource_.maxAmount = 1;
}

// The JSON is read in full before setProductTable is entered, which is why a read error leaves the
// old table in place. The change count has moved by then, and a successful call moves it twice, so
// its difference is not a number of edits.
void EntityTemplates::setProducts(const std::string& id, const nlohmann::json& producer)
{
    countEntityContentChange();
    setProductTable(id, readProductTable(producer));
}

// Taken by value and moved in, so a caller that hands over a temporary or a moved table pays for
// no copy.
void EntityTemplates::setProductTable(const std::string& id, ProductTable products)
{
    countEntityContentChange();
    products_[id] = std::move(products);
}

ProductTable EntityTemplates::getProducts(const std::string& id) const
{
    auto found = products_.find(id);
    return found == products_.end() ? ProductTable{} : found->second;
}

// The product is matched against the group keys of the table, not against the ids of the entries
// inside the groups.
bool EntityTemplates::hasProduct(const std::string& id, const std::string& product) const
{
    const auto found = products_.find(id);
    return found != products_.end() && found->second.count(product) != 0;
}

void EntityTemplates::setName(const std::string& id, const std::string& text)
{
    countEntityContentChange();
    names_[id] = text;
}

std::optional<std::string> EntityTemplates::getNameText(const std::string& id) const
{
    auto found = names_.find(id);
    if (found == names_.end())
        return std::nullopt;
    return found->second;
}

void EntityTemplates::setDescription(const std::string& id, const std::string& text)
{
    countEntityContentChange();
    descriptions_[id] = text;
}

// A missing description and one stored as empty text look the same here, unlike names, where
// getNameText tells them apart.
std::string EntityTemplates::getDescriptionText(const std::string& id) const
{
    auto found = descriptions_.find(id);
    return found == descriptions_.end() ? std::string{} : found->second;
}

void EntityTemplates::setOpenable(const std::string& id, const Openable& openable)
{
    countEntityContentChange();
    openables_[id] = openable;
}

const Openable& EntityTemplates::getOpenable(const std::string& id) const
{
    return findOr(openables_, id, defaultOpenable_);
}

void EntityTemplates::setArmor(const std::string& id, const Armor& armor)
{
    countEntityContentChange();
    armors_[id] = armor;
}

const Armor& EntityTemplates::getArmor(const std::string& id) const
{
    return findOr(armors_, id, defaultArmor_);
}

void EntityTemplates::setWeapon(const std::string& id, const Weapon& weapon)
{
    countEntityContentChange();
    weapons_[id] = weapon;
}

// Unknown ids all share one unarmed weapon object, which start() changes in place.
const Weapon& EntityTemplates::getWeapon(const std::string& id) const
{
    return findOr(weapons_, id, unarmedWeapon_);
}

void EntityTemplates::setMinimapColor(const std::string& id, Kelvane::Color color)
{
    countEntityContentChange();
    minimapColors_[id] = color;
}

std::optional<Kelvane::Color> EntityTemplates::storedMinimapColor(const std::string& id) const
{
    auto found = minimapColors_.find(id);
    if (found == minimapColors_.end())
        return std::nullopt;
    return found->second;
}

// For example (99, 40, 0) reads as (149, 90, 50), while (100, 0, 0) stays as it is because one
// channel reaches 100. A brightened channel is at most 149, so nothing overflows, and alpha is
// untouched.
Kelvane::Color EntityTemplates::getMinimapColor(const std::string& id) const
{
    auto found = minimapColors_.find(id);
    if (found == minimapColors_.end())
        return Kelvane::Color(255, 255, 255, 255);
    // A copy, so the stored colour keeps its value and repeated calls do not brighten it further.
    Kelvane::Color color = found->second;
    if (color.r < 100 && color.g < 100 && color.b < 100) {
        color.r += 50;
        color.g += 50;
        color.b += 50;
    }
    return color;
}

void EntityTemplates::setGlyph(const std::string& id, const Glyph& glyph)
{
    countEntityContentChange();
    glyphs_[id] = glyph;
}

const Glyph& EntityTemplates::getGlyph(const std::string& id) const
{
    return findOr(glyphs_, id, defaultGlyph_);
}

// Tells an id without a glyph from one whose glyph equals the default, which getGlyph cannot.
const Glyph* EntityTemplates::findGlyph(const std::string& id) const
{
    return findIn(glyphs_, id);
}

void EntityTemplates::setBackground(const std::string& id, const Background& background)
{
    countEntityContentChange();
    backgrounds_[id] = background;
}

const Background& EntityTemplates::getBackground(const std::string& id) const
{
    return findOr(backgrounds_, id, defaultBackground_);
}

const Background* EntityTemplates::findBackground(const std::string& id) const
{
    return findIn(backgrounds_, id);
}

void EntityTemplates::setCraftable(const std::string& id, const CraftingRecipe& recipe)
{
    countEntityContentChange();
    recipes_[id] = recipe;
}

const CraftingRecipe& EntityTemplates::getCraftable(const std::string& id) const
{
    return findOr(recipes_, id, defaultRecipe_);
}

// Joins recipes and names by id. A single recipe without a name fails the whole call, so names
// have to be set before this is asked.
std::map<std::string, std::string> EntityTemplates::craftableNames() const
{
    std::map<std::string, std::string> names;
    for (const auto& [id, recipe] : recipes_) {
        auto name = names_.find(id);
        if (name == names_.end())
            throw std::out_of_range("invalid map<K, T> key");
        names.emplace(id, name->second);
    }
    return names;
}

void EntityTemplates::setResource(const std::string& id, const Resource& resource)
{
    countEntityContentChange();
    resources_[id] = resource;
}

const Resource& EntityTemplates::getResource(const std::string& id) const
{
    return findOr(resources_, id, defaultResource_);
}

const Resource* EntityTemplates::findResource(const std::string& id) const
{
    return findIn(resources_, id);
}

void EntityTemplates::setValue(const std::string& id, const Value& value)
{
    countEntityContentChange();
    values_[id] = value;
}

const Value& EntityTemplates::getValue(const std::string& id) const
{
    return findOr(values_, id, defaultValue_);
}

const Value* EntityTemplates::findValue(const std::string& id) const
{
    return findIn(values_, id);
}

void EntityTemplates::setPersona(const std::string& id, const Persona& persona)
{
    countEntityContentChange();
    personas_[id] = persona;
}

const Persona& EntityTemplates::getPersona(const std::string& id) const
{
    return findOr(personas_, id, defaultPersona_);
}

void EntityTemplates::setArtificialIntelligence(const std::string& id, const ArtificialIntelligence& ai)
{
    countEntityContentChange();
    intelligences_[id] = ai;
}

const ArtificialIntelligence& EntityTemplates::getArtificialIntelligence(const std::string& id) const
{
    return findOr(intelligences_, id, defaultIntelligence_);
}

void EntityTemplates::setWeight(const std::string& id, const Weight& weight)
{
    countEntityContentChange();
    weights_[id] = weight;
}

const Weight& EntityTemplates::getWeight(const std::string& id) const
{
    return findOr(weights_, id, defaultWeight_);
}

const Weight* EntityTemplates::findWeight(const std::string& id) const
{
    return findIn(weights_, id);
}

void EntityTemplates::setRandomResource(const std::string& id, const RandomResource& randomResource)
{
    countEntityContentChange();
    randomResources_[id] = randomResource;
}

const RandomResource& EntityTemplates::getRandomResource(const std::string& id) const
{
    return findOr(randomResources_, id, defaultRandomResource_);
}

void EntityTemplates::setDialogue(const std::string& id, const Dialogue& dialogue)
{
    countEntityContentChange();
    dialogues_[id] = dialogue;
}

const Dialogue& EntityTemplates::getDialogue(const std::string& id) const
{
    return findOr(dialogues_, id, defaultDialogue_);
}

void EntityTemplates::setCorpses(const std::string& id, CorpseTable corpses)
{
    countEntityContentChange();
    corpses_[id] = std::move(corpses);
}

// With corpses {2: "ash", 8: "bones"}, type 2 gives "ash" and type 5 gives "bones"; without the
// entry for 8, type 5 gives the empty text. Only a missing key falls back: an empty text stored
// for the exact type is returned as it is.
std::string EntityTemplates::getReplacement(const std::string& id, int damageType) const
{
    auto table = corpses_.find(id);
    if (table == corpses_.end())
        return {};
    auto found = table->second.find(damageType);
    if (found == table->second.end())
        found = table->second.find(kAnyDamageCorpse);
    return found == table->second.end() ? std::string{} : found->second;
}

void EntityTemplates::setDisabledSlots(const std::string& id, std::vector<int> slots)
{
    countEntityContentChange();
    disabledSlots_[id] = std::move(slots);
}

// Returns a copy, empty both for an unknown id and for one stored with no slots.
std::vector<int> EntityTemplates::getDisabledSlots(const std::string& id) const
{
    auto found = disabledSlots_.find(id);
    return found == disabledSlots_.end() ? std::vector<int>{} : found->second;
}

void EntityTemplates::setCustomSlots(const std::string& id, std::vector<std::string> slots)
{
    countEntityContentChange();
    customSlots_[id] = std::move(slots);
}

std::vector<std::string> EntityTemplates::getCustomSlots(const std::string& id) const
{
    auto found = customSlots_.find(id);
    return found == customSlots_.end() ? std::vector<std::string>{} : found->second;
}

void EntityTemplates::setSkills(const std::string& id, const SkillsTemplate& skills)
{
    countEntityContentChange();
    skills_[id] = skills;
}

const SkillsTemplate& EntityTemplates::getSkills(const std::string& id) const
{
    return findOr(skills_, id, defaultSkills_);
}

void EntityTemplates::setItemType(const std::string& id, int itemType)
{
    countEntityContentChange();
    itemTypes_[id] = itemType;
}

// A stored type of 0 cannot be told from an id without one.
int EntityTemplates::getItemType(const std::string& id) const
{
    auto found = itemTypes_.find(id);
    return found == itemTypes_.end() ? 0 : found->second;
}

void EntityTemplates::start()
{
    // Without this guard each further call would append another damage entry to the shared unarmed
    // weapon.
    if (started_)
        return;
    unarmedWeapon_.attackSpeed = 1.0f;
    unarmedWeapon_.damage.push_back(WeaponDamage{0, 1, 0});
    unarmedWeapon_.range = 1;
    started_ = true;
}
