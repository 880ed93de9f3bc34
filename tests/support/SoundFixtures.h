#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace TalvoTest {

/// Little-endian RIFF/WAVE bytes built chunk by chunk.
class WavBuilder {
public:
    WavBuilder& Fmt(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits);
    WavBuilder& Chunk(const std::string& tag, const std::string& body);
    /// A chunk whose size field claims `claimedSize`, whatever follows.
    WavBuilder& RawChunk(const std::string& tag, uint32_t claimedSize, const std::string& body);
    std::string Bytes() const;

private:
    std::string mChunks;
};

std::string Le16(uint16_t v);
std::string Le32(uint32_t v);
std::string Be32(uint32_t v);

/// 16-bit samples as little-endian bytes.
std::string SampleBytes(const std::vector<int16_t>& samples);

/// An AU file: ".snd", the five big-endian header words, then the data.
std::string MakeAu(uint32_t offset, uint32_t size, uint32_t encoding, uint32_t rate, uint32_t channels,
                   const std::string& data);

/// Encodes interleaved 16-bit PCM as OGG Vorbis into a file.
bool WriteOgg(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate);

/// Decodes an OGG file with vorbisfile: the samples any correct reader must give.
std::vector<int16_t> DecodeOgg(const std::string& path);

/// A tone of `frames` frames, every channel the same.
std::vector<int16_t> Tone(int frames, int channels, int rate, double hz, int amplitude = 12000);

/// Sets a file's modification time (seconds since the epoch).
bool SetFileTime(const std::string& path, int64_t seconds);

} // namespace TalvoTest
