#pragma once
// Compile-time component type ids. A type's id is the index of its storage in the registry and the
// number saves and game code use for it, so it is fixed per type rather than handed out at run time.

#include <type_traits>

namespace Kelvane {

// Type ids live in 1..kMaxComponentTypeId: 0 names no storage, and an entity's set of type ids is a
// fixed-size bit set.
inline constexpr int kMaxComponentTypeId = 127;

// Specialise for every component type, next to the list that fixes the ids:
//   template <> struct ComponentTypeId<Health> : std::integral_constant<int, 27> {};
// The primary template is left undefined so that using an unregistered type does not compile.
template <typename T> struct ComponentTypeId;

template <typename T>
inline constexpr int componentTypeId = [] {
    constexpr int id = ComponentTypeId<std::remove_cvref_t<T>>::value;
    static_assert(id >= 1 && id <= kMaxComponentTypeId, "component type id out of range");
    return id;
}();

} // namespace Kelvane
