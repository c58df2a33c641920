#pragma once
// What a settlement asks for a resource whose demand and stock entries are already at hand: priceOf
// without looking them up, for a caller that prices the same entries again and again.

#include <cstdint>

struct Faction;
struct FactionStatistics;
struct PriceTraits;

// In hundredths of a gold piece, as Faction::priceOf; `demanded` and `held` point at the settlement's
// demand and stock entries of the resource, null where there is none.
std::int64_t priceAtStock(const Faction& settlement, std::int64_t unitPrice, std::int64_t amount,
                          const int* demanded, const double* held, double markup, const PriceTraits& traits);
// The same for a caller that holds the settlement's statistics already.
std::int64_t priceAtStock(const FactionStatistics& statistics, std::int64_t unitPrice, std::int64_t amount,
                          const int* demanded, const double* held, double markup, const PriceTraits& traits);
