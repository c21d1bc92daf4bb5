#include "music_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "noise.h"

namespace vd::gen {

namespace {

constexpr double BPM = 90.0;
constexpr double BEAT = 60.0 / BPM;
constexpr int BEATS_PER_BAR = 4;
constexpr int BARS = 24;
constexpr double LENGTH = BARS * BEATS_PER_BAR * BEAT;  // 64 seconds
constexpr double TAIL = 4.0;                            // reverb tail folded back onto the start

double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Chords per bar as MIDI notes (root in octave 3).
struct Chord {
    int root;
    bool minor;
    bool seventh = false;
};

// D minor: A | B | A' (the last bar's A7 leads back to the first bar's D minor).
const std::array<Chord, BARS> CHORDS = {{
    {50, true}, {46, false}, {53, false}, {48, false}, {50, true}, {55, true}, {57, false}, {57, false, true},
    {46, false}, {53, false}, {55, true}, {50, true}, {46, false}, {48, false}, {57, false}, {57, false, true},
    {50, true}, {46, false}, {53, false}, {48, false}, {55, true}, {46, false}, {57, false}, {57, false, true},
}};

struct Note {
    double pitch;  // MIDI
    double beats;
};

// Melody, bar by bar (each bar four beats). MIDI: D4 62, E4 64, F4 65, G4 67, A4 69, Bb4 70, C5 72, C#5 73,
// D5 74, E5 76, F5 77, G5 79.
const std::vector<std::vector<Note>> MELODY = {
    {{69, 1.5}, {67, 0.5}, {65, 1}, {64, 1}},
    {{62, 2}, {65, 1}, {70, 1}},
    {{69, 1.5}, {72, 0.5}, {69, 1}, {65, 1}},
    {{67, 3}, {64, 1}},
    {{65, 1}, {64, 0.5}, {62, 0.5}, {69, 2}},
    {{70, 1.5}, {69, 0.5}, {67, 1}, {74, 1}},
    {{73, 2}, {76, 1}, {73, 1}},
    {{69, 4}},
    {{74, 1.5}, {72, 0.5}, {70, 1}, {74, 1}},
    {{72, 2}, {69, 1}, {72, 1}},
    {{70, 1.5}, {69, 0.5}, {67, 1}, {70, 1}},
    {{69, 3}, {65, 1}},
    {{77, 1.5}, {76, 0.5}, {74, 1}, {77, 1}},
    {{76, 1.5}, {74, 0.5}, {72, 1}, {67, 1}},
    {{69, 1}, {73, 1}, {76, 1}, {79, 1}},
    {{77, 1}, {76, 1}, {73, 2}},
    {{69, 1.5}, {67, 0.5}, {65, 1}, {64, 1}},
    {{62, 2}, {65, 1}, {70, 1}},
    {{69, 1.5}, {72, 0.5}, {77, 1}, {72, 1}},
    {{74, 2}, {72, 1}, {67, 1}},
    {{70, 1.5}, {69, 0.5}, {67, 1}, {70, 1}},
    {{74, 1.5}, {72, 0.5}, {70, 1}, {69, 1}},
    {{64, 1}, {69, 1}, {73, 1}, {76, 1}},
    {{74, 2}, {73, 2}},
};

std::vector<int> chord_notes(const Chord& c) {
    std::vector<int> n = {c.root, c.root + (c.minor ? 3 : 4), c.root + 7};
    if (c.seventh) {
        n.push_back(c.root + 10);
    }
    return n;
}

class Mix {
public:
    explicit Mix(double seconds) : left_(static_cast<std::size_t>(seconds * MUSIC_RATE), 0.0f), right_(left_) {}

