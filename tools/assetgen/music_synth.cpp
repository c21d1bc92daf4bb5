/*
 * Synthesises looping stereo music at MUSIC_RATE. Each piece is a Theme giving its tempo, a chord
 * per bar, a melody per bar and the level of each voice. render adds pad, harp, melody, bass and
 * percussion into one Mix that is four seconds longer than the piece, then reverberates each
 * channel. It folds everything past the loop's end back onto its start, evens out the two channels
 * and normalises with a soft clip. melody reads melody[bar] for every chord bar, so a theme needs
 * at least as many melody bars as chords.
 */
#include "music_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "noise.h"

namespace vd::gen {

namespace {

constexpr int BEATS_PER_BAR = 4;

// Equal temperament with MIDI 69 at 440 Hz; each semitone multiplies by 2^(1/12), so 81 gives 880
// Hz and 57 gives 220 Hz.
double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Chords per bar as MIDI notes (root in octave 3).
struct Chord {
    int root;
    bool minor;
    bool seventh = false;
};

// D minor: A | B | A' (the last bar's A7 leads back to the first bar's D minor).
const std::vector<Chord> MENU_CHORDS = {
    {50, true}, {46, false}, {53, false}, {48, false}, {50, true}, {55, true}, {57, false}, {57, false, true},
    {46, false}, {53, false}, {55, true}, {50, true}, {46, false}, {48, false}, {57, false}, {57, false, true},
    {50, true}, {46, false}, {53, false}, {48, false}, {55, true}, {46, false}, {57, false}, {57, false, true},
};

// Notes follow one another without gaps, so each bar's beats must add up to four or the tune
// drifts against the chords.
struct Note {
    double pitch;  // MIDI
    double beats;
};

// Melody, bar by bar (each bar four beats). MIDI: D4 62, E4 64, F4 65, G4 67, A4 69, Bb4 70, C5 72, C#5 73,
// D5 74, E5 76, F5 77, G5 79.
const std::vector<std::vector<Note>> MENU_MELODY = {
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

// For example {50, minor} gives 50, 53, 57, and {57, major, seventh} gives 57, 61, 64, 67.
std::vector<int> chord_notes(const Chord& c) {
    std::vector<int> n = {c.root, c.root + (c.minor ? 3 : 4), c.root + 7};
    if (c.seventh) {
        n.push_back(c.root + 10);
    }
    return n;
}

// What makes one piece differ from another: its harmony and tune, its tempo, and how hard each
// instrument plays.
struct Theme {
    // TOWN, FIELDS and HOLLOW set these fields by position, so reordering or inserting a field
    // silently shifts their values; MENU sets only the first three.
    double bpm;
    std::vector<Chord> chords;             // one per bar
    std::vector<std::vector<Note>> melody;  // one list per bar, four beats each
    double pad_gain = 0.055;
    double pad_brightness = 0.045;  // the pad's low-pass coefficient
    double harp_gain = 0.11;
    // Semitones added to the chord notes for the harp's range; HOLLOW uses 0 to play at chord
    // pitch.
    int harp_octave = 12;
    double melody_gain = 0.13;
    double melody_edge = 1.0;  // scales the melody's upper harmonics
    double bass_gain = 0.2;
    bool bass_pulse = false;  // eighth-note pulse instead of two long notes per bar
    double drum_gain = 0.32;
    // Drum hit positions in beats within a bar; drum_fill replaces them in every eighth bar.
    std::vector<double> drum_beats = {0.0, 1.5, 2.0};
    std::vector<double> drum_fill = {0.0, 1.5, 2.0, 3.0, 3.5, 3.75};
    double shaker_gain = 0.05;
    // Intro bars get only a downbeat drum and no shaker.
    int intro_bars = 2;
    // Half-open range [lively_from, lively_to): the drum is raised ×1.1 and the shaker ×1.3.
    int lively_from = 8, lively_to = 16;  // bars where the rhythm section plays up
    double reverb_wet = 0.28;
    // Added to each voice's fixed base seed, so themes get different random plucks, breath and
    // noise.
    std::uint32_t seed = 0;

    int bars() const { return static_cast<int>(chords.size()); }
    double beat() const { return 60.0 / bpm; }
    // Seconds in one loop; FIELDS: 16 bars × 4 beats × 60/96 s = 40 s.
    double length() const { return bars() * BEATS_PER_BAR * beat(); }
};

// Room for release and reverb tails before render folds them onto the start; sound beyond length +
// TAIL is dropped by Mix::add.
constexpr double TAIL = 4.0;  // reverb tail folded back onto the start

// Voices sum into these buffers additively, in any order.
class Mix {
public:
    // right_ is copied from left_, which works because left_ is declared and so built first.
    explicit Mix(double seconds) : left_(static_cast<std::size_t>(seconds * MUSIC_RATE), 0.0f), right_(left_) {}

    void add(std::size_t i, double v, double pan) {
        // Indices past the end are ignored. Pan -1 gives angle 0 (left only), 0 gives π/4 (about
        // 0.707 per side) and +1 gives π/2; cos² + sin² = 1 keeps the power constant.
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

// Truncates to a whole sample index.
std::size_t at(double seconds) { return static_cast<std::size_t>(seconds * MUSIC_RATE); }

// Warm pad: three detuned saws per note through a gentle low-pass, swelling over each bar.
void pad(Mix& mix, const Theme& th) {
    for (int bar = 0; bar < th.bars(); ++bar) {
        const double start = bar * BEATS_PER_BAR * th.beat();
        // Each chord rings 0.35 s into the next bar so that neighbouring chords cross-fade.
        const double dur = BEATS_PER_BAR * th.beat() + 0.35;
        const auto notes = chord_notes(th.chords[static_cast<std::size_t>(bar)]);
        for (std::size_t k = 0; k < notes.size(); ++k) {
            const double base = midi_hz(notes[k] + 12);
            // Spreads the notes from -0.5 in steps of 1/(count − 1): a triad gets -0.5, 0, 0.5, a
            // seventh -0.5, -0.17, 0.17, 0.5; the max guards a single note, and add narrows this
            // by 0.6.
            const double pan = -0.5 + static_cast<double>(k) / std::max<std::size_t>(1, notes.size() - 1);
            double lp = 0;
            // Staggered start phases keep the three saws from starting in step.
            std::array<double, 3> phase{0.1 * k, 0.37, 0.71};
            const std::array<double, 3> detune{0.997, 1.0, 1.004};
            for (std::size_t i = 0; i < at(dur); ++i) {
                const double t = static_cast<double>(i) / MUSIC_RATE;
                double v = 0;
                for (int d = 0; d < 3; ++d) {
                    phase[d] += base * detune[d] / MUSIC_RATE;
                    // Wrapping into [0, 1) makes 2·phase − 1 a rising saw from -1 to 1.
                    phase[d] -= std::floor(phase[d]);
                    v += 2.0 * phase[d] - 1.0;
                }
                // Each sample moves lp pad_brightness of the way toward the input, so a smaller
                // value gives a darker pad.
                lp += (v / 3.0 - lp) * th.pad_brightness;  // one-pole low-pass
                // 0.6 s fade-in, and a 0.5 s fade-out ending at dur.
                const double env = std::min(1.0, t / 0.6) * std::min(1.0, (dur - t) / 0.5);
                mix.add(at(start) + i, lp * env * th.pad_gain, pan * 0.6);
            }
        }
    }
}

// Harp: Karplus-Strong plucks arpeggiating each chord in eighth notes.
void harp(Mix& mix, const Theme& th) {
    Random rnd(1234 + th.seed);
    // Indexes a six-note ladder (the triad and the triad an octave up): up to index 4 and back
    // down. Only the first three chord notes enter the ladder, so a seventh is not arpeggiated.
    const int pattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int bar = 0; bar < th.bars(); ++bar) {
        const auto notes = chord_notes(th.chords[static_cast<std::size_t>(bar)]);
        std::vector<int> ladder;
        for (int octave = 0; octave < 2; ++octave) {
            for (int n : {notes[0], notes[1], notes[2]}) {
                ladder.push_back(n + th.harp_octave + octave * 12);
            }
        }
        for (int step = 0; step < 8; ++step) {
            const int note = ladder[static_cast<std::size_t>(pattern[step]) % ladder.size()];
            const double start = (bar * BEATS_PER_BAR + step * 0.5) * th.beat();
            // The delay line's length sets the pitch; truncation to whole samples shortens it
            // slightly.
            const int period = static_cast<int>(MUSIC_RATE / midi_hz(note));
            std::vector<double> line(static_cast<std::size_t>(period));
            // A burst of white noise is the pluck's excitation.
            for (double& s : line) {
                s = rnd.uniform() * 2.0 - 1.0;
            }
            // Every pluck rings 1.6 s whatever the tempo, overlapping the plucks after it.
            const std::size_t len = at(1.6);
            const double pan = step % 2 == 0 ? -0.35 : 0.35;
            const double accent = step == 0 ? 1.0 : (step == 4 ? 0.85 : 0.7);
            double prev = 0;
            for (std::size_t i = 0; i < len; ++i) {
                const std::size_t p = i % line.size();
                const double out = line[p];
                // Averaging each sample with the one before it and scaling by 0.996 dulls the
                // highs first and makes the string decay.
                line[p] = 0.5 * (out + prev) * 0.996;
                prev = out;
                mix.add(at(start) + i, out * th.harp_gain * accent, pan);
            }
        }
    }
}

// Melody: a soft flute-like voice (sine with a little second and third harmonic, breath and vibrato).
void melody(Mix& mix, const Theme& th) {
    Random rnd(77 + th.seed);
    // Running position across the whole piece, in beats.
    double beat = 0;
    for (int bar = 0; bar < th.bars(); ++bar) {
        for (const Note& n : th.melody[static_cast<std::size_t>(bar)]) {
            const double start = beat * th.beat();
            const double dur = n.beats * th.beat();
            const double hz = midi_hz(n.pitch);
            double phase = 0;
            // The voice keeps sounding 0.25 s past the written length for its release.
            const std::size_t len = at(dur + 0.25);
            for (std::size_t i = 0; i < len; ++i) {
                const double t = static_cast<double>(i) / MUSIC_RATE;
                // 5.2 Hz vibrato of ±0.4 % pitch that fades in over the first 0.4 s.
                const double vib = 1.0 + 0.004 * std::sin(2 * M_PI * 5.2 * t) * std::min(1.0, t / 0.4);
                // Accumulating phase lets the frequency change without jumps in the wave.
                phase += hz * vib / MUSIC_RATE;
                const double w = 2 * M_PI * phase;
                // melody_edge sets the brightness: HOLLOW's 1.8 is reedier, TOWN's 0.7 rounder.
                double v = std::sin(w) + th.melody_edge * (0.22 * std::sin(2 * w) + 0.08 * std::sin(3 * w));
                v += (rnd.uniform() - 0.5) * 0.05;  // breath
                const double attack = std::min(1.0, t / 0.06);
                const double release = t < dur ? 1.0 : std::max(0.0, 1.0 - (t - dur) / 0.25);
                // Starts at full level and settles to 0.85.
                const double body = 0.85 + 0.15 * std::exp(-t * 3.0);
                mix.add(at(start) + i, v * attack * release * body * th.melody_gain, 0.05);
            }
            beat += n.beats;
        }
    }
}

// Bass: a round sine with a touch of octave, on beats one and three (or pulsing in eighths).
void bass(Mix& mix, const Theme& th) {
    for (int bar = 0; bar < th.bars(); ++bar) {
        // An octave below the chord root; root 50 gives MIDI 38, about 73.4 Hz.
        const double hz = midi_hz(th.chords[static_cast<std::size_t>(bar)].root - 12);
        const std::vector<double> beats =
            th.bass_pulse ? std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5} : std::vector<double>{0, 2};
        // Each note fills its slot: half a beat when pulsing, two beats otherwise.
        const double dur = (th.bass_pulse ? 0.5 : 2.0) * th.beat();
        for (double b : beats) {
            const double start = (bar * BEATS_PER_BAR + b) * th.beat();
            double phase = 0;
            for (std::size_t i = 0; i < at(dur); ++i) {
                const double t = static_cast<double>(i) / MUSIC_RATE;
                phase += hz / MUSIC_RATE;
                const double w = 2 * M_PI * phase;
                // 10 ms attack, a slow decay and a 50 ms fade before dur, so the cut at the end
                // does not click.
                const double env = std::min(1.0, t / 0.01) * std::exp(-t * 1.2) * std::min(1.0, (dur - t) / 0.05);
                mix.add(at(start) + i, (std::sin(w) + 0.25 * std::sin(2 * w)) * env * th.bass_gain, 0.0);
            }
        }
    }
}

// Percussion: a frame drum with a pitch drop and a shaker of filtered noise.
void percussion(Mix& mix, const Theme& th) {
    Random rnd(5150 + th.seed);
    for (int bar = 0; bar < th.bars(); ++bar) {
        const bool intro = bar < th.intro_bars;
        const bool lively = bar >= th.lively_from && bar < th.lively_to;
        // The drum's pattern, with a fill into each phrase's last bar.
        std::vector<double> hits = bar % 8 == 7 ? th.drum_fill : th.drum_beats;
        // In intro bars only the downbeat sounds, even in a fill bar.
        if (intro) {
            hits = {0.0};
        }
        for (double h : hits) {
            const double start = (bar * BEATS_PER_BAR + h) * th.beat();
            // The downbeat is full strength, every other hit 0.7.
            const double strength = h == 0.0 ? 1.0 : 0.7;
            double phase = 0;
            for (std::size_t i = 0; i < at(0.5); ++i) {
                const double t = static_cast<double>(i) / MUSIC_RATE;
                // The pitch drops from 152 Hz toward 62 Hz, mostly within the first tenth of a
                // second.
                const double hz = 62 + 90 * std::exp(-t * 28);
                phase += hz / MUSIC_RATE;
                const double tone = std::sin(2 * M_PI * phase) * std::exp(-t * 9);
                // A short burst of noise gives the attack its slap.
                const double slap = (rnd.uniform() - 0.5) * std::exp(-t * 60) * 0.6;
                mix.add(at(start) + i, (tone + slap) * th.drum_gain * strength * (lively ? 1.1 : 1.0), -0.1);
            }
        }
        if (intro) {
            continue;
        }
        // Shaker on eighths, accented off-beats.
        for (int e = 0; e < 8; ++e) {
            const double start = (bar * BEATS_PER_BAR + e * 0.5) * th.beat();
            // Odd eighths are the off-beats and take the full accent.
            const double accent = e % 2 == 1 ? 1.0 : 0.55;
            double hp_prev = 0;
            double hp = 0;
            for (std::size_t i = 0; i < at(0.09); ++i) {
                const double t = static_cast<double>(i) / MUSIC_RATE;
                const double n = rnd.uniform() * 2 - 1;
                // One-pole high-pass on the noise, which thins it into a shaker hiss.
                hp = 0.85 * (hp + n - hp_prev);  // high-pass
                hp_prev = n;
                const double env = std::min(1.0, t / 0.004) * std::exp(-t * 45);
                mix.add(at(start) + i, hp * env * th.shaker_gain * accent * (lively ? 1.3 : 1.0), 0.45);
            }
        }
    }
}

// Schroeder reverb: four combs into two all-passes per channel, slightly different lengths left and right.
std::vector<float> reverb(const std::vector<float>& in, int offset) {
    // offset lengthens each comb by offset samples and each all-pass by offset/4; render uses 0
    // and 23 so that the left and right tails differ.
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
            // Low-passes each comb's output (60 % new, 40 % old) before feedback, so the highs die
            // faster in the tail.
            damp[k] = y * 0.6f + damp[k] * 0.4f;
            // The input enters at half level and feeds back at 0.84; writing at the slot just read
            // gives a delay of the full comb length.
            combs[k][ci[k]] = in[i] * 0.5f + damp[k] * 0.84f;
            ci[k] = (ci[k] + 1) % combs[k].size();
            sum += y;
        }
        for (std::size_t k = 0; k < 2; ++k) {
            const float b = aps[k][ai[k]];
            // All-pass with gain 0.5: the output is the delayed value minus the input, and the
            // stored value is the input plus half the delayed one.
            const float y = -sum + b;
            aps[k][ai[k]] = sum + b * 0.5f;
            ai[k] = (ai[k] + 1) % aps[k].size();
            sum = y;
        }
        // Only the wet signal is returned; render mixes in the dry one.
        out[i] = sum;
    }
    return out;
}


// The town: F major, unhurried, harp and flute in front, a soft drum on one and three.
const Theme TOWN = {
    78,
    {{53, false}, {48, false}, {50, true}, {46, false}, {53, false}, {48, false}, {46, false}, {48, false},
     {50, true}, {46, false}, {53, false}, {48, false}, {46, false}, {48, false}, {53, false}, {48, false, true}},
    {
        {{72, 2}, {69, 1}, {65, 1}},
        {{67, 1.5}, {69, 0.5}, {67, 1}, {64, 1}},
        {{65, 2}, {69, 1}, {74, 1}},
        {{72, 3}, {70, 1}},
        {{69, 1.5}, {70, 0.5}, {72, 1}, {77, 1}},
        {{76, 2}, {72, 2}},
        {{74, 1}, {72, 1}, {70, 1}, {69, 1}},
        {{67, 4}},
        {{69, 1.5}, {67, 0.5}, {65, 1}, {69, 1}},
        {{70, 2}, {74, 2}},
        {{72, 1.5}, {70, 0.5}, {69, 1}, {65, 1}},
        {{67, 3}, {72, 1}},
        {{74, 1.5}, {72, 0.5}, {70, 1}, {74, 1}},
        {{72, 1}, {76, 1}, {79, 1}, {76, 1}},
        {{77, 2}, {72, 1}, {69, 1}},
        {{67, 2}, {64, 1}, {67, 1}},
    },
    0.05, 0.04, 0.12, 12, 0.12, 0.7, 0.16, false, 0.18, {0.0, 2.0}, {0.0, 2.0, 3.0, 3.5}, 0.025, 1, 8, 12, 0.32, 101,
};

// The fields: A dorian, walking pace, an open and adventurous tune.
const Theme FIELDS = {
    96,
    {{45, true}, {55, false}, {50, false}, {45, true}, {53, false}, {55, false}, {45, true}, {52, false},
     {45, true}, {55, false}, {50, false}, {53, false}, {48, false}, {55, false}, {52, false}, {52, false, true}},
    {
        {{69, 1}, {72, 1}, {76, 1.5}, {74, 0.5}},
        {{74, 2}, {71, 1}, {67, 1}},
        {{69, 1.5}, {71, 0.5}, {74, 1}, {78, 1}},
        {{76, 3}, {72, 1}},
        {{72, 1.5}, {74, 0.5}, {72, 1}, {69, 1}},
        {{71, 2}, {74, 1}, {79, 1}},
        {{76, 1.5}, {74, 0.5}, {72, 1}, {71, 1}},
        {{68, 4}},
        {{69, 1}, {76, 1}, {74, 1}, {72, 1}},
        {{71, 1.5}, {72, 0.5}, {74, 2}},
        {{78, 1.5}, {76, 0.5}, {74, 1}, {69, 1}},
        {{72, 2}, {77, 2}},
        {{76, 1.5}, {74, 0.5}, {72, 1}, {67, 1}},
        {{71, 2}, {74, 2}},
        {{71, 1}, {68, 1}, {64, 1}, {68, 1}},
        {{71, 2}, {74, 2}},
    },
    0.05, 0.05, 0.1, 12, 0.13, 1.0, 0.19, false, 0.3, {0.0, 1.5, 2.0}, {0.0, 1.5, 2.0, 3.0, 3.5, 3.75}, 0.05, 2, 8, 16,
    0.26, 202,
};

// The ogre's hollow: E minor with a Phrygian F, fast, a pulsing bass and a drum on every beat.
const Theme HOLLOW = {
    116,
    {{52, true}, {52, true}, {53, false}, {52, true}, {52, true}, {48, false}, {50, false}, {47, false},
     {45, true}, {52, true}, {53, false}, {47, false, true}, {52, true}, {52, true}, {53, false}, {52, true},
     {48, false}, {50, false}, {47, false}, {52, true}, {45, true}, {53, false}, {47, false}, {47, false, true}},
    {
        {{64, 1}, {67, 1}, {71, 2}},
        {{72, 1}, {71, 1}, {67, 1}, {64, 1}},
        {{65, 2}, {69, 1}, {72, 1}},
        {{71, 4}},
        {{76, 1.5}, {74, 0.5}, {71, 1}, {67, 1}},
        {{72, 2}, {67, 1}, {72, 1}},
        {{74, 1.5}, {72, 0.5}, {69, 2}},
        {{71, 2}, {75, 2}},
        {{76, 1}, {72, 1}, {69, 1}, {72, 1}},
        {{71, 2}, {67, 2}},
        {{69, 1}, {72, 1}, {77, 2}},
        {{75, 3}, {71, 1}},
        {{64, 1}, {67, 1}, {71, 1}, {76, 1}},
        {{74, 1.5}, {72, 0.5}, {71, 2}},
        {{72, 1}, {69, 1}, {65, 2}},
        {{64, 4}},
        {{67, 1}, {72, 1}, {76, 2}},
        {{78, 2}, {74, 2}},
        {{75, 1.5}, {71, 0.5}, {75, 1}, {78, 1}},
        {{76, 4}},
        {{72, 1.5}, {71, 0.5}, {69, 1}, {72, 1}},
        {{77, 1.5}, {76, 0.5}, {72, 2}},
        {{71, 2}, {75, 2}},
        {{71, 1}, {69, 1}, {66, 1}, {63, 1}},
    },
    0.06, 0.03, 0.07, 0, 0.11, 1.8, 0.17, true, 0.36, {0.0, 1.0, 2.0, 3.0, 3.5}, {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.25, 3.5, 3.75},
    0.06, 1, 12, 24, 0.22, 303,
};

// Every field after the melody takes the Theme defaults, including seed 0.
const Theme MENU = {90, MENU_CHORDS, MENU_MELODY};

std::vector<float> render(const Theme& th) {
    // The reverb below runs over this whole buffer, tail included.
    Mix mix(th.length() + TAIL);
    pad(mix, th);
    harp(mix, th);
    melody(mix, th);
    bass(mix, th);
    percussion(mix, th);
    const std::vector<float> wet_l = reverb(mix.left(), 0);
    const std::vector<float> wet_r = reverb(mix.right(), 23);
    // n samples per channel in one loop; out interleaves left and right.
    const std::size_t n = at(th.length());
    std::vector<float> out(n * 2);
    double peak = 0;
    const auto wet = static_cast<float>(th.reverb_wet);
    for (std::size_t i = 0; i < mix.left().size(); ++i) {
        // Anything past the end (reverb and release tails) is folded onto the beginning, so the loop is seamless.
        const std::size_t j = i % n;
        out[2 * j] += mix.left()[i] + wet_l[i] * wet;
        out[2 * j + 1] += mix.right()[i] + wet_r[i] * wet;
    }
    // The two sides' reverbs resonate differently in the bass: bring both to the same loudness, so the piece
    // sits in the middle.
    std::array<double, 2> energy{};
    // Even indices are left and odd ones right.
    for (std::size_t i = 0; i < out.size(); ++i) {
        energy[i % 2] += static_cast<double>(out[i]) * out[i];
    }
    const double middle = std::sqrt(energy[0] * energy[1]);
    // The geometric mean of the two energies is the target, and middle > 0 skips a silent side.
    // Energies 4 and 1 give middle 2: left ×0.707 and right ×1.414, and both end at 2.
    for (std::size_t i = 0; i < out.size() && middle > 0; ++i) {
        out[i] = static_cast<float>(out[i] * std::sqrt(middle / energy[i % 2]));
    }
    for (float v : out) {
        peak = std::max(peak, static_cast<double>(std::abs(v)));
    }
    // Normalises the peak to 0.89 before the curve.
    const double gain = peak > 0 ? 0.89 / peak : 1.0;
    for (float& v : out) {
        const double x = v * gain;
        // Dividing by tanh(1.1) maps 1 to 1; a 0.89 peak comes out near 0.94, and nothing exceeds
        // 1.
        v = static_cast<float>(std::tanh(x * 1.1) / std::tanh(1.1));  // gentle saturation keeps peaks round
    }
    return out;
}

}  // namespace

// Interleaved stereo of one seamless loop.
std::vector<float> compose_menu_theme() { return render(MENU); }

// The three map pieces are all rendered here, each paired with its map id (the ids the map plans
// use for Sydney Vale, the town and the ruins) and a title.
std::vector<MapTrack> compose_map_themes() {
    return {
        {100001, "Wayfarer's Meadow", render(FIELDS)},
        {100002, "Hearth of Valdrenn", render(TOWN)},
        {100003, "The Ogre's Hollow", render(HOLLOW)},
    };
}

}  // namespace vd::gen
