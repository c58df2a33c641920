#pragma once
// Base of every component: a plain structure that writes itself as one line of save text and reads
// that line back. Types whose line carries nothing keep both base versions.

#include <string>
#include <string_view>

#include "Kelvane/ecs/ComponentTypeId.h"
#include "components/ComponentType.h"

class Component
{
  public:
    Component() = default;
    Component(const Component&) = default;
    Component(Component&&) = default;
    Component& operator=(const Component&) = default;
    Component& operator=(Component&&) = default;
    virtual ~Component() = default;

    virtual std::string serialize() const { return {}; }
    // Reads into the component as it is: fields the text does not carry keep their values.
    // Throws SaveTextError when the text is not one this type writes.
    virtual void deserialize(std::string_view text) {}

    bool operator==(const Component&) const = default;
};
