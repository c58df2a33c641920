#pragma once
// Eight bytes of text looked at as one word: what a loop would ask of each byte, asked of all eight at
// once, with no comparison a byte (each a traced call in the sanitised build).

#include <cstdint>

namespace Kelvane {

inline constexpr std::uint64_t byteOnes = 0x0101010101010101ULL;

// Whether some byte of the word is below `bound` (at most 0x80): only such a byte, its top bit clear,
// borrows when the bound is taken from it.
constexpr bool anyByteBelow(std::uint64_t word, std::uint8_t bound)
{
    return ((word - byteOnes * bound) & ~word & (byteOnes * 0x80)) != 0;
}

// Whether some byte of the word is `byte`: that byte, and no other, turns zero under the exclusive or.
constexpr bool anyByteIs(std::uint64_t word, unsigned char byte)
{
    return anyByteBelow(word ^ (byteOnes * byte), 1);
}

} // namespace Kelvane
