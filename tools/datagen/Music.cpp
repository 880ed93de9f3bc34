// The game's music: each land's calm and danger tune, the bonus, menu and
// map tunes and five jingles, composed from note patterns with fixed seeds,
// rendered by FluidSynth with the General MIDI sound font and encoded as
// Ogg Vorbis. Tracks render in parallel, each with its own synthesiser, so
// the bytes do not depend on the order they finish in.

#include "tools/datagen/Music.h"

#include "tools/datagen/Canvas.h"

#include <fluidsynth.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace DataGen {

namespace {

constexpr int kRate = 22050;
constexpr int kDrums = 9;  // the General MIDI percussion channel

const char* const kFiles[18] = {
    "Jungle_Music", "Jungle_Danger", "Desert_Music", "Desert_Danger", "Ice_Music",      "Ice_Danger",
    "Swamp_Music",  "Swamp_Danger",  "Volcano_Music", "Volcano_Danger", "Bonus_Track", "Main_Menu_Music",
    "Progress_Screen", "Fanfary",    "Loose",        "New_Land",      "Level_Start",   "New_Highscore",
};

struct Note {
    double beat;
    double length;
    int    channel;
    int    key;
    int    velocity;
};

struct Song {
    double              bpm = 100;
    double              beats = 64;   // the loop's length; a jingle's notes end within it
    bool                loop = true;
    int                 programs[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};  // per melodic channel
    std::vector<Note>   notes;
};

/// A land's musical character.
struct Style {
    int              root;          // MIDI key of the tonic
    std::vector<int> scale;         // semitone steps above the tonic
    double           bpm;
    int              progression[4];  // scale degrees of the four bars' chords
    int              lead, pad, bass, extra;  // General MIDI programs
    const char*      kick;          // 16 steps a bar each: 'x' strong, 'o' soft
    const char*      snare;
    const char*      hat;
    int              hand;          // a hand drum key for the off-beats
};

const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> kPhrygianDominant = {0, 1, 4, 5, 7, 8, 10};
const std::vector<int> kLydian = {0, 2, 4, 6, 7, 9, 11};

const Style kLands[5] = {
    // Jungle: marimba over pan flute, congas.
    {62, kDorian, 104, {0, 3, 4, 0}, 12, 75, 32, 116, "x.....x.x.......", "....o.......o...", "..o...o...o...o.", 63},
    // Desert: oboe and sitar in the Phrygian dominant, frame drum.
    {64, kPhrygianDominant, 92, {0, 1, 0, 6}, 68, 104, 35, 115, "x......xx.......", "........o.......", "o..o..o..o..o...", 60},
    // Glacier: celesta and glockenspiel over a warm pad, sparse.
    {67, kLydian, 78, {0, 1, 5, 4}, 8, 89, 33, 9, "x...............", "........o.......", "....o.......o...", 81},
    // Swamp: low clarinet and banjo, a dragging swing.
    {57, kMinor, 88, {0, 5, 3, 4}, 71, 49, 32, 105, "x.....x...x.....", "....x.......x...", "x.ox.ox.ox.ox.o.", 64},
    // Volcano: brass and strings, timpani and toms.
    {55, kMinor, 112, {0, 5, 6, 4}, 61, 48, 34, 47, "x..x..x.x..x..x.", "....x.......x...", "o.o.o.o.o.o.o.o.", 47},
};

int ScaleKey(const Style& s, int degree, int octave = 0)
{
    const int n = static_cast<int>(s.scale.size());
    int oct = octave + (degree >= 0 ? degree / n : -((-degree + n - 1) / n));
    const int d = ((degree % n) + n) % n;
    return s.root + 12 * oct + s.scale[static_cast<size_t>(d)];
}

/// One bar of a drum pattern of 16 steps.
void DrumBar(Song* song, double bar, const char* pattern, int key, int strong, int soft)
{
    for (int step = 0; step < 16 && pattern[step] != '\0'; ++step)
        if (pattern[step] == 'x' || pattern[step] == 'o')
            song->notes.push_back({bar * 4 + step * 0.25, 0.2, kDrums, key, pattern[step] == 'x' ? strong : soft});
}

/// A four-bar phrase of the lead: rhythms from a small book, pitches a
/// walk on the scale that lands on a chord tone at each bar's start.
std::vector<Note> Phrase(const Style& s, Random& rnd, int channel, int octave, double density)
{
    static const std::vector<std::vector<double>> rhythms = {
        {0, 1, 2, 3}, {0, 1.5, 2, 3}, {0, 0.5, 1, 2, 3}, {0, 2, 2.5, 3}, {0, 1, 1.5, 2, 2.5, 3}, {0, 3},
    };
    std::vector<Note> notes;
    int degree = 0;
    for (int bar = 0; bar < 4; ++bar) {
        const int chord = s.progression[bar];
        const size_t pick = static_cast<size_t>(rnd.Below(density > 0.7 ? 6 : 4));
        const std::vector<double>& r = rhythms[pick == 5 && bar == 3 ? 5 : pick];
        for (size_t i = 0; i < r.size(); ++i) {
            const double start = r[i];
            const double end = i + 1 < r.size() ? r[i + 1] : 4.0;
            if (i == 0)
                degree = chord + 2 * rnd.Below(3);  // root, third or fifth
            else
                degree += rnd.Below(5) - 2;
            degree = std::clamp(degree, -2, 9);
            notes.push_back({bar * 4 + start, (end - start) * 0.9, channel, ScaleKey(s, degree, octave),
                             static_cast<int>(rnd.Range(72, 96))});
        }
    }
    return notes;
}

Song LandSong(int land, bool danger)
{
    const Style& s = kLands[land];
    Random rnd(9100u + static_cast<uint32_t>(land * 2 + (danger ? 1 : 0)));
    Song song;
    song.bpm = danger ? s.bpm * 1.28 : s.bpm;
    const int bars = danger ? 20 : 16;
    song.beats = bars * 4;
    song.programs[0] = s.lead;
    song.programs[1] = s.pad;
    song.programs[2] = s.bass;
    song.programs[3] = s.extra;
    song.programs[4] = 44;  // tremolo strings: the danger ostinato
    // The lead's phrases in the form A A' B A (and a closing B in danger).
    const std::vector<Note> a = Phrase(s, rnd, 0, 0, danger ? 0.9 : 0.5);
    std::vector<Note> a2 = Phrase(s, rnd, 0, 0, 0.6);
    std::copy(a.begin(), a.begin() + static_cast<long>(a.size() / 2), a2.begin());
    const std::vector<Note> b = Phrase(s, rnd, 3, 0, 0.7);
    std::vector<const std::vector<Note>*> form = {&a, &a2, &b, &a};
    if (danger)
        form.push_back(&b);
    for (size_t p = 0; p < form.size(); ++p)
        for (Note n : *form[p]) {
            n.beat += 16.0 * static_cast<double>(p);
            song.notes.push_back(n);
        }
    for (int bar = 0; bar < bars; ++bar) {
        const int chord = s.progression[bar % 4];
        // Pad: the chord held through the bar.
        for (int t = 0; t < 3; ++t)
            song.notes.push_back({bar * 4.0, 3.9, 1, ScaleKey(s, chord + 2 * t, -1), danger ? 50 : 58});
        // Bass: root and fifth, busier in danger.
        const int root = ScaleKey(s, chord, -2);
        if (danger) {
            for (int e = 0; e < 8; ++e)
                song.notes.push_back({bar * 4 + e * 0.5, 0.4, 2, e % 4 == 3 ? root + 7 : root, 92});
            for (int e = 0; e < 8; ++e)
                song.notes.push_back({bar * 4 + e * 0.5, 0.45, 4, ScaleKey(s, chord + (e % 2) * 4, 0), 60});
        } else {
            song.notes.push_back({bar * 4.0, 1.8, 2, root, 88});
            song.notes.push_back({bar * 4.0 + 2, 1.8, 2, root + 7, 80});
        }
        DrumBar(&song, bar, s.kick, 36, 96, 70);
        DrumBar(&song, bar, s.snare, danger ? 38 : 37, 84, 62);
        DrumBar(&song, bar, s.hat, danger ? 42 : s.hand, 64, 48);
        if (danger && bar % 4 == 3)
            song.notes.push_back({bar * 4.0 + 3.5, 0.4, kDrums, 49, 90});
    }
    return song;
}

/// The bonus, menu and map tunes: major and light.
Song TuneSong(int id)
{
    Style s = kLands[0];
    Random rnd(9300u + static_cast<uint32_t>(id));
    Song song;
    if (id == 10) {  // bonus: xylophone and bright strings
        s = {65, kMajor, 126, {0, 4, 5, 3}, 13, 48, 33, 11, "x.......x.......", "....x.......x...", "o.o.o.o.o.o.o.o.", 62};
    } else if (id == 11) {  // main menu: harp over strings
        s = {60, kMajor, 84, {0, 5, 3, 4}, 46, 49, 32, 73, "x...............", "........o.......", "", 63};
    } else {  // the map: flute and pizzicato
        s = {62, kMajor, 96, {0, 3, 4, 0}, 73, 45, 32, 12, "x.......x.......", "", "....o.......o...", 62};
    }
    song.bpm = s.bpm;
    song.beats = 64;
    song.programs[0] = s.lead;
    song.programs[1] = s.pad;
    song.programs[2] = s.bass;
    song.programs[3] = s.extra;
    const std::vector<Note> a = Phrase(s, rnd, 0, 0, 0.6);
    const std::vector<Note> b = Phrase(s, rnd, 3, 0, 0.5);
    const std::vector<const std::vector<Note>*> form = {&a, &b, &a, &b};
    for (size_t p = 0; p < form.size(); ++p)
        for (Note n : *form[p]) {
            n.beat += 16.0 * static_cast<double>(p);
            song.notes.push_back(n);
        }
    for (int bar = 0; bar < 16; ++bar) {
        const int chord = s.progression[bar % 4];
        for (int t = 0; t < 3; ++t)
            song.notes.push_back({bar * 4.0, 3.9, 1, ScaleKey(s, chord + 2 * t, -1), 52});
        song.notes.push_back({bar * 4.0, 1.9, 2, ScaleKey(s, chord, -2), 84});
        song.notes.push_back({bar * 4.0 + 2, 1.9, 2, ScaleKey(s, chord + 4, -2), 76});
        DrumBar(&song, bar, s.kick, 36, 80, 60);
        DrumBar(&song, bar, s.snare, 37, 70, 55);
        DrumBar(&song, bar, s.hat, 42, 50, 40);
    }
    return song;
}

/// The five jingles, played once: short figures over a held chord.
Song JingleSong(int id)
{
    Song song;
    song.loop = false;
    song.bpm = 120;
    auto line = [&](int channel, const std::vector<std::pair<double, int>>& keys, double length, int vel) {
        for (const auto& [beat, key] : keys)
            song.notes.push_back({beat, length, channel, key, vel});
    };
    switch (id) {
    case 13:  // fanfare: trumpets up the major triad, timpani
        song.programs[0] = 56;
        song.programs[1] = 61;
        song.programs[2] = 47;
        line(0, {{0, 67}, {0.5, 67}, {1, 72}, {2, 76}, {2.5, 74}, {3, 76}, {4, 79}}, 0.45, 100);
        line(1, {{4, 60}, {4, 64}, {4, 67}}, 3.5, 90);
        line(2, {{0, 43}, {1, 43}, {2, 48}, {4, 36}}, 0.8, 100);
        song.notes.back().length = 3;
        song.beats = 10;
        break;
    case 14:  // lost: a trombone falling in minor
        song.programs[0] = 57;
        song.programs[1] = 48;
        line(0, {{0, 62}, {1, 61}, {2, 60}, {3, 59}}, 0.9, 92);
        song.notes.back().length = 3;
        line(1, {{3, 47}, {3, 50}, {3, 53}}, 3, 70);
        song.beats = 9;
        break;
    case 15:  // a new land: rising strings and a horn call
        song.programs[0] = 60;
        song.programs[1] = 48;
        line(1, {{0, 55}, {0, 59}, {0, 62}}, 2, 70);
        line(1, {{2, 57}, {2, 60}, {2, 64}, {4, 60}, {4, 64}, {4, 67}}, 2, 76);
        line(0, {{0, 67}, {1.5, 69}, {2, 72}, {4, 74}, {4.5, 76}}, 0.9, 96);
        song.notes.back().length = 3;
        song.beats = 10;
        break;
    case 16:  // level start: a drum roll onto a chord
        song.programs[0] = 61;
        for (int i = 0; i < 12; ++i)
            song.notes.push_back({i * 0.125, 0.1, kDrums, 38, 50 + 4 * i});
        song.notes.push_back({1.5, 0.5, kDrums, 49, 100});
        line(0, {{1.5, 60}, {1.5, 64}, {1.5, 67}, {1.5, 72}}, 2, 96);
        song.beats = 7;
        break;
    default:  // a new hi-score: bells and brass in a skipping figure
        song.programs[0] = 9;
        song.programs[1] = 61;
        line(0, {{0, 72}, {0.5, 76}, {1, 79}, {1.5, 84}, {2, 79}, {2.5, 84}, {3, 88}}, 0.45, 90);
        line(1, {{0, 48}, {0, 55}, {2, 53}, {2, 57}, {3, 55}, {3, 60}, {3, 64}}, 1, 84);
        song.notes.back().length = 4;
        song.notes.push_back({3, 0.5, kDrums, 49, 96});
        song.beats = 12;
        break;
    }
    return song;
}

Song Compose(int id)
{
    if (id < 10)
        return LandSong(id / 2, id % 2 == 1);
    if (id < 13)
        return TuneSong(id);
    return JingleSong(id);
}

struct Event {
    long frame;
    bool on;
    int  channel, key, velocity;
};

/// Renders the song to interleaved stereo; a loop's tail past its end is
/// folded back onto its start.
bool Render(const Song& song, const std::string& soundFont, std::vector<float>* pcm, std::string* error)
{
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr || fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        *error = soundFont + ": the sound font does not load";
        if (synth != nullptr)
            delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return false;
    }
    fluid_synth_set_gain(synth, 0.5f);
    for (int c = 0; c < 9; ++c)
        if (song.programs[c] >= 0)
            fluid_synth_program_change(synth, c, song.programs[c]);
    const double framesPerBeat = kRate * 60.0 / song.bpm;
    std::vector<Event> events;
    for (const Note& n : song.notes) {
        const long on = std::lround(n.beat * framesPerBeat);
        const long off = std::lround((n.beat + n.length) * framesPerBeat);
        events.push_back({on, true, n.channel, n.key, n.velocity});
        events.push_back({off, false, n.channel, n.key, 0});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });
    const long length = std::lround(song.beats * framesPerBeat);
    const long tail = 3 * kRate;
    std::vector<float> left(static_cast<size_t>(length + tail)), right(left.size());
    long at = 0;
    size_t next = 0;
    while (at < length + tail) {
        while (next < events.size() && events[next].frame <= at) {
            const Event& e = events[next++];
            if (e.on)
                fluid_synth_noteon(synth, e.channel, e.key, e.velocity);
            else
                fluid_synth_noteoff(synth, e.channel, e.key);
        }
        long until = length + tail;
        if (next < events.size())
            until = std::min(until, std::max(events[next].frame, at + 1));
        const int n = static_cast<int>(std::min<long>(until - at, 4096));
        fluid_synth_write_float(synth, n, left.data() + at, 0, 1, right.data() + at, 0, 1);
        at += n;
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);

    long frames = length + tail;
    if (song.loop) {
        // What still rings after the loop's end sounds again over its start.
        for (long i = 0; i < tail; ++i) {
            left[static_cast<size_t>(i)] += left[static_cast<size_t>(length + i)];
            right[static_cast<size_t>(i)] += right[static_cast<size_t>(length + i)];
        }
        frames = length;
        // Start the file a little before the downbeat, among the last bar's
        // fading notes: the loop point then falls where the wave is smooth,
        // not on the first bar's attacks.
        const long lead = std::lround(framesPerBeat / 8);
        std::rotate(left.begin(), left.begin() + (length - lead), left.begin() + length);
        std::rotate(right.begin(), right.begin() + (length - lead), right.begin() + length);
    } else {
        // A jingle dies away into silence over its last quarter second.
        const long fade = kRate / 4;
        for (long i = 0; i < fade; ++i) {
            const float g = static_cast<float>(fade - i) / static_cast<float>(fade);
            left[static_cast<size_t>(frames - fade + i)] *= g;
            right[static_cast<size_t>(frames - fade + i)] *= g;
        }
    }
    float peak = 1e-6f;
    for (long i = 0; i < frames; ++i)
        peak = std::max({peak, std::fabs(left[static_cast<size_t>(i)]), std::fabs(right[static_cast<size_t>(i)])});
    const float gain = 0.85f / peak;
    pcm->resize(static_cast<size_t>(frames) * 2);
    for (long i = 0; i < frames; ++i) {
        (*pcm)[static_cast<size_t>(2 * i)] = left[static_cast<size_t>(i)] * gain;
        (*pcm)[static_cast<size_t>(2 * i + 1)] = right[static_cast<size_t>(i)] * gain;
    }
    return true;
}

