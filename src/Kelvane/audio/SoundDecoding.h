#pragma once
// Decoding an Ogg Vorbis sound effect into the mixer's own format without the mixer: the mixer reads
// one file at a time under a lock of its own, so a mod's hundred-odd effects read through it waited
// on one another, and start-up on them all. This reader keeps no state between calls and may run on
// any thread.

#include <cstdint>
#include <optional>
#include <string>

#include <SDL2/SDL.h>

namespace Kelvane {

// The samples of a whole effect in the mixer's format, in a buffer of SDL_malloc's.
class DecodedSound
{
  public:
    DecodedSound() = default;
    DecodedSound(std::uint8_t* bytes, std::uint32_t length) : bytes(bytes), length(length) {}
    DecodedSound(DecodedSound&& other) noexcept;
    DecodedSound& operator=(DecodedSound&& other) noexcept;
    DecodedSound(const DecodedSound&) = delete;
    DecodedSound& operator=(const DecodedSound&) = delete;
    ~DecodedSound();

    // Hands the buffer over; the caller frees it with SDL_free.
    std::uint8_t* release();
    std::uint32_t size() const { return length; }
    const std::uint8_t* data() const { return bytes; }

  private:
    std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
};

struct MixerFormat
{
    int frequency = 0;
    SDL_AudioFormat format = 0;
    int channels = 0;
};

// Nothing when the file is no Ogg Vorbis stream this reader takes whole (one rate and channel count
// throughout) or cannot be read: the mixer's own reader is then left to read it or to say why not.
std::optional<DecodedSound> decodeOggVorbis(const std::string& path, const MixerFormat& target);

// Whether the file opens as an Ogg Vorbis stream of one rate and channel count, by its headers alone:
// no sample is decoded.
bool oggVorbisHeadersRead(const std::string& path);

} // namespace Kelvane
