#pragma once
// Component values taken from the entity definitions once, when they load, so that spawning, save
// reading and the game rules do not read JSON again. Every getter answers a default for an id it does
// not know. Entries are never removed: a reload inserts or replaces, and an id a later load no longer
// defines keeps its templates (saves of removed content still rebuild).
//
// Written on the main thread while definitions load (and by the entity editor); read without a lock
// afterwards, also by the history tasks. Every table is ordered by definition id, so walks over them
// (the value and resource tables) are the same on every run.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/util/GridPosition.h"
#include "components/Armor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Background.h"
#include "components/Dialogue.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Openable.h"
#include "components/Persona.h"
#include "components/RandomResource.h"
#include "components/Resource.h"
#include "components/Value.h"
#include "components/Weapon.h"
#include "components/Weight.h"
#include "data/entities/EntityDefinition.h"

struct ProductEntry
{
    std::string id;
    int minimum = 0;
    int maximum = 0;
    int percentChance = 0;

    bool operator==(const ProductEntry&) const = default;
};

// Product group key (the production action) to its entries.
using ProductTable = std::map<std::string, std::vector<ProductEntry>>;

struct CraftingRecipe
{
    std::string id;
    std::map<std::string, int> resources;
    std::map<int, int> resourceTypes;
    float time = 0.0f;
    std::vector<int> tools;
    int magicSlots = 1;
    int cooldown = 0;
    std::vector<int> biomes;
    std::vector<std::string> backgrounds;

    bool operator==(const CraftingRecipe&) const = default;
};

struct SkillsTemplate
{
    std::vector<std::string> skills;
    std::vector<std::string> milestones;

    bool operator==(const SkillsTemplate&) const = default;
};

// Damage type to the definition a dead or destroyed entity turns into; 8 serves every other type.
using CorpseTable = std::map<int, std::string>;

inline constexpr int kAnyDamageCorpse = 8;

// A number floating up from a tile that took damage, in the colour of the damage type.
struct DamageNumber
{
    int amount = 0;
    Kelvane::GridPosition tile;
    Kelvane::Color color;
    // Starts below 0 by the delay before it shows.
    float timer = 0.0f;
    bool critical = false;
};

// The producer's "products" object as a table. Throws DataReadError naming the group and entry.
ProductTable readProductTable(const nlohmann::json& producer);

class EntityTemplates
{
  public:
    static EntityTemplates& instance();

    EntityTemplates(const EntityTemplates&) = delete;
    EntityTemplates& operator=(const EntityTemplates&) = delete;

    // Replaces the id's products with those of the producer object; on a read error the earlier
    // table stays and DataReadError is thrown.
    void setProducts(const std::string& id, const nlohmann::json& producer);
    void setProductTable(const std::string& id, ProductTable products);
    ProductTable getProducts(const std::string& id) const;
    // Whether the id's table names the product, without copying the table.
    bool hasProduct(const std::string& id, const std::string& product) const;

    void setName(const std::string& id, const std::string& text);
    // nullopt when the id has no name text; the caller decides what that means.
    std::optional<std::string> getNameText(const std::string& id) const;
    void setDescription(const std::string& id, const std::string& text);
    std::string getDescriptionText(const std::string& id) const;

