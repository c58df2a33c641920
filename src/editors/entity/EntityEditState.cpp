/*
 * Keeps the state of one entity definition under edit and carries it between the database, the
 * panels and the mod's file. Loading switches on the components the definition lists and hands it
 * to their panels; saving starts from the stored definition, removes what switched-off components
 * owned, lets the enabled panels write over it, and passes the result through a row of checks and
 * a trial spawn before it reaches the disk and the database. The flags and the component list
 * remembered at the last load or save are the baseline for telling what was switched since. Panels
 * must be created before a definition is loaded into them.
 */
#include "editors/entity/EntityEditState.h"

#include <filesystem>

#include <fmt/format.h>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/OutsideJson.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/util/TextUtils.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/DefinitionTemplates.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "editors/inputs/TextInputs.h"

using nlohmann::json;

namespace {

// These are row positions plus one in the component table of EntityComponents.cpp, so a row
// inserted there before "openable" shifts some of them and they must be changed along.
constexpr int glyphComponent = 25;
constexpr int glyphTopComponent = 26;
constexpr int backgroundComponent = 6;
constexpr int minimapComponent = 38;
constexpr int openableComponent = 45;
constexpr int nameComponent = 42;

// What the panel writes into an empty object, which shows the keys it owns apart from the rest of
// the document.
json formOfPanel(BaseEntityInput& panel)
{
    json form = json::object();
    panel.saveJson(form);
    return form;
}

// The game's own hooks stay out of a trial spawn: it must not reach the world or the player.
class PlainEntityServices
{
  public:
    // The services are copied before they are emptied, and the destructor puts them back even when
    // the spawn throws. Copying is deleted because a second object would restore them a second
    // time.
    PlainEntityServices() : saved(EntityDatabase::instance().services()) { EntityDatabase::instance().setServices({}); }
    ~PlainEntityServices() { EntityDatabase::instance().setServices(saved); }
    PlainEntityServices(const PlainEntityServices&) = delete;
    PlainEntityServices& operator=(const PlainEntityServices&) = delete;

  private:
    EntityServices saved;
};

// Reads the document as the loader and a spawn do; the error text when either refuses it.
std::string refusalOf(const json& document)
{
    // The loader's reading comes first and needs no services, so they are swapped only once the
    // document has passed it.
    try {
        EntityDatabase::readAsLoaded(document);
        // Declared before the scratch manager and therefore destroyed after it: the trial entity
        // goes while the game's services are still out of the way.
        PlainEntityServices plain;
        Manager scratch;
        scratch.registerComponents();
        EntityDatabase::instance().spawnFromDefinition(scratch, document, {0, 0, 0}, -1, 0, 0, {});
    } catch (const DataReadError& error) {
        // Only this kind of error counts as a refusal; another exception is logged below and ends
        // in the empty text that means accepted.
        return error.what();
    } catch (const std::exception& error) {
        // Not the data's fault: the game would log it the same way, so it does not stop a save.
        Kelvane::getLogger("errors.log")->warn("A trial spawn of entity {} failed: {}", readText(document, "id"), error.what());
    }
    return {};
}

// The text of the file the definition came from, when another program changed it since the game read
// or last wrote it; nothing when it holds what the game holds, is gone (a save writes it again) or no
// longer reads (the writer never writes over such a file).
std::optional<std::string> changedOutside(const std::string& id, const std::string& mod, std::string& file)
{
    const std::optional<DefinitionOrigin> origin = EntityDatabase::instance().originOf(id);
    // A definition that comes from another mod than the one being saved to is not compared.
    if (!origin || origin->mod != mod)
        return std::nullopt;
    // Filled in before the file is read, so it can hold a name even when nothing is returned; the
    // caller should use it only together with a text.
    file = origin->file;
    const std::filesystem::path path(origin->file);
    std::string text;
    if (!Kelvane::readConfinedFile(path.parent_path().string(), path.filename().string(), text,
                                   Kelvane::largestOutsideJson))
        return std::nullopt;
    json onDisk;
    // Parsed values are compared, not text, so a file that was merely indented anew does not count
    // as changed.
    if (!Kelvane::parseBoundedJson(text, onDisk).parsed || onDisk == EntityDatabase::instance().getDefinitionJson(id))
        return std::nullopt;
    // The raw text goes back, which lets the caller recognise exactly the same state of the file
    // at the next save.
    return text;
}

} // namespace

