#pragma once
// What kind of item an entity is, its picture and its rarity.

#include "components/Component.h"

struct Item : Component
{
    Item() = default;
    Item(int itemType, int image) : itemType(itemType), image(image) {}

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Item&) const = default;

    int itemType = 0;
    // The picture cell.
    int image = 0;
    int rarity = 0;
};

template <> struct Kelvane::ComponentTypeId<Item> : ComponentTypeIdOf<ComponentType::Item>
{
};