    void setOpenable(const std::string& id, const Openable& openable);
    const Openable& getOpenable(const std::string& id) const;
    void setArmor(const std::string& id, const Armor& armor);
    const Armor& getArmor(const std::string& id) const;
    void setWeapon(const std::string& id, const Weapon& weapon);
    // The unarmed weapon for an id without one.
    const Weapon& getWeapon(const std::string& id) const;
    void setMinimapColor(const std::string& id, Kelvane::Color color);
    // Opaque white for an unknown id; dark colours (red, green and blue all below 100) read 50 brighter.
    Kelvane::Color getMinimapColor(const std::string& id) const;
    // The colour as the definition gives it: no default, no brightening.
    std::optional<Kelvane::Color> storedMinimapColor(const std::string& id) const;
    void setGlyph(const std::string& id, const Glyph& glyph);
    const Glyph& getGlyph(const std::string& id) const;
    // The stored entry itself, null for an id without one. It stays where it is while the program runs:
    // storing the id again changes it in place.
    const Glyph* findGlyph(const std::string& id) const;
    void setBackground(const std::string& id, const Background& background);
    const Background& getBackground(const std::string& id) const;
    // As findGlyph.
    const Background* findBackground(const std::string& id) const;
    void setCraftable(const std::string& id, const CraftingRecipe& recipe);
    const CraftingRecipe& getCraftable(const std::string& id) const;
    // Recipe id to its name text. Throws std::out_of_range for a recipe without a name text.
    std::map<std::string, std::string> craftableNames() const;
    void setResource(const std::string& id, const Resource& resource);
    const Resource& getResource(const std::string& id) const;
    // As findGlyph.
    const Resource* findResource(const std::string& id) const;
    void setValue(const std::string& id, const Value& value);
    const Value& getValue(const std::string& id) const;
    // As findGlyph.
    const Value* findValue(const std::string& id) const;
    void setPersona(const std::string& id, const Persona& persona);
    const Persona& getPersona(const std::string& id) const;
    void setArtificialIntelligence(const std::string& id, const ArtificialIntelligence& ai);
    const ArtificialIntelligence& getArtificialIntelligence(const std::string& id) const;
    void setWeight(const std::string& id, const Weight& weight);
    const Weight& getWeight(const std::string& id) const;
    // As findGlyph.
    const Weight* findWeight(const std::string& id) const;
    void setRandomResource(const std::string& id, const RandomResource& randomResource);
    const RandomResource& getRandomResource(const std::string& id) const;
    void setDialogue(const std::string& id, const Dialogue& dialogue);
    const Dialogue& getDialogue(const std::string& id) const;
    void setCorpses(const std::string& id, CorpseTable corpses);
    // The corpse of that damage type, else that of type 8, else the empty text.
    std::string getReplacement(const std::string& id, int damageType) const;
    void setDisabledSlots(const std::string& id, std::vector<int> slots);
    std::vector<int> getDisabledSlots(const std::string& id) const;
    void setCustomSlots(const std::string& id, std::vector<std::string> slots);
    std::vector<std::string> getCustomSlots(const std::string& id) const;
    void setSkills(const std::string& id, const SkillsTemplate& skills);
    const SkillsTemplate& getSkills(const std::string& id) const;
    void setItemType(const std::string& id, int itemType);
    // 0 for an id without an item type.
    int getItemType(const std::string& id) const;

    const std::map<std::string, Value>& values() const { return values_; }
    const std::map<std::string, Resource>& resources() const { return resources_; }

    // Once per run: gives the unarmed weapon its reach, speed and second damage entry.
    void start();
    bool started() const { return started_; }

    // Used by attacks with no Equipment of their own.
    const Equipment& defaultEquipment() const { return defaultEquipment_; }

    // Appended by the fighting rules, drawn and dropped by the damage-number display. Main thread only.
    std::vector<DamageNumber> damageNumbers;

  private:
    EntityTemplates();

    bool started_ = false;
    std::map<std::string, ProductTable> products_;
    std::map<std::string, std::string> names_;
    std::map<std::string, std::string> descriptions_;
    std::map<std::string, Openable> openables_;
    std::map<std::string, Armor> armors_;
    std::map<std::string, Weapon> weapons_;
    std::map<std::string, Kelvane::Color> minimapColors_;
    std::map<std::string, Glyph> glyphs_;
    std::map<std::string, Background> backgrounds_;
    std::map<std::string, CraftingRecipe> recipes_;
    std::map<std::string, Resource> resources_;
    std::map<std::string, Value> values_;
    std::map<std::string, Persona> personas_;
    std::map<std::string, ArtificialIntelligence> intelligences_;
    std::map<std::string, Weight> weights_;
    std::map<std::string, RandomResource> randomResources_;
    std::map<std::string, Dialogue> dialogues_;
    std::map<std::string, CorpseTable> corpses_;
    std::map<std::string, std::vector<int>> disabledSlots_;
    std::map<std::string, std::vector<std::string>> customSlots_;
    std::map<std::string, SkillsTemplate> skills_;
    std::map<std::string, int> itemTypes_;

    const CraftingRecipe defaultRecipe_;
    const Resource defaultResource_;
    const Persona defaultPersona_;
    const Armor defaultArmor_;
    Weapon unarmedWeapon_;
    const Equipment defaultEquipment_;
    const ArtificialIntelligence defaultIntelligence_;
    const Value defaultValue_;
    const Openable defaultOpenable_;
    const Weight defaultWeight_;
    RandomResource defaultRandomResource_;
    const SkillsTemplate defaultSkills_;
    const Dialogue defaultDialogue_;
    const Glyph defaultGlyph_;
    const Background defaultBackground_ = zeroBackground();
};
