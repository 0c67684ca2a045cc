// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesises the game's sound effects into WAV files (16-bit mono, 22050 Hz):
// every effect is made here from sine partials, no recorded samples.
//
//   make_sounds DIR        writes DIR/<effect>.wav
//
// The files of resources/sounds/ are this program's output, committed; run it
// again after changing a sound and commit the new files (a test checks that
// they match). Each effect is normalised to the same peak and faded in and
// out over a few milliseconds, so no effect starts or stops with a click, and
// ends in a quarter of a second of silence: Qt Multimedia (6.4, on PulseAudio)
// ends an effect's stream as soon as it has handed the server the last
// sample, and the server drops what it still holds, about the last 130 ms.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 22050;
constexpr double Peak = 0.8; // of full scale: loud enough, with room for the mixer
constexpr double FadeInMs = 3;
constexpr double FadeOutMs = 15;
constexpr double SilenceMs = 250; // after the sound, for the stream's end to cut
constexpr double TwoPi = 2 * std::numbers::pi;

using TSamples = std::vector<double>;

// Rounded down, so that no effect grows past the length it is given.
int SampleCount(double ms) { return static_cast<int>(ms * Rate / 1000); }

// A tone whose pitch glides exponentially from `from` to `to` Hz over its
// length: partial k (1-based) sounds at k times the pitch with amplitude
// partials[k-1] and decays with time constant decayMs / k, so the upper
// partials fade first, as on a struck bar. The attack is a short ramp, so a
// note never begins with a step.
struct TTone {
    double startMs = 0;
    double lengthMs = 0;
    double from = 0;
    double to = 0;
    double decayMs = 100;
    std::vector<double> partials{1.0};
    double gain = 1.0;
    double attackMs = 4;
};

void AddTone(TSamples &out, const TTone &tone)
{
    const int start = SampleCount(tone.startMs);
    const int length = SampleCount(tone.lengthMs);
    out.resize(std::max<std::size_t>(out.size(), static_cast<std::size_t>(start + length)));
    const double attack = tone.attackMs * Rate / 1000;
    double phase = 0;
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / length;
        const double pitch = tone.from * std::pow(tone.to / tone.from, t);
        const double ms = i * 1000.0 / Rate;
        double value = 0;
        for (std::size_t k = 0; k < tone.partials.size(); ++k) {
            const double n = static_cast<double>(k + 1);
            value += tone.partials[k] * std::exp(-ms * n / tone.decayMs) * std::sin(phase * n);
        }
        const double ramp = i < attack ? 0.5 - 0.5 * std::cos(std::numbers::pi * i / attack) : 1.0;
        out[static_cast<std::size_t>(start + i)] += tone.gain * ramp * value;
        phase = std::fmod(phase + TwoPi * pitch / Rate, TwoPi);
    }
}

// Fades both ends (raised cosine), so the first and last samples of the
// sound are zero whatever the tones did, scales it to the common peak and
// adds the silence.
void Finish(TSamples &s)
{
    const int fadeIn = SampleCount(FadeInMs);
    const int fadeOut = SampleCount(FadeOutMs);
    const int n = static_cast<int>(s.size());
    for (int i = 0; i < fadeIn && i < n; ++i)
        s[static_cast<std::size_t>(i)] *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / fadeIn);
    for (int i = 0; i < fadeOut && i < n; ++i)
        s[static_cast<std::size_t>(n - 1 - i)] *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / fadeOut);
    double peak = 0;
    for (double v : s)
        peak = std::max(peak, std::abs(v));
    for (double &v : s)
        v *= Peak / peak;
    s.resize(s.size() + static_cast<std::size_t>(SampleCount(SilenceMs)));
}

double Semitones(double base, double steps) { return base * std::pow(2.0, steps / 12); }

// Picking a cube up: a short blip that rises.
TSamples PickUp()
{
    TSamples s;
    AddTone(s, {.lengthMs = 90, .from = 520, .to = 800, .decayMs = 70, .partials = {1.0, 0.25}});
    return s;
}