bool WriteOgg(const std::string& file, const std::vector<float>& pcm, int serial, std::string* error)
{
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        *error = file + ": not written";
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.2f) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(out);
        *error = file + ": the encoder refuses the format";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", file.substr(file.find_last_of('/') + 1).c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);  // a fixed serial keeps the bytes the same
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    bool ok = true;
    auto writePage = [&]() { ok = ok && std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out) ==
                                            static_cast<size_t>(page.header_len) &&
                                  std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out) ==
                                      static_cast<size_t>(page.body_len); };
    while (ogg_stream_flush(&os, &page) != 0)
        writePage();
    const size_t frames = pcm.size() / 2;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min<size_t>(4096, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = pcm[2 * (done + i)];
                buffer[1][i] = pcm[2 * (done + i) + 1];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    writePage();
                    if (ogg_page_eos(&page) != 0)
                        eos = true;
                }
            }
        }
        if (n == 0)
            eos = true;
    }
    while (ogg_stream_flush(&os, &page) != 0)
        writePage();
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ok = (std::fclose(out) == 0) && ok;
    if (!ok)
        *error = file + ": not written";
    return ok;
}

} // namespace

std::string MusicFile(int id) { return std::string("music/") + kFiles[id] + ".ogg"; }

bool MusicLoops(int id) { return id < 13; }

bool WriteMusic(const std::string& out, const std::string& soundFont, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(out) / "music", ec);
    std::atomic<int> next{0};
    std::mutex lock;
    std::string failure;
    // The synthesiser keeps state across its instances (its start-up tables,
    // the loaded sound font), so two renderings at once can differ from run
    // to run: tracks render one at a time and only their encoding overlaps.
    std::mutex synthesiser;
    auto work = [&]() {
        for (int id = next++; id < 18; id = next++) {
            std::vector<float> pcm;
            std::string message;
            bool rendered;
            {
                std::lock_guard<std::mutex> one(synthesiser);
                rendered = Render(Compose(id), soundFont, &pcm, &message);
            }
            if (!rendered || !WriteOgg(out + "/" + MusicFile(id), pcm, 4000 + id, &message)) {
                std::lock_guard<std::mutex> hold(lock);
                if (failure.empty())
                    failure = message;
            }
        }
    };
    std::vector<std::thread> workers;
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned i = 0; i < count; ++i)
        workers.emplace_back(work);
    for (std::thread& t : workers)
        t.join();
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
    return true;
}

} // namespace DataGen
