/*
 * Reads Ogg Vorbis files with vorbisfile and converts them through an SDL audio stream.
 * decodeOggVorbis() pulls 16-bit blocks from the file, pushes them into the stream, flushes it and
 * copies the converted bytes into a DecodedSound. Any failure on the way gives nullopt, never a
 * partial sound, and the owning pointers free the file, stream and buffer on each return.
 * oggVorbisHeadersRead() opens the file the same way but looks only at the format of its links.
 */
#include "Kelvane/audio/SoundDecoding.h"

#include <array>
#include <memory>
#include <vector>

#include <vorbis/vorbisfile.h>

namespace Kelvane {

DecodedSound::DecodedSound(DecodedSound&& other) noexcept : bytes(other.bytes), length(other.length)
{
    // The source must let go of the buffer, or both destructors would free it.
    other.bytes = nullptr;
    other.length = 0;
}

DecodedSound& DecodedSound::operator=(DecodedSound&& other) noexcept
{
    // Without this test a self-move would free the buffer and then lose it.
    if (this != &other) {
        SDL_free(bytes);
        bytes = other.bytes;
        length = other.length;
        other.bytes = nullptr;
        other.length = 0;
    }
    return *this;
}

DecodedSound::~DecodedSound()
{
    SDL_free(bytes);
}

std::uint8_t* DecodedSound::release()
{
    std::uint8_t* held = bytes;
    bytes = nullptr;
    length = 0;
    return held;
}

namespace {

struct VorbisFileCloser
{
    void operator()(OggVorbis_File* file) const
    {
        // ov_clear() also closes the file that ov_fopen() opened; the struct itself came from new
        // and is deleted after it.
        ov_clear(file);
        delete file;
    }
};

struct StreamFreer
{
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

} // namespace

bool oggVorbisHeadersRead(const std::string& path)
{
    auto opened = std::make_unique<OggVorbis_File>();
    if (ov_fopen(path.c_str(), opened.get()) != 0)
        return false;
    // The closer takes over only after a successful open, because ov_clear() is not meant for a
    // file that failed to open; until then a plain delete is enough.
    const std::unique_ptr<OggVorbis_File, VorbisFileCloser> file(opened.release());
    const vorbis_info* first = ov_info(file.get(), 0);
    if (first == nullptr || first->channels < 1 || first->rate < 1)
        return false;
    // An Ogg file may chain several streams, each with its own format, so links 1 and up are
    // compared with link 0.
    for (long link = 1; link < ov_streams(file.get()); ++link) {
        const vorbis_info* info = ov_info(file.get(), static_cast<int>(link));
        if (info == nullptr || info->channels != first->channels || info->rate != first->rate)
            return false;
    }
    return true;
}

std::optional<DecodedSound> decodeOggVorbis(const std::string& path, const MixerFormat& target)
{
    auto opened = std::make_unique<OggVorbis_File>();
    if (ov_fopen(path.c_str(), opened.get()) != 0)
        return std::nullopt;
    const std::unique_ptr<OggVorbis_File, VorbisFileCloser> file(opened.release());
    const vorbis_info* info = ov_info(file.get(), -1);
    if (info == nullptr || info->channels < 1 || info->rate < 1)
        return std::nullopt;
    const int channels = info->channels;
    const long rate = info->rate;
    const std::unique_ptr<SDL_AudioStream, StreamFreer> stream(
        SDL_NewAudioStream(AUDIO_S16LSB, static_cast<Uint8>(channels), static_cast<int>(rate), target.format,
                           static_cast<Uint8>(target.channels), target.frequency));
    if (!stream)
        return std::nullopt;
    // Room for 4096 stereo frames: 16384 bytes at 2 bytes a sample and 2 channels.
    std::array<char, 16384> block{};
    int section = 0;
    while (true) {
        // Little-endian signed 16-bit samples, the stream's input format.
        const long read =
            ov_read(file.get(), block.data(), static_cast<int>(block.size()), 0, 2, 1, &section);
        if (read == 0)
            break;
        // A negative result is a read error or a gap in the data, which drops the whole sound.
        if (read < 0)
            return std::nullopt;
        // The audio stream was set up for one input format, so a chained section at another rate
        // or channel count can't be fed to it.
        const vorbis_info* part = ov_info(file.get(), section);
        if (part == nullptr || part->channels != channels || part->rate != rate)
            return std::nullopt;
        if (SDL_AudioStreamPut(stream.get(), block.data(), static_cast<int>(read)) != 0)
            return std::nullopt;
    }
    // Flushing makes the stream convert the samples it still holds back; without it the end of the
    // sound could be missing.
    if (SDL_AudioStreamFlush(stream.get()) != 0)
        return std::nullopt;
    const int available = SDL_AudioStreamAvailable(stream.get());
    if (available <= 0)
        return std::nullopt;
    auto* bytes = static_cast<std::uint8_t*>(SDL_malloc(static_cast<std::size_t>(available)));
    if (bytes == nullptr)
        return std::nullopt;
    // Owned from here on, so the early return below frees the buffer; the length waits until the
    // copy tells how much arrived.
    DecodedSound decoded(bytes, 0);
    const int taken = SDL_AudioStreamGet(stream.get(), bytes, available);
    if (taken <= 0)
        return std::nullopt;
    // release() empties decoded first, so the assignment frees nothing and the same buffer comes
    // back with its true length.
    decoded = DecodedSound(decoded.release(), static_cast<std::uint32_t>(taken));
    return decoded;
}

} // namespace Kelvane
