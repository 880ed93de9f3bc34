#include "tests/talvoappframework/sound/ModuleFixtures.h"

#include "tests/support/SoundFixtures.h"

#include <cstdint>

namespace TalvoTest {

namespace {

std::string Text(const std::string& text, size_t size)
{
    std::string padded = text;
    padded.resize(size, '\0');
    return padded;
}

std::string Byte(int value)
{
    return std::string(1, static_cast<char>(value));
}

std::string Be16(uint16_t v)
{
    return Byte(v >> 8) + Byte(v & 0xFF);
}

/// One cycle of a square wave, 16 high and 16 low samples.
int Square(int i, int centre)
{
    return centre + (i < 16 ? 100 : -100);
}

} // namespace

std::string MakeMod(int rows)
{
    std::string file = Text("talvo", 20);
    // Sample 1: 16 words, volume 64, looped over all of it; the rest empty.
    file += Text("square", 22) + Be16(16) + Byte(0) + Byte(64) + Be16(0) + Be16(16);
    for (int s = 1; s < 31; ++s)
        file += Text("", 22) + Be16(0) + Byte(0) + Byte(0) + Be16(0) + Be16(1);
    file += Byte(1) + Byte(127) + Text("", 128) + "M.K.";

    std::string pattern(64 * 4 * 4, '\0');
    auto cell = [&](int row, int channel, int sample, int period, int effect, int parameter) {
        char* c = &pattern[static_cast<size_t>((row * 4 + channel) * 4)];
        c[0] = static_cast<char>((sample & 0xF0) | (period >> 8));
        c[1] = static_cast<char>(period & 0xFF);
        c[2] = static_cast<char>(((sample & 0x0F) << 4) | effect);
        c[3] = static_cast<char>(parameter);
    };
    cell(0, 0, 1, 428, 0xF, 1);       // C-2, speed 1
    cell(rows - 1, 1, 0, 0, 0xD, 0);  // pattern break
    file += pattern;
    for (int i = 0; i < 32; ++i)
        file += Byte(Square(i, 0));
    return file;
}

std::string MakeXm()
{
    std::string file = "Extended Module: " + Text("talvo", 20) + Byte(0x1A) + Text("talvo", 20);
    file += Le16(0x0104) + Le32(276);
    // One order, restart 0, 2 channels, 1 pattern, 1 instrument, linear
    // slides, speed 1, 125 BPM, then the order table.
    file += Le16(1) + Le16(0) + Le16(2) + Le16(1) + Le16(1) + Le16(1) + Le16(1) + Le16(125) + Text("", 256);

    std::string rows = Byte(0x83) + Byte(49) + Byte(1) + Byte(0x80);  // C-4 instrument 1 | empty
    for (int r = 1; r < 8; ++r)
        rows += Byte(0x80) + Byte(0x80);
    file += Le32(9) + Byte(0) + Le16(8) + Le16(static_cast<uint16_t>(rows.size())) + rows;

    // The instrument header: size, name, type, one sample, then the sample
    // header size, key map, envelopes and the rest of its 263 bytes.
    file += Le32(263) + Text("square", 22) + Byte(0) + Le16(1) + Le32(40) + Text("", 96 + 96 + 14) + Le16(0) +
            Text("", 22);
    // The sample header: 32 bytes looped forward, volume 64, centre pan.
    file += Le32(32) + Le32(0) + Le32(32) + Byte(64) + Byte(0) + Byte(1) + Byte(128) + Byte(0) + Byte(0) +
            Text("square", 22);
    int previous = 0;
    for (int i = 0; i < 32; ++i) {
        file += Byte(Square(i, 0) - previous);  // stored as differences
        previous = Square(i, 0);
    }
    return file;
}

std::string MakeS3m()
{
    // Two orders, one instrument, one pattern, unsigned samples, speed 1.
    std::string file = Text("talvo", 28) + Byte(0x1A) + Byte(16) + Text("", 2);
    file += Le16(2) + Le16(1) + Le16(1) + Le16(0) + Le16(0x1320) + Le16(2) + "SCRM";
    file += Byte(64) + Byte(1) + Byte(125) + Byte(0xB0) + Byte(0) + Byte(0) + Text("", 8) + Le16(0);
    file += Byte(0) + Byte(8) + std::string(30, '\xFF');  // two channels, left and right
    file += Byte(0) + Byte(255);                           // order 0, end
    file += Le16(7) + Le16(14);                            // instrument at 112, pattern at 224
    file += Text("", 112 - file.size());

    // The instrument: a sample at 192, 32 bytes looped, volume 64, 8363 Hz.
    file += Byte(1) + Text("square", 12) + Byte(0) + Le16(12) + Le32(32) + Le32(0) + Le32(32) + Byte(64) +
            Byte(0) + Byte(0) + Byte(1) + Le32(8363) + Text("", 12) + Text("square", 28) + "SCRS";
    for (int i = 0; i < 32; ++i)
        file += Byte(Square(i, 128));

    std::string rows = Byte(0x20) + Byte(0x40) + Byte(1) + Byte(0);  // C-4 instrument 1
    rows += std::string(6, '\0');
    rows += Byte(0x81) + Byte(3) + Byte(0) + Byte(0);  // pattern break on row 7
    rows += std::string(56, '\0');
    file += Le16(static_cast<uint16_t>(rows.size() + 2)) + rows;  // the length counts itself
    return file;
}

std::string MakeIt()
{
    // Two orders, no instruments, one sample, one pattern; stereo, speed 1.
    std::string file = "IMPM" + Text("talvo", 26) + Le16(0x1004);
    file += Le16(2) + Le16(0) + Le16(1) + Le16(1) + Le16(0x0214) + Le16(0x0214) + Le16(1) + Le16(0);
    file += Byte(128) + Byte(48) + Byte(1) + Byte(125) + Byte(128) + Byte(0) + Le16(0) + Le32(0) + Le32(0);
    file += std::string(64, '\x20') + std::string(64, '\x40');  // channel pans (centre) and volumes
    file += Byte(0) + Byte(255);
    file += Le32(202) + Le32(314);  // the sample header, then the pattern

    // The sample: signed 8-bit data at 282, 32 samples looped, 8363 Hz.
    file += "IMPS" + Text("square", 12) + Byte(0) + Byte(64) + Byte(0x11) + Byte(64) + Text("square", 26) +
            Byte(1) + Byte(0) + Le32(32) + Le32(0) + Le32(32) + Le32(8363) + Le32(0) + Le32(0) + Le32(282) +
            Le32(0);
    for (int i = 0; i < 32; ++i)
        file += Byte(Square(i, 0));

    std::string rows = Byte(0x81) + Byte(0x03) + Byte(60) + Byte(1) + Byte(0);  // C-5 sample 1
    rows += std::string(7, '\0');
    file += Le16(static_cast<uint16_t>(rows.size())) + Le16(8) + Le32(0) + rows;
    return file;
}

} // namespace TalvoTest