// Setting it down: a soft knock that falls.
TSamples Drop()
{
    TSamples s;
    AddTone(s, {.lengthMs = 130, .from = 330, .to = 165, .decayMs = 45, .partials = {1.0, 0.4, 0.15}, .attackMs = 2});
    return s;
}

// A line removed in wave `wave` of a chain: a two-note chime on a pentatonic
// step that rises with the wave, so a chain climbs.
TSamples Removal(int wave)
{
    static constexpr double steps[] = {0, 2, 4, 7, 9, 12};
    const double base = Semitones(587.33, steps[wave - 1]); // D5 upwards
    TSamples s;
    AddTone(s, {.lengthMs = 220, .from = base, .to = base, .decayMs = 90, .partials = {1.0, 0.3, 0.1}});
    AddTone(s, {.startMs = 45,
                .lengthMs = 175,
                .from = base * 1.5,
                .to = base * 1.5,
                .decayMs = 70,
                .partials = {1.0, 0.2},
                .gain = 0.55});
    return s;
}

// The next level: a rising major arpeggio.
TSamples LevelUp()
{
    TSamples s;
    const double notes[] = {523.25, 659.26, 783.99, 1046.50};
    for (int i = 0; i < 4; ++i) {
        const double f = notes[i];
        AddTone(s, {.startMs = 70.0 * i,
                    .lengthMs = 400 - 70.0 * i,
                    .from = f,
                    .to = f,
                    .decayMs = i == 3 ? 140.0 : 90.0,
                    .partials = {1.0, 0.3, 0.1},
                    .gain = i == 3 ? 1.0 : 0.8});
    }
    return s;
}

// The turn clock ran out: two quick, bright beeps.
TSamples TimeUp()
{
    TSamples s;
    for (int i = 0; i < 2; ++i)
        AddTone(s, {.startMs = 110.0 * i,
                    .lengthMs = 110,
                    .from = 988,
                    .to = 988,
                    .decayMs = 60,
                    .partials = {1.0, 0.0, 0.3},
                    .attackMs = 3});
    return s;
}

// The game is over: three falling notes of a minor chord, the last held.
TSamples GameOver()
{
    TSamples s;
    const double notes[] = {392.00, 311.13, 261.63};
    for (int i = 0; i < 3; ++i)
        AddTone(s, {.startMs = 110.0 * i,
                    .lengthMs = i == 2 ? 180.0 : 130.0,
                    .from = notes[i],
                    .to = i == 2 ? notes[i] * 0.97 : notes[i],
                    .decayMs = i == 2 ? 110.0 : 80.0,
                    .partials = {1.0, 0.0, 0.11, 0.0, 0.04}});
    return s;
}

void PutLe(std::string &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool WriteWav(const std::string &path, TSamples samples)
{
    Finish(samples);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string bytes = "RIFF";
    PutLe(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    PutLe(bytes, 16, 4);       // size of the format chunk
    PutLe(bytes, 1, 2);        // PCM
    PutLe(bytes, 1, 2);        // mono
    PutLe(bytes, Rate, 4);     // samples per second
    PutLe(bytes, Rate * 2, 4); // bytes per second
    PutLe(bytes, 2, 2);        // bytes per frame
    PutLe(bytes, 16, 2);       // bits per sample
    bytes += "data";
    PutLe(bytes, dataBytes, 4);
    for (double v : samples) {
        const long q = std::clamp(std::lround(v * 32767), -32767L, 32767L);
        PutLe(bytes, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(q))), 2);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct TEffect {
        std::string name;
        TSamples samples;
    };
    std::vector<TEffect> effects{
        {"pickup", PickUp()}, {"drop", Drop()}, {"levelup", LevelUp()}, {"timeup", TimeUp()}, {"gameover", GameOver()}};
    for (int wave = 1; wave <= 6; ++wave)
        effects.push_back({"removal" + std::to_string(wave), Removal(wave)});
    for (const TEffect &e : effects)
        if (!WriteWav(dir + "/" + e.name + ".wav", e.samples)) {
            std::fprintf(stderr, "make_sounds: cannot write %s/%s.wav\n", dir.c_str(), e.name.c_str());
            return 1;
        }
    return 0;
}