    void add(std::size_t i, double v, double pan) {
        if (i < left_.size()) {
            // Constant-power pan: -1 left, +1 right.
            const double a = (pan + 1.0) * M_PI / 4.0;
            left_[i] += static_cast<float>(v * std::cos(a));
            right_[i] += static_cast<float>(v * std::sin(a));
        }
    }
    std::vector<float>& left() { return left_; }
    std::vector<float>& right() { return right_; }

private:
    std::vector<float> left_, right_;
};

std::size_t at(double seconds) { return static_cast<std::size_t>(seconds * MUSIC_RATE); }

// Warm pad: three detuned saws per note through a gentle low-pass, swelling over each bar.
void pad(Mix& mix) {
    for (int bar = 0; bar < BARS; ++bar) {
        const double start = bar * BEATS_PER_BAR * BEAT;
        const double dur = BEATS_PER_BAR * BEAT + 0.35;
        const auto notes = chord_notes(CHORDS[bar]);
        for (std::size_t k = 0; k < notes.size(); ++k) {
            const double base = midi_hz(notes[k] + 12);
            const double pan = -0.5 + static_cast<double>(k) / std::max<std::size_t>(1, notes.size() - 1);
            double lp = 0;
            std::array<double, 3> phase{0.1 * k, 0.37, 0.71};
            const std::array<double, 3> detune{0.997, 1.0, 1.004};
            for (std::size_t i = 0; i < at(dur); ++i) {
                const double t = static_cast<double>(i) / MUSIC_RATE;
                double v = 0;
                for (int d = 0; d < 3; ++d) {
                    phase[d] += base * detune[d] / MUSIC_RATE;
                    phase[d] -= std::floor(phase[d]);
                    v += 2.0 * phase[d] - 1.0;
                }
                lp += (v / 3.0 - lp) * 0.045;  // one-pole low-pass
                const double env = std::min(1.0, t / 0.6) * std::min(1.0, (dur - t) / 0.5);
                mix.add(at(start) + i, lp * env * 0.055, pan * 0.6);
            }
        }
    }
}

// Harp: Karplus-Strong plucks arpeggiating each chord in eighth notes.
void harp(Mix& mix) {
    Random rnd(1234);
    const int pattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int bar = 0; bar < BARS; ++bar) {
        const auto notes = chord_notes(CHORDS[bar]);
        std::vector<int> ladder;
        for (int octave = 0; octave < 2; ++octave) {
            for (int n : {notes[0], notes[1], notes[2]}) {
                ladder.push_back(n + 12 + octave * 12);
            }
        }
        for (int step = 0; step < 8; ++step) {
            const int note = ladder[static_cast<std::size_t>(pattern[step]) % ladder.size()];
            const double start = (bar * BEATS_PER_BAR + step * 0.5) * BEAT;
            const int period = static_cast<int>(MUSIC_RATE / midi_hz(note));
            std::vector<double> line(static_cast<std::size_t>(period));
            for (double& s : line) {
                s = rnd.uniform() * 2.0 - 1.0;
            }
            const std::size_t len = at(1.6);
            const double pan = step % 2 == 0 ? -0.35 : 0.35;
            const double accent = step == 0 ? 1.0 : (step == 4 ? 0.85 : 0.7);
            double prev = 0;
            for (std::size_t i = 0; i < len; ++i) {
                const std::size_t p = i % line.size();
                const double out = line[p];
                line[p] = 0.5 * (out + prev) * 0.996;
                prev = out;
                mix.add(at(start) + i, out * 0.11 * accent, pan);
            }
        }
    }
}

// Melody: a soft flute-like voice (sine with a little second and third harmonic, breath and vibrato).
void melody(Mix& mix) {
    Random rnd(77);
    double beat = 0;
    for (int bar = 0; bar < BARS; ++bar) {
        for (const Note& n : MELODY[static_cast<std::size_t>(bar)]) {
            const double start = beat * BEAT;
            const double dur = n.beats * BEAT;
            const double hz = midi_hz(n.pitch);
            double phase = 0;
            const std::size_t len = at(dur + 0.25);
            for (std::size_t i = 0; i < len; ++i) {
                const double t = static_cast<double>(i) / MUSIC_RATE;
                const double vib = 1.0 + 0.004 * std::sin(2 * M_PI * 5.2 * t) * std::min(1.0, t / 0.4);
                phase += hz * vib / MUSIC_RATE;
                const double w = 2 * M_PI * phase;
                double v = std::sin(w) + 0.22 * std::sin(2 * w) + 0.08 * std::sin(3 * w);
                v += (rnd.uniform() - 0.5) * 0.05;  // breath
                const double attack = std::min(1.0, t / 0.06);
                const double release = t < dur ? 1.0 : std::max(0.0, 1.0 - (t - dur) / 0.25);
                const double body = 0.85 + 0.15 * std::exp(-t * 3.0);
                mix.add(at(start) + i, v * attack * release * body * 0.13, 0.05);
            }
            beat += n.beats;
        }
    }
}

// Bass: a round sine with a touch of octave, on beats one and three.
void bass(Mix& mix) {
    for (int bar = 0; bar < BARS; ++bar) {
        const double hz = midi_hz(CHORDS[bar].root - 12);
        for (int b : {0, 2}) {
            const double start = (bar * BEATS_PER_BAR + b) * BEAT;
            const double dur = 2 * BEAT;
            double phase = 0;
            for (std::size_t i = 0; i < at(dur); ++i) {
                const double t = static_cast<double>(i) / MUSIC_RATE;
                phase += hz / MUSIC_RATE;
                const double w = 2 * M_PI * phase;
                const double env = std::min(1.0, t / 0.01) * std::exp(-t * 1.2) * std::min(1.0, (dur - t) / 0.05);
                mix.add(at(start) + i, (std::sin(w) + 0.25 * std::sin(2 * w)) * env * 0.2, 0.0);
            }
        }
    }
}

// Percussion: a frame drum with a pitch drop and a shaker of filtered noise.
void percussion(Mix& mix) {
    Random rnd(5150);
    for (int bar = 0; bar < BARS; ++bar) {
        const bool intro = bar < 2;
        const bool lively = bar >= 8 && bar < 16;
        // Drum on 1, the "and" of 2 and 3; a roll into each phrase's last bar.
        std::vector<double> hits = {0.0, 1.5, 2.0};
        if (bar % 8 == 7) {
            hits = {0.0, 1.5, 2.0, 3.0, 3.5, 3.75};
        }
        if (intro) {
            hits = {0.0};
        }
        for (double h : hits) {
            const double start = (bar * BEATS_PER_BAR + h) * BEAT;
            const double strength = h == 0.0 ? 1.0 : 0.7;
            double phase = 0;
            for (std::size_t i = 0; i < at(0.5); ++i) {
                const double t = static_cast<double>(i) / MUSIC_RATE;
                const double hz = 62 + 90 * std::exp(-t * 28);
                phase += hz / MUSIC_RATE;
                const double tone = std::sin(2 * M_PI * phase) * std::exp(-t * 9);
                const double slap = (rnd.uniform() - 0.5) * std::exp(-t * 60) * 0.6;
                mix.add(at(start) + i, (tone + slap) * 0.32 * strength * (lively ? 1.1 : 1.0), -0.1);
            }
        }
        if (intro) {
            continue;
        }
        // Shaker on eighths, accented off-beats.
        for (int e = 0; e < 8; ++e) {
            const double start = (bar * BEATS_PER_BAR + e * 0.5) * BEAT;
            const double accent = e % 2 == 1 ? 1.0 : 0.55;
            double hp_prev = 0;
            double hp = 0;
            for (std::size_t i = 0; i < at(0.09); ++i) {
                const double t = static_cast<double>(i) / MUSIC_RATE;
                const double n = rnd.uniform() * 2 - 1;
                hp = 0.85 * (hp + n - hp_prev);  // high-pass
                hp_prev = n;
                const double env = std::min(1.0, t / 0.004) * std::exp(-t * 45);
                mix.add(at(start) + i, hp * env * 0.05 * accent * (lively ? 1.3 : 1.0), 0.45);
            }
        }
    }
}

// Schroeder reverb: four combs into two all-passes per channel, slightly different lengths left and right.
std::vector<float> reverb(const std::vector<float>& in, int offset) {
    const std::array<int, 4> comb_len = {1557 + offset, 1617 + offset, 1491 + offset, 1422 + offset};
    const std::array<int, 2> ap_len = {225 + offset / 4, 556 + offset / 4};
    std::array<std::vector<float>, 4> combs;
    std::array<std::size_t, 4> ci{};
    std::array<float, 4> damp{};
    for (std::size_t k = 0; k < 4; ++k) {
        combs[k].assign(static_cast<std::size_t>(comb_len[k]), 0.0f);
    }
    std::array<std::vector<float>, 2> aps;
    std::array<std::size_t, 2> ai{};
    for (std::size_t k = 0; k < 2; ++k) {
        aps[k].assign(static_cast<std::size_t>(ap_len[k]), 0.0f);
    }
    std::vector<float> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        float sum = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const float y = combs[k][ci[k]];
            damp[k] = y * 0.6f + damp[k] * 0.4f;
            combs[k][ci[k]] = in[i] * 0.5f + damp[k] * 0.84f;
            ci[k] = (ci[k] + 1) % combs[k].size();
            sum += y;
        }
        for (std::size_t k = 0; k < 2; ++k) {
            const float b = aps[k][ai[k]];
            const float y = -sum + b;
            aps[k][ai[k]] = sum + b * 0.5f;
            ai[k] = (ai[k] + 1) % aps[k].size();
            sum = y;
        }
        out[i] = sum;
    }
    return out;
}

}  // namespace

std::vector<float> compose_menu_theme() {
    Mix mix(LENGTH + TAIL);
    pad(mix);
    harp(mix);
    melody(mix);
    bass(mix);
    percussion(mix);
    const std::vector<float> wet_l = reverb(mix.left(), 0);
    const std::vector<float> wet_r = reverb(mix.right(), 23);
    const std::size_t n = at(LENGTH);
    std::vector<float> out(n * 2);
    double peak = 0;
    for (std::size_t i = 0; i < mix.left().size(); ++i) {
        // Anything past the end (reverb and release tails) is folded onto the beginning, so the loop is seamless.
        const std::size_t j = i % n;
        out[2 * j] += mix.left()[i] + wet_l[i] * 0.28f;
        out[2 * j + 1] += mix.right()[i] + wet_r[i] * 0.28f;
    }
    for (float v : out) {
        peak = std::max(peak, static_cast<double>(std::abs(v)));
    }
    const double gain = peak > 0 ? 0.89 / peak : 1.0;
    for (float& v : out) {
        const double x = v * gain;
        v = static_cast<float>(std::tanh(x * 1.1) / std::tanh(1.1));  // gentle saturation keeps peaks round
    }
    return out;
}

}  // namespace vd::gen
