/*
 * Builds sound files in memory or on disk for tests, and decodes OGG back to samples for
 * comparison. The little- and big-endian helpers turn integers into byte strings, from which the
 * WAV and AU builders assemble headers without checking whether the fields agree with each other.
 * Generated PCM is interleaved, frame after frame, and the OGG encoder expects that same layout.
 * The encoder and decoder are independent: they share nothing but the file at the given path.
 */
#include "tests/support/SoundFixtures.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace TalvoTest {

std::string Le16(uint16_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string Le32(uint32_t v)
{
    return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16));
}

std::string Be32(uint32_t v)
{
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}

WavBuilder& WavBuilder::Fmt(uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    // Bytes per frame: 2 channels of 16 bits give 4, so a rate of 44100 yields 176400 bytes per
    // second below.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    return Chunk("fmt ", Le16(formatTag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits));
}

WavBuilder& WavBuilder::Chunk(const std::string& tag, const std::string& body)
{
    return RawChunk(tag, static_cast<uint32_t>(body.size()), body);
}

WavBuilder& WavBuilder::RawChunk(const std::string& tag, uint32_t claimedSize, const std::string& body)
{
    mChunks += tag + Le32(claimedSize) + body;
    return *this;
}

std::string WavBuilder::Bytes() const
{
    // The RIFF size counts the "WAVE" tag (4) and the chunks, but not "RIFF" or the size field
    // itself: a lone 24-byte fmt chunk gives 28.
    return "RIFF" + Le32(static_cast<uint32_t>(mChunks.size() + 4)) + "WAVE" + mChunks;
}

std::string SampleBytes(const std::vector<int16_t>& samples)
{
    std::string bytes;
    for (int16_t s : samples)
        bytes += Le16(static_cast<uint16_t>(s));
    return bytes;
}

std::string MakeAu(uint32_t offset, uint32_t size, uint32_t encoding, uint32_t rate, uint32_t channels,
                   const std::string& data)
{
    std::string header = ".snd" + Be32(offset) + Be32(size) + Be32(encoding) + Be32(rate) + Be32(channels);
    // The header is 24 bytes. An offset of 32 adds 8 zero bytes before the data; one up to 24, or
    // from 1024 on, is written as claimed while the data still follows byte 24.
    if (offset > header.size() && offset < 1024)
        header.resize(offset, '\0');
    return header + data;
}

std::vector<int16_t> Tone(int frames, int channels, int rate, double hz, int amplitude)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        // The product is already a double, so dividing by rate keeps the fraction: 1000 Hz at 8000
        // peaks at frame 2.
        const auto v = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * i / rate));
        for (int c = 0; c < channels; ++c)
            samples.push_back(v);
    }
    return samples;
}

bool WriteOgg(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
        std::fclose(out);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces out even a partly filled page, so the audio packets start on a fresh page as
    // Vorbis requires.
    while (ogg_stream_flush(&stream, &page) != 0) {
        std::fwrite(page.header, 1, page.header_len, out);
        std::fwrite(page.body, 1, page.body_len, out);
    }

    const size_t frames = samples.size() / channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024 and 452; the next pass gets 0, which tells the encoder
        // the input has ended. Empty input starts with that 0.
        const size_t chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            // The encoder wants one float array per channel, scaled to -1 up to just below 1.
            for (size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here because the bitrate manager hands the packets out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    std::fwrite(page.header, 1, page.header_len, out);
                    std::fwrite(page.body, 1, page.body_len, out);
                    // Only the page carrying the end-of-stream mark ends the outer loop, so
                    // packets still buffered after the last samples are written too.
                    if (ogg_page_eos(&page) != 0)
                        eos = true;
                }
            }
        }
    }
    // Teardown runs in reverse of setup: the block and encoder state refer to the info, which must
    // go last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(out) == 0;
}

std::vector<int16_t> DecodeOgg(const std::string& path)
{
    std::vector<int16_t> samples;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) < 0)
        return samples;
    char buffer[4096];
    int link = 0;
    long got = 0;
    // Asks for little-endian, 2-byte, signed samples. Zero (end) and negative (error) results both
    // stop the loop, keeping what was decoded so far.
    while ((got = ov_read(&vf, buffer, sizeof(buffer), 0, 2, 1, &link)) > 0) {
        const auto* s = reinterpret_cast<const int16_t*>(buffer);
        // The count is in bytes: 4096 bytes are 2048 samples.
        samples.insert(samples.end(), s, s + got / 2);
    }
    ov_clear(&vf);
    return samples;
}

bool SetFileTime(const std::string& path, int64_t seconds)
{
    struct timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = 0;
    // Access time and modification time get the same value.
    times[1] = times[0];
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

} // namespace TalvoTest
