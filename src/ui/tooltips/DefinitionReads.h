#pragma once
// A definition's fields as its cards read them. Definitions are mod data: a value of the wrong type is
// logged once, naming the definition and the key, and counts as absent, so the card draws what it has
// instead of failing every frame.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Logs once per definition and key: "Unable to read <key> of definition <id> for a card: <why>".
void reportCardDataFault(std::string_view definitionId, std::string_view key, const std::string& why);

// The definition's "id" as text; empty when it has none.
std::string cardDefinitionId(const nlohmann::json& definition);

// One object of a definition (the definition itself or a section of it); an absent one reads as empty.
class CardFields
{
  public:
    // The top level of a definition.
    explicit CardFields(const nlohmann::json& definition);
    // `object` may be null; `place` names it in log lines ("weapon", "craftable.resources[2]").
    CardFields(const nlohmann::json* object, std::string definitionId, std::string place);

    bool present() const { return object_ != nullptr; }
    const nlohmann::json* object() const { return object_; }
    const std::string& definitionId() const { return definitionId_; }

    // Present, whatever its value.
    bool has(std::string_view key) const;
    std::optional<int> whole(std::string_view key) const;
    std::optional<float> real(std::string_view key) const;
    std::optional<std::string> text(std::string_view key) const;
    // Only true counts.
    bool flag(std::string_view key) const;
    // An object member; an absent section when it is missing or no object.
    CardFields section(std::string_view key) const;
    // The objects of an array member, in order; elements of another kind are logged and left out.
    std::vector<CardFields> sections(std::string_view key) const;
    // The whole numbers of an array member; other elements are logged and left out.
    std::vector<int> wholes(std::string_view key) const;
    std::vector<std::string> texts(std::string_view key) const;
    // The top level's "components" names `name`.
    bool hasComponent(std::string_view name) const;

    // The member's value read as whole number; `key` names it in the log line.
    std::optional<int> wholeValue(const nlohmann::json& value, std::string_view key) const;

  private:
    const nlohmann::json* member(std::string_view key) const;
    std::string placeOf(std::string_view key) const;
    void report(std::string_view key, const std::string& why) const;

    const nlohmann::json* object_ = nullptr;
    const nlohmann::json* top_ = nullptr;
    std::string definitionId_;
    std::string place_;
};
