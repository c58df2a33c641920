#pragma once
// The program's random numbers. Every draw is specified bit for bit on the 64-bit Mersenne twister,
// so that a world is generated again identically from its seed; no std::*_distribution is used
// because those differ between standard libraries.

#include <concepts>
#include <cstdint>
#include <limits>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "Kelvane/util/GridPosition.h"

namespace Kelvane {

// Any engine giving uniform 64-bit outputs: std::mt19937_64, the global engine, a scripted test engine.
template <class Engine>
concept RandomBits64 = std::uniform_random_bit_generator<Engine> &&(Engine::min() == 0) &&
                       (Engine::max() == std::numeric_limits<std::uint64_t>::max());

// The shared MT19937-64. Tasks on the thread pool may draw from it alongside the main thread, so
// every draw and reseed is taken under a lock; one thread's sequence after a seed is exactly that of
// std::mt19937_64. The history's tasks draw from engines of their own (ScopedRandomEngine).
class GlobalRandomEngine
{
  public:
    using result_type = std::uint64_t;

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

    // A run of draws under one lock, for loops of millions of draws (world-map plate seeding). While
    // it is held, the holder draws through it alone: any other draw from this engine, on this thread
    // too, waits for it.
    class Hold
    {
      public:
        using result_type = std::uint64_t;
        static constexpr result_type min() { return 0; }
        static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
        result_type operator()() { return engine_(); }
        // The same as drawing `count` times and dropping the outputs, only faster.
        void discard(unsigned long long count) { engine_.discard(count); }

      private:
        friend class GlobalRandomEngine;
        Hold(std::mutex& mutex, std::mt19937_64& engine) : lock_(mutex), engine_(engine) {}
        std::unique_lock<std::mutex> lock_;
        std::mt19937_64& engine_;
    };

    // A thread inside a ScopedRandomEngine draws from that engine instead, without the lock.
    result_type operator()();
    // Always the shared engine's seed, whatever scope the calling thread is in.
    void seed(result_type value);
    Hold hold();

  private:
    std::mutex mutex_;
    std::mt19937_64 engine_{1};
};

extern GlobalRandomEngine globalRandomEngine;

// While it lives, every draw the constructing thread makes from the global engine, or from a source
// file's own engine (ModuleRandom), comes from `engine` instead: a piece of work that must follow from its own seed (a region's first map, with everything
// made for it) keeps to it even where it reaches code that draws from the global engine. Other
// threads, the thread pool's tasks among them, go on drawing from the shared engine. Scopes nest; each
// lives and dies on one thread.
// The engine the calling thread's innermost ScopedRandomEngine lends; null outside every scope.
std::mt19937_64* scopedRandomEngine();

class ScopedRandomEngine
{
  public:
    explicit ScopedRandomEngine(std::mt19937_64& engine);
    ~ScopedRandomEngine();
    ScopedRandomEngine(const ScopedRandomEngine&) = delete;
    ScopedRandomEngine& operator=(const ScopedRandomEngine&) = delete;

  private:
    std::mt19937_64* previous_;
};

namespace detail {

// Multiply-and-shift with rejection: the high half of n * x is uniform in [0, n) once the low
// halves below 2^64 mod n are rejected. No modulo of the output is taken. n must be at least 1.
template <RandomBits64 Engine> std::uint64_t boundedDraw(Engine& engine, std::uint64_t n)
{
    unsigned __int128 product = static_cast<unsigned __int128>(n) * engine();
    auto low = static_cast<std::uint64_t>(product);
    if (low < n) {
        const std::uint64_t threshold = (0 - n) % n;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(n) * engine();
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

} // namespace detail

// Uniform in [min, max]. min > max is allowed: the range then wraps through the int32 limits.
template <RandomBits64 Engine> std::int32_t randomInt(Engine& engine, std::int32_t min, std::int32_t max)
{
    if (min == max)
        return min;
    const std::uint32_t base = static_cast<std::uint32_t>(min);
    const std::uint32_t span = static_cast<std::uint32_t>(max) - base;
    // Every int32 is possible: min plus the low 32 bits of one output, wrapping.
    if (span == std::numeric_limits<std::uint32_t>::max())
        return static_cast<std::int32_t>(base + static_cast<std::uint32_t>(engine()));
    const std::uint64_t offset = detail::boundedDraw(engine, std::uint64_t{span} + 1);
    return static_cast<std::int32_t>(base + static_cast<std::uint32_t>(offset));
}

// Uniform in [0, n].
template <RandomBits64 Engine> std::uint64_t randomUpTo(Engine& engine, std::uint64_t n)
{
    if (n == 0)
        return 0;
    if (n == std::numeric_limits<std::uint64_t>::max())
        return engine();
    return detail::boundedDraw(engine, n + 1);
}

// One output times 2^-64, in [0, 1]: an output within 2^10 of 2^64 rounds up to exactly 1.0.
template <RandomBits64 Engine> double randomDouble(Engine& engine)
{
    return static_cast<double>(engine()) * 0x1p-64;
}

template <RandomBits64 Engine> bool randomBool(Engine& engine)
{
    return randomDouble(engine) > 0.5;
}

// Fisher–Yates from the back, one draw per place: the same order on every standard library.
template <RandomBits64 Engine, class T> void shuffleList(Engine& engine, std::vector<T>& list)
{
    for (std::size_t i = list.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(randomUpTo(engine, i - 1));
        std::swap(list[i - 1], list[j]);
    }
}

// A seed for an engine of its own from two numbers (a world's seed and a region, a day, a task): a
// SplitMix64 finish over the pair, so neighbouring pairs get unrelated engines.
constexpr std::uint64_t mixSeeds(std::uint64_t seed, std::uint64_t with)
{
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + with + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The same draws on the global engine.
void seedRandom(std::uint64_t seed);
std::int32_t randomInt(std::int32_t min, std::int32_t max);
std::uint64_t randomUpTo(std::uint64_t n);
double randomDouble();
bool randomBool();

// Strict order by level, then row, then column, so sorting puts equal positions side by side.
bool positionLess(const GridPosition& a, const GridPosition& b);

} // namespace Kelvane
