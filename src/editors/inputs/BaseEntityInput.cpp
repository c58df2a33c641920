#include "editors/inputs/BaseEntityInput.h"

#include <cmath>
#include <set>

#include "Kelvane/util/TextUtils.h"
#include "data/assets/AssetRegistry.h"
#include "editors/inputs/RowLayout.h"

namespace {

constexpr int scrollTrackImage = 110;
constexpr int scrollHandleImage = 82;
constexpr int scrollHandleHoverImage = 83;

// Whether the stored array's elements are those of the panel's form, one to one: as many, or more
// with the form's at their start (a member the panel does not read, such as a fourth colour part).
bool sameElementsFrom(const nlohmann::json& stored, const nlohmann::json& form)
{
    if (stored.size() == form.size())
        return true;
    if (stored.size() < form.size())
        return false;
    for (std::size_t i = 0; i < form.size(); ++i)
        if (stored[i] != form[i])
            return false;
    return true;
}

// Puts the change from `before` to `after` (two forms of the panel) onto `stored`: member by member
// while all three are objects, element by element while all three are arrays whose elements match
// and that the edit did not lengthen or shorten, so what nobody edited keeps its stored value and
// what the panel does not know stays. Elsewhere an edited value replaces the stored one whole.
void mergeEdits(nlohmann::json& stored, const nlohmann::json& before, const nlohmann::json& after)
{
    if (stored.is_object() && before.is_object() && after.is_object()) {
        std::set<std::string> keys;
        for (auto& [key, value] : after.items())
            keys.insert(key);
        for (auto& [key, value] : before.items())
            keys.insert(key);
        for (const std::string& key : keys) {
            if (!after.contains(key))
                stored.erase(key); // the panel no longer writes it: a value at its default is left out
            else if (!stored.contains(key) || !before.contains(key))
                stored[key] = after[key];
            else
                mergeEdits(stored[key], before[key], after[key]);
        }
        return;
    }
    if (before == after)
        return;
    if (stored.is_array() && before.is_array() && after.is_array() && before.size() == after.size() &&
        sameElementsFrom(stored, before)) {
        for (std::size_t i = 0; i < after.size(); ++i)
            mergeEdits(stored[i], before[i], after[i]);
        return;
    }
    stored = after;
}

} // namespace

BaseEntityInput::BaseEntityInput()
{
    const float s = editorScale();
    const float corner = std::floor(2.0f * s);
    const float height = std::floor(10.0f * s);
    wideBoxRect = Kelvane::Rect(corner, corner, std::floor(70.0f * s), height);
    narrowBoxRect = Kelvane::Rect(corner, corner, std::floor(20.0f * s), height);
    mediumBoxRect = Kelvane::Rect(corner, corner, std::floor(10.0f * s + std::floor(20.0f * s)), height);
    checkboxRect = Kelvane::Rect(corner, corner, std::floor(7.0f * s), std::floor(7.0f * s));
    columnOffset = std::floor(120.0f * s);
    rowStep = std::floor(13.0f * s);
    listScroll = Kelvane::Scroll(Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), std::floor(33.0f * s)), true);
    AssetRegistry& assets = AssetRegistry::instance();
    listScroll.setStyle(assets.getUiImage(scrollTrackImage), assets.getUiImage(scrollHandleImage),
                        assets.getUiImage(scrollHandleHoverImage), s, 0.0f, 0.0f);
}

void BaseEntityInput::resetPanel()
{
    reset();
    loadedForm = nlohmann::json();
    loaded = false;
    missing.clear();
}

void BaseEntityInput::loadDefinition(const nlohmann::json& stored)
{
    missing.clear();
    loadJson(stored);
    loadedForm = nlohmann::json::object();
    saveJson(loadedForm);
    loaded = true;
}

void BaseEntityInput::saveOnto(nlohmann::json& stored)
{
    nlohmann::json now = nlohmann::json::object();
    saveJson(now);
    if (!stored.is_object())
        stored = nlohmann::json::object();
    if (!loaded) {
        for (auto& [key, value] : now.items())
            stored[key] = value;
        return;
    }
    mergeEdits(stored, loadedForm, now);
}

const nlohmann::json* BaseEntityInput::findPath(const nlohmann::json& definition, std::string_view path)
{
    const nlohmann::json* at = &definition;
    for (const std::string& part : Kelvane::splitString(std::string(path), '.')) {
        if (!at->is_object() || !at->contains(part)) {
            noteMissing(path);
            return nullptr;
        }
        at = &(*at)[part];
    }
    return at;
}

void BaseEntityInput::noteMissing(std::string_view path)
{
    missing.emplace_back(path);
}