EntityEditState::EntityEditState()
{
    // The flags are indexed by the id itself, unlike the component table, which is indexed by id
    // minus one. A new entity starts with its name switched on.
    componentEnabled[nameComponent] = true;
}

EntityEditState::~EntityEditState() = default;

void EntityEditState::createPanels(const EditorOptions& options)
{
    // The assignment destroys the former panels, which leaves the raw pointers in byComponent
    // dangling until the loop below clears them. Pointers obtained earlier from panelsOf or
    // firstPanelOf are invalid from here on.
    panels = createEntityPanels(options);
    for (auto& list : byComponent)
        list.clear();
    for (const auto& panel : panels) {
        const int id = panel->componentTypeId();
        // A component may have several panels; they are listed in the order they were created.
        if (id >= 1 && id <= entityComponentCount)
            byComponent[static_cast<std::size_t>(id)].push_back(panel.get());
        if (auto* name = dynamic_cast<NameInput*>(panel.get()))
            name->nameBox.maxLength = entityNameLength;
    }
}

// Replaces the panels without losing edits: what the old ones hold is gathered into a document and
// loaded into the new ones. The component flags and the unsaved mark are left as they are. A
// component that is switched off gets a fresh panel, so what its old one held is gone.
void EntityEditState::rebuildPanels(const EditorOptions& options)
{
    // Has to come before createPanels, because it reads the panels that call destroys.
    const json current = buildDocument();
    // One branch is a temporary, so the whole expression is a copy that lives as long as the
    // reference.
    const json& stored = editedId.empty() ? json() : EntityDatabase::instance().getDefinitionJson(editedId);
    createPanels(options);
    for (const auto& panel : panels) {
        if (!componentEnabled[static_cast<std::size_t>(panel->componentTypeId())])
            continue;
        try {
            // The stored definition goes in first and the current document last, so that the edits
            // not yet saved are what is shown. A read-only definition already failed to load and
            // is not tried again.
            if (stored.is_object() && !readOnly)
                panel->loadDefinition(stored);
            panel->reset();
            panel->loadJson(current);
        } catch (const std::exception& error) {
            // One panel that cannot take its data is emptied and the others still load.
            panel->resetPanel();
            Kelvane::getLogger("errors.log")->error("Unable to show entity {} again after the reload: {}", editedId, error.what());
        }
    }
}

void EntityEditState::destroyPanels()
{
    // Both have to be emptied together, as the lists hold plain pointers to the panels the vector
    // owns. The flags and the edited id stay.
    panels.clear();
    for (auto& list : byComponent)
        list.clear();
}

const std::vector<BaseEntityInput*>& EntityEditState::panelsOf(int componentId) const
{
    // An out-of-range id needs something that outlives the call, since a reference is returned.
    static const std::vector<BaseEntityInput*> none;
    if (componentId < 1 || componentId > entityComponentCount)
        return none;
    return byComponent[static_cast<std::size_t>(componentId)];
}

BaseEntityInput* EntityEditState::firstPanelOf(int componentId) const
{
    const auto& list = panelsOf(componentId);
    // Null for a component without a panel, "collidable" for one, as well as for an id out of
    // range.
    return list.empty() ? nullptr : list.front();
}

