/*
 * Stores a hi-score entry as a binary record: name length, scrambled name, then score, level,
 * difficulty and rounds, with integers as four bytes, lowest first. Saving and loading must keep
 * the same field order and use the same key. Callers tell a whole record from a broken one by
 * comparing the returned byte count with RecordSize.
 */
#include "game/app/CHiScore.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace Talvo {

namespace {

void PutInt32(std::ostream* out, int32_t value)
{
    // Unsigned bits make the shifts independent of the sign and of the machine's byte order: 300
    // goes out as 2C 01 00 00.
    const auto bits = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                           static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
    out->write(bytes, 4);
}

bool GetInt32(std::istream* in, int32_t* value)
{
    unsigned char bytes[4];
    in->read(reinterpret_cast<char*>(bytes), 4);
    if (in->gcount() != 4)
        return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                  (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
    return true;
}

} // namespace

CHiScore::CHiScore(const std::string& name, int score, int level, int difficulty)
    : m_Name(name), m_Score(score), m_Level(level), m_Difficulty(difficulty)
{
}

// Leaves m_Rounds as it was; the survival setter calls this and then sets the rounds itself.
void CHiScore::SetClassicHiScore(const std::string& name, int score, int level, int difficulty)
{
    m_Name = name;
    m_Score = score;
    m_Level = level;
    m_Difficulty = difficulty;
}

void CHiScore::SetSurvivalHiScore(const std::string& name, int score, int level, int difficulty, int rounds)
{
    SetClassicHiScore(name, score, level, difficulty);
    m_Rounds = rounds;
}

std::string CHiScore::Scramble(const std::string& text, const std::string& key)
{
    // With an empty key the modulo below would divide by zero.
    if (key.empty())
        return text;
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
    return out;
}

int CHiScore::SaveHiScore(std::ostream* stream, const std::string& key) const
{
    // The cut comes before the scrambling and counts bytes. Scrambling keeps the length, so the
    // size written next fits both forms.
    const std::string name = Scramble(m_Name.substr(0, kMaxNameBytes), key);
    PutInt32(stream, static_cast<int32_t>(name.size()));
    stream->write(name.data(), static_cast<std::streamsize>(name.size()));
    PutInt32(stream, m_Score);
    PutInt32(stream, m_Level);
    PutInt32(stream, m_Difficulty);
    PutInt32(stream, m_Rounds);
    return RecordSize(name.size());
}

int CHiScore::LoadHiScore(std::istream* stream, const std::string& key)
{
    int32_t length = 0;
    if (!GetInt32(stream, &length))
        return static_cast<int>(stream->gcount());
    // Checked before the read because the length comes from the file and the buffer holds only
    // kMaxNameBytes. The 4 returned is below the smallest record size, 20.
    if (length < 0 || length > kMaxNameBytes)
        return 4;
    char name[kMaxNameBytes];
    stream->read(name, length);
    int read = 4 + static_cast<int>(stream->gcount());
    if (stream->gcount() != length)
        return read;
    int32_t values[4];
    for (int32_t& value : values) {
        // A three-byte name followed by only two whole values returns 4 + 3 + 8 = 15, not 23.
        if (!GetInt32(stream, &value))
            return read + static_cast<int>(stream->gcount());
        read += 4;
    }
    // The fields change only from here on, once everything has been read.
    m_Name = Scramble(std::string(name, static_cast<size_t>(length)), key);
    m_Score = values[0];
    m_Level = values[1];
    m_Difficulty = values[2];
    m_Rounds = values[3];
    return read;
}

} // namespace Talvo