// Back to the state of a new entity. It also clears editedId, so to open a definition the id has
// to be set after this call and before loadDefinition.
void EntityEditState::resetEditor()
{
    editedId.clear();
    unsaved = false;
    readOnly = false;
    loadError.clear();
    changeSeen.clear();
    componentEnabled.fill(false);
    componentEnabled[nameComponent] = true;
    // A null list makes buildDocument write the components from the flags instead of handing back
    // a loaded list.
    loadedComponents = json();
    loadedEnabled.fill(false);
    for (const auto& panel : panels)
        panel->resetPanel();
}

void EntityEditState::toggleComponent(int componentId)
{
    if (componentId < 1 || componentId > entityComponentCount)
        return;
    // The panel's contents are not touched, so switching a component off and on again brings back
    // what was entered. The entity counts as unsaved even then.
    auto& flag = componentEnabled[static_cast<std::size_t>(componentId)];
    flag = !flag;
    unsaved = true;
}

void EntityEditState::passTab()
{
    // One flag is handed by reference through the enabled panels in order, so a panel can tell the
    // next one to take the focus. The first that returns true ends the search, and two rounds are
    // the limit, so the loop ends even if no panel accepts.
    bool pass = false;
    for (int round = 0; round < 2; ++round) {
        for (const auto& panel : panels)
            if (componentEnabled[static_cast<std::size_t>(panel->componentTypeId())] && panel->focusNext(pass))
                return;
        // Nothing was focused, or the last box was: start again at the first.
        pass = true;
    }
}

// Adds to the flags that are already on and does not clear them, so it expects a freshly reset
// editor with editedId set. An id without a stored definition leaves everything as it was.
void EntityEditState::loadDefinition()
{
    if (editedId.empty())
        return;
    const json stored = EntityDatabase::instance().getDefinitionJson(editedId);
    if (stored.is_null() || (stored.is_object() && stored.empty()) || (stored.is_array() && stored.empty()))
        return;
    readOnly = false;
    loadError.clear();
    try {
        // Thrown inside the try so that a definition of the wrong shape ends up read-only like one
        // a panel refuses.
        if (!stored.is_object())
            throw DataReadError("expected an object, found " + jsonValueText(stored));
        if (const json* components = findMember(stored, "components")) {
            if (!components->is_array())
                throw DataReadError("\"components\" is not a list");
            for (std::size_t i = 0; i < components->size(); ++i) {
                // The position goes into the error text, as in "components[3]". A string that
                // names no known component is passed over here but survives in loadedComponents,
                // from which buildDocument adds it again.
                const int id = entityComponentId(jsonText((*components)[i], fmt::format("components[{}]", i)));
                if (id != 0)
                    componentEnabled[static_cast<std::size_t>(id)] = true;
            }
        }
        // The glyph top is recognised by its data as well as by the list. A definition listing
        // "glyph" with a "random_top" inside switches on both 25 and 26, and since loadedEnabled
        // is taken afterwards, that alone does not count as a change to the list.
        const json* glyph = findMember(stored, "glyph");
        if (glyph && glyph->is_object() && glyph->contains("random_top"))
            componentEnabled[glyphTopComponent] = true;
        // Runs after all flags are set, so the order of the list in the file has no influence on
        // how the panels are filled.
        for (const auto& panel : panels)
            if (componentEnabled[static_cast<std::size_t>(panel->componentTypeId())])
                panel->loadDefinition(stored);
    } catch (const std::exception& error) {
        // Half-filled panels would write half a definition over the good parts of the file.
        for (const auto& panel : panels)
            panel->resetPanel();
        // saveDefinition refuses while this is set, which protects the stored definition from the
        // emptied panels.
        readOnly = true;
        loadError = fmt::format("{}: {}", EntityDatabase::instance().describeDefinition(editedId), error.what());
        Kelvane::getLogger("errors.log")->error("Unable to open entity definition {} for editing.", loadError);
    }
    const json* components = findMember(stored, "components");
    loadedComponents = components ? *components : json();
    // Taken after the flags derived from the data, so that comparing the two later shows just what
    // was switched by hand.
    loadedEnabled = componentEnabled;
}

// Takes colours and the minimap pixel from another definition into the panels, leaving the other
// fields of the edited entity to the panels' own handling of partial data. The glyph, background
// and minimap components are switched on when the source has something for them.
void EntityEditState::copyAppearance(const json& definition)
{
    if (!definition.is_object())
        return;
    // Parts missing or of the wrong shape are left out rather than stopping the copy.
    const auto member = [](const json& parent, const char* key) -> const json* {
        return parent.is_object() ? findMember(parent, key) : nullptr;
    };
    // Each panel's own rule decides what it keeps of a partial object: the glyph recolours the
    // frames it has.
    const auto copyInto = [&](int component, const json& partial) {
        // The component is on and the entity unsaved even if the panel then refuses the data; the
        // failure is logged and the remaining parts are still copied.
        componentEnabled[static_cast<std::size_t>(component)] = true;
        unsaved = true;
        BaseEntityInput* panel = firstPanelOf(component);
        try {
            if (panel)
                panel->loadJson(partial);
        } catch (const std::exception& error) {
            Kelvane::getLogger("errors.log")->error("Unable to copy {} of a listed entity: {}", partial.dump(), error.what());
        }
    };
    const json* glyph = member(definition, "glyph");
    if (const json* frames = glyph ? member(*glyph, "frames") : nullptr; frames && frames->is_array()) {
        json colours = json::array();
        // Frames without a colour are skipped and the list closes up: of three frames with the
        // middle one bare, two entries remain and the third frame's colour comes second.
        for (const json& frame : *frames)
            if (const json* colour = member(frame, "color"))
                colours.push_back({{"color", *colour}});
        // With no colour found the glyph component is not switched on.
        if (!colours.empty())
            copyInto(glyphComponent, {{"glyph", {{"frames", colours}}}});
    }
    const json* background = member(definition, "background");
    if (const json* colour = background ? member(*background, "color") : nullptr)
        copyInto(backgroundComponent, {{"background", {{"color", *colour}}}});
    if (const json* pixel = member(definition, "minimap_pixel"))
        copyInto(minimapComponent, {{"minimap_pixel", *pixel}});
    const json* openable = member(definition, "openable");
    const json* openGlyph = openable ? member(*openable, "glyph") : nullptr;
    // Unlike the parts above, this one is copied only when the component is on already, so copying
    // an appearance does not make an entity openable.
    if (const json* colour = openGlyph ? member(*openGlyph, "color") : nullptr;
        colour && componentEnabled[openableComponent])
        copyInto(openableComponent, {{"openable", {{"glyph", {{"color", *colour}}}}}});
}

// Builds the definition as it would be saved, without changing the editor's state. The order
// matters: removals first, then the component list, then the enabled panels' values.
json EntityEditState::buildDocument() const
{
    const json& stored = editedId.empty() ? json::object() : EntityDatabase::instance().getDefinitionJson(editedId);
    // Starting from the stored definition keeps the keys that no panel knows about.
    json document = stored.is_object() ? stored : json::object();

    // A component switched off since loading takes the keys its panels own along.
    std::vector<json> enabledForms;
    // Collected in full before sharedObject is used, because it returns pointers into this vector.
    for (const auto& panel : panels)
        if (componentEnabled[static_cast<std::size_t>(panel->componentTypeId())])
            enabledForms.push_back(formOfPanel(*panel));
    const auto sharedObject = [&](const std::string& key) {
        for (const json& form : enabledForms)
            if (form.contains(key) && form[key].is_object())
                return &form[key];
        return static_cast<const json*>(nullptr);
    };
    for (int id = 1; id <= entityComponentCount; ++id) {
        const auto index = static_cast<std::size_t>(id);
        // Only components that were on at the baseline and are off now lose their keys. One that
        // was off all along leaves data found under its keys alone.
        if (componentEnabled[index] || !loadedEnabled[index])
            continue;
        for (BaseEntityInput* panel : panelsOf(id)) {
            // A switched-off panel still holds its values, so its form tells which keys to remove.
            const json form = formOfPanel(*panel);
            for (const auto& [key, value] : form.items()) {
                const json* shared = sharedObject(key);
                // Two components can write into the same object. If the switched-off form is
                // {"glyph": {"random_top": ...}} and an enabled form has a "glyph" without
                // "random_top", just that inner key is erased and the rest of the glyph stays.
                if (shared && value.is_object() && document.contains(key) && document[key].is_object()) {
                    for (const auto& [inner, ignored] : value.items())
                        if (!shared->contains(inner))
                            document[key].erase(inner);
                } else if (!shared) {
                    // No enabled panel writes an object under this key, so it goes as a whole.
                    document.erase(key);
                }
            }
        }
    }

    // With the same components on as at the baseline, the list goes back exactly as it was read,
    // its order included. Otherwise it is rebuilt in id order: with 42 and 25 on it becomes
    // "glyph", "name".
    if (loadedComponents.is_array() && loadedEnabled == componentEnabled) {
        document["components"] = loadedComponents;
    } else {
        json components = json::array();
        for (int id = 1; id <= entityComponentCount; ++id)
            if (componentEnabled[static_cast<std::size_t>(id)])
                components.push_back(std::string(entityComponentType(id).key));
        // Strings the game reads that name no component type of ours stay in the list.
        if (loadedComponents.is_array())
            for (const json& entry : loadedComponents)
                if (entry.is_string() && entityComponentId(entry.get<std::string>()) == 0)
                    components.push_back(entry);
        document["components"] = components;
    }

    // Last, so that what an enabled panel writes is not taken away again by the removals above.
    for (const auto& panel : panels)
        if (componentEnabled[static_cast<std::size_t>(panel->componentTypeId())])
            panel->saveOnto(document);
    return document;
}

EntitySaveOutcome EntityEditState::saveDefinition()
{
    auto log = Kelvane::getLogger("errors.log");
    // The common way out for a failed check: it logs the reason, marks the entity unsaved and
    // returns the message with its arguments. The checks before the write leave the stored
    // definition untouched.
    const auto refuse = [&](int message, std::vector<std::string> arguments, const std::string& reason) {
        // A refusal is the editor doing its job; only a write that failed is an error of the game's.
        const auto level = message == EntityEditorText::WriteFailed ? spdlog::level::err : spdlog::level::warn;
        log->log(level, "The entity {} is not saved: {}", editedId.empty() ? "being created" : editedId, reason);
        unsaved = true;
        return EntitySaveOutcome{false, message, std::move(arguments)};
    };
    if (readOnly)
        return refuse(EntityEditorText::ReadOnly, {}, "it is open read-only. " + loadError);

    json document = buildDocument();
    const json* name = findMember(document, "name");
    // A missing name, or one that is not a string, becomes an empty text and is refused by the
    // check below.
    std::string fileName = name && name->is_string() ? name->get<std::string>() : "";
    Kelvane::toFileName(fileName);
    if (!Kelvane::holdsLetterOrDigit(fileName))
        return refuse(EntityEditorText::NeedsName, {}, "the name holds no letter or digit");

    ModLoader& loader = ModLoader::instance();
    // Checked before the mod's name becomes part of the id and the path.
    if (!isValidModName(loader.currentMod))
        return refuse(EntityEditorText::NoMod, {}, "no mod is open for editing");
    if (!isEditableMod(loader.currentMod))
        return refuse(EntityEditorText::CoreLocked, {}, "the core mod is changed only while debugging is on");

    std::vector<std::string> missing;
    // Gathers the labels from all enabled panels so that one message names them together; the
    // unheeded choices below are reported one at a time.
    for (const auto& panel : panels)
        if (componentEnabled[static_cast<std::size_t>(panel->componentTypeId())])
            for (const std::string& label : panel->missingChoices())
                missing.push_back(label);
    if (!missing.empty())
        return refuse(EntityEditorText::MissingChoice, {Kelvane::joinStrings(missing, ", ")},
                      "choices are missing: " + Kelvane::joinStrings(missing, ", "));
    for (const auto& panel : panels)
        if (componentEnabled[static_cast<std::size_t>(panel->componentTypeId())])
            if (std::optional<BaseEntityInput::UnheededChoice> unheeded = panel->unheededChoice())
                return refuse(unheeded->message, unheeded->arguments,
                              "the game would drop a choice: " + Kelvane::joinStrings(unheeded->arguments, ", "));

    const bool isNew = editedId.empty();
    // In a mod "mymod", a new entity whose file name is "iron_sword" gets the id
    // "mymod_iron_sword". An existing entity keeps its id when it is renamed, though the file name
    // here follows the new name.
    const std::string id = isNew ? loader.currentMod + "_" + fileName : editedId;
    const std::string file = fmt::format("data/mods/{}/entities/{}.json", loader.currentMod, fileName);
    if (isNew && !EntityDatabase::instance().getDefinitionJson(id).is_null())
        return refuse(EntityEditorText::NameTaken, {file}, fmt::format("the id {} exists already", id));

    // Another program's change to the file is work too: the first save names it, a second one, with
    // the file as it was named, writes over it.
    if (std::string changedFile; !isNew) {
        // If the file changes once more between the two saves, its text no longer equals
        // changeSeen and the save is refused again with the newer state remembered.
        if (std::optional<std::string> text = changedOutside(id, loader.currentMod, changedFile);
            text && *text != changeSeen) {
            changeSeen = *text;
            return refuse(EntityEditorText::ChangedOutside, {changedFile},
                          fmt::format("{} was changed outside the editor", changedFile));
        }
    }

    // The id is put into a copy, as the spawn should see the definition under its id while the
    // document itself gets one only after the write.
    json trial = document;
    trial["id"] = id;
    if (std::string refusal = refusalOf(trial); !refusal.empty()) {
        // A stored definition that the game cannot spawn either is no fault of the edit: saving it
        // must stay possible, or the editor could never mend it.
        const json& stored = isNew ? json() : EntityDatabase::instance().getDefinitionJson(id);
        // A new entity has no stored definition to excuse it, so a refusal stands. For an existing
        // one it stands only if the stored definition passes the same trial.
        if (stored.is_null() || refusalOf(stored).empty())
            return refuse(EntityEditorText::Refused, {refusal, file}, refusal);
        log->warn("Entity {} is saved although the game cannot spawn it: {}", id, refusal);
    }

    // A copy is passed, so editedId stays as it was when the write fails.
    std::string savedId = editedId;
    std::string failure;
    std::string path = file;
    if (!loader.saveEntities(savedId, document, &failure, &path))
        return refuse(EntityEditorText::WriteFailed, {path, failure}, fmt::format("{} ({})", failure, path));

    editedId = savedId;
    // The definition must carry its final id before it goes into the database, where the next
    // buildDocument and the check for outside changes will find it.
    document["id"] = editedId;
    EntityDatabase::instance().putDefinition(document);
    // The templates derived from the definition are renewed along with it, from the same document.
    storeDefinitionTemplates(editedId, readDefinitionTemplates(editedId, document), EntityTemplates::instance());
    AssetRegistry& registry = AssetRegistry::instance();
    if (document.contains("item"))
        registry.storeSheetCopy(registry.itemTileSheets, DefinitionSheet::items, editedId);
    if (document.contains("glyph"))
        registry.storeSheetCopy(registry.glyphTileSheets, DefinitionSheet::glyphs, editedId);
    // What was saved becomes the new baseline. Without this, the next save would judge switched
    // components by the state before this one.
    loadedComponents = document["components"];
    loadedEnabled = componentEnabled;
    unsaved = false;
    // An outside change found after this save is reported anew, even if its text equals one seen
    // earlier.
    changeSeen.clear();
    return {true, -1, {}};
}
