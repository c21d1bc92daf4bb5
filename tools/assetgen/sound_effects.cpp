#include "sound_effects.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "asset_writer.h"
#include "noise.h"
#include "wav_writer.h"

namespace vd::gen {

namespace {

constexpr double TAU = 2.0 * M_PI;

double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A mono clip being built; voices are added into it.
class Clip {
public:
    explicit Clip(double seconds) : s_(static_cast<std::size_t>(seconds * EFFECT_RATE), 0.0) {}
    std::size_t size() const { return s_.size(); }
    void add(std::size_t i, double v) {
        if (i < s_.size()) s_[i] += v;
    }
    std::vector<double>& samples() { return s_; }

private:
    std::vector<double> s_;
};

std::size_t at(double seconds) { return static_cast<std::size_t>(std::max(0.0, seconds) * EFFECT_RATE); }

// A state-variable filter (Chamberlin); cutoffs stay well below a sixth of the rate, where it is stable.
class Svf {
public:
    explicit Svf(double q = 0.7) : damping_(1.0 / q) {}
    // Returns the band-pass output; low() and high() hold the other two.
    double band(double in, double cutoff) {
        const double f = 2.0 * std::sin(M_PI * std::min(cutoff, 6500.0) / EFFECT_RATE);
        low_ += f * band_;
        high_ = in - low_ - damping_ * band_;
        band_ += f * high_;
        return band_;
    }
    double low() const { return low_; }
    double high() const { return high_; }

private:
    double damping_;
    double low_ = 0, band_ = 0, high_ = 0;
};

// An exponential glide from `from` to `to` over the clip's length, at fraction u in [0, 1].
double glide(double from, double to, double u) { return from * std::pow(to / from, std::clamp(u, 0.0, 1.0)); }

// Attack then exponential decay (rate per second).
double strike(double t, double attack, double decay) {
    return std::min(1.0, t / std::max(attack, 1e-4)) * std::exp(-std::max(0.0, t - attack) * decay);
}

// A pitched voice: frequency and amplitude as functions of the time since its start.
struct Voice {
    double start = 0;
    double length = 0.2;
    std::function<double(double)> hz;
    std::function<double(double)> amp;
    // Harmonic weights (1st, 2nd, ...); a plain sine by default.
    std::vector<double> harmonics{1.0};
};

// Every voice ends with a short fade, so that one cut off while still sounding does not click.
double tail(double t, double length) { return std::clamp((length - t) / 0.004, 0.0, 1.0); }

void play(Clip& clip, const Voice& v) {
    double phase = 0;
    for (std::size_t i = 0; i < at(v.length); ++i) {
        const double t = static_cast<double>(i) / EFFECT_RATE;
        phase += v.hz(t) / EFFECT_RATE;
        double s = 0;
        for (std::size_t h = 0; h < v.harmonics.size(); ++h) s += v.harmonics[h] * std::sin(TAU * phase * (h + 1.0));
        clip.add(at(v.start) + i, s * v.amp(t) * tail(t, v.length));
    }
}

// Filtered noise: band-pass around a moving centre, shaped by an envelope.
struct NoiseBurst {
    double start = 0;
    double length = 0.2;
    std::uint32_t seed = 1;
    double q = 1.0;
    std::function<double(double)> centre;
    std::function<double(double)> amp;
};

void play(Clip& clip, const NoiseBurst& n) {
    Random rnd(n.seed);
    Svf filter(n.q);
    for (std::size_t i = 0; i < at(n.length); ++i) {
        const double t = static_cast<double>(i) / EFFECT_RATE;
        const double band = filter.band(rnd.uniform() * 2.0 - 1.0, n.centre(t));
        clip.add(at(n.start) + i, band * n.amp(t) * tail(t, n.length));
    }
}

// A bell-like strike: a few inharmonic partials, the higher ones dying faster.
void bell(Clip& clip, double start, double hz, double gain, double decay, const std::vector<double>& ratios) {
    for (std::size_t k = 0; k < ratios.size(); ++k) {
        const double partial_decay = decay * (1.0 + 0.8 * static_cast<double>(k));
        const double partial_gain = gain / (1.0 + static_cast<double>(k));
        play(clip, Voice{start, 6.0 / partial_decay, [=](double) { return hz * ratios[k]; },
                         [=](double t) { return partial_gain * strike(t, 0.002, partial_decay); }});
    }
}

const std::vector<double> GLASS = {1.0, 2.0, 3.01};
const std::vector<double> METAL = {1.0, 1.38, 2.7};

// ---- the effects ----

Clip swing() {
    Clip c(0.24);
    // A blade through the air: noise whose band rises and falls, heard at once (the key was just pressed)
    // and swelling to the middle of the stroke.
    play(c, NoiseBurst{0, 0.24, 11, 2.2, [](double t) { return 700 + 2400 * std::sin(M_PI * std::min(1.0, t / 0.22)); },
                       [](double t) {
                           const double u = std::min(1.0, t / 0.24);
                           return std::min(1.0, t / 0.004) * (0.5 + 0.5 * std::sin(M_PI * u)) * (1.0 - std::pow(u, 4.0));
                       }});
    return c;
}

Clip hit_enemy() {
    Clip c(0.22);
    // A dull blow with a short bright crack on top.
    play(c, Voice{0, 0.22, [](double t) { return glide(180, 55, t / 0.12); }, [](double t) { return strike(t, 0.002, 22); },
                  {1.0, 0.3}});
    play(c, NoiseBurst{0, 0.08, 21, 0.9, [](double) { return 2400.0; },
                       [](double t) { return 2.2 * strike(t, 0.001, 70); }});
    return c;
}

Clip player_hurt() {
    Clip c(0.32);
    // Lower and rougher than a blow dealt: a falling growl of harmonics and a thump.
    play(c, Voice{0, 0.32, [](double t) { return glide(240, 120, t / 0.3); }, [](double t) { return strike(t, 0.005, 9); },
                  {1.0, 0.6, 0.4, 0.25, 0.15}});
    play(c, NoiseBurst{0, 0.12, 31, 0.8, [](double t) { return glide(1400, 300, t / 0.12); },
                       [](double t) { return 1.6 * strike(t, 0.001, 35); }});
    return c;
}

Clip enemy_death() {
    Clip c(0.45);
    play(c, Voice{0, 0.45, [](double t) { return glide(420, 70, t / 0.42); }, [](double t) { return strike(t, 0.004, 6.5); },
                  {1.0, 0.45, 0.2}});
    play(c, NoiseBurst{0.02, 0.3, 41, 0.7, [](double t) { return glide(1800, 250, t / 0.3); },
                       [](double t) { return 0.9 * strike(t, 0.01, 12); }});
    return c;
}

Clip death_slime() {
    Clip c(0.5);
    // A wet collapse: a wobbling, sinking blob and a few bubbles.
    play(c, Voice{0, 0.5, [](double t) { return glide(320, 90, t / 0.45) * (1.0 + 0.12 * std::sin(TAU * 22 * t)); },
                  [](double t) { return strike(t, 0.01, 6); }, {1.0, 0.2}});
    for (int k = 0; k < 4; ++k) {
        const double start = 0.06 + 0.08 * k;
        play(c, Voice{start, 0.06, [k](double t) { return glide(300.0 + 90.0 * k, 700.0 + 120.0 * k, t / 0.05); },
                      [](double t) { return 0.35 * strike(t, 0.003, 60); }});
    }
    return c;
}

Clip death_goblin() {
    Clip c(0.42);
    // A squeal that drops away.
    play(c, Voice{0, 0.42, [](double t) { return glide(780, 240, t / 0.38) * (1.0 + 0.03 * std::sin(TAU * 14 * t)); },
                  [](double t) { return strike(t, 0.01, 7); }, {1.0, 0.5, 0.35, 0.2}});
    return c;
}

Clip death_skeleton() {
    Clip c(0.55);
    // Bones falling apart: hollow knocks and dry clicks, scattered.
    Random rnd(51);
    for (int k = 0; k < 7; ++k) {
        const double start = 0.02 + k * 0.06 + rnd.range(0.0, 0.03);
        const double pitch = rnd.range(700, 1300);
        const double gain = 0.6 - 0.05 * k;
        play(c, Voice{start, 0.08, [pitch](double) { return pitch; },
                      [gain](double t) { return gain * strike(t, 0.001, 55); }, {1.0, 0.0, 0.3}});
        play(c, NoiseBurst{start, 0.03, static_cast<std::uint32_t>(60 + k), 2.0, [](double) { return 3200.0; },
                           [gain](double t) { return 0.9 * gain * strike(t, 0.001, 120); }});
    }
    return c;
}

Clip death_wolf() {
    Clip c(0.6);
    // A yelp falling into a whimper.
    play(c, Voice{0, 0.6, [](double t) { return glide(980, 420, t / 0.55) * (1.0 + 0.025 * std::sin(TAU * 9 * t)); },
                  [](double t) { return strike(t, 0.015, 5.5); }, {1.0, 0.35, 0.12}});
    play(c, NoiseBurst{0, 0.2, 71, 1.2, [](double) { return 1600.0; }, [](double t) { return 0.5 * strike(t, 0.005, 20); }});
    return c;
}

Clip death_boss() {
    Clip c(1.3);
    // The warlord falls: a deep, growling roar over a heavy boom.
    Random rnd(81);
    Svf low(0.8);
    double phase = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const double t = static_cast<double>(i) / EFFECT_RATE;
        phase += glide(95, 42, t / 1.2) / EFFECT_RATE;
        const double saw = 2.0 * (phase - std::floor(phase)) - 1.0;
        const double growl = 1.0 + 0.35 * std::sin(TAU * 27 * t) + 0.2 * (rnd.uniform() - 0.5);
        low.band(saw * growl, glide(900, 250, t / 1.2));
        c.add(i, low.low() * strike(t, 0.05, 2.6));
    }
    play(c, Voice{0, 1.0, [](double t) { return glide(70, 30, t / 0.8); }, [](double t) { return 0.9 * strike(t, 0.004, 4.5); }});
    return c;
}

Clip loot() {
    Clip c(0.28);
    // Two quick rising plucks.
    bell(c, 0.0, midi_hz(76), 0.6, 14, GLASS);
    bell(c, 0.07, midi_hz(83), 0.7, 12, GLASS);
    return c;
}

Clip gold() {
    Clip c(0.34);
    // Coins: two bright metallic clinks.
    bell(c, 0.0, 2100, 0.6, 18, METAL);
    bell(c, 0.075, 2650, 0.7, 15, METAL);
    return c;
}

Clip potion() {
    Clip c(0.5);
    // Gulps: rising bubbles, then a soft sparkle.
    for (int k = 0; k < 4; ++k) {
        const double start = k * 0.085;
        play(c, Voice{start, 0.08, [k](double t) { return glide(260.0 + 40.0 * k, 520.0 + 60.0 * k, t / 0.07); },
                      [](double t) { return 0.7 * strike(t, 0.006, 35); }, {1.0, 0.15}});
    }
    bell(c, 0.34, midi_hz(88), 0.25, 14, GLASS);
    return c;
}

Clip level_up() {
    Clip c(1.1);
    // A bright rising arpeggio ending on a held, shimmering chord.
    const double notes[] = {72, 76, 79, 84};
    for (int k = 0; k < 4; ++k) {
        const double start = k * 0.09;
        const double hz = midi_hz(notes[k]);
        const double hold = k == 3 ? 2.2 : 5.5;
        play(c, Voice{start, 1.1 - start, [hz](double t) { return hz * (1.0 + 0.004 * std::sin(TAU * 6 * t)); },
                      [hold](double t) { return 0.45 * strike(t, 0.006, hold); }, {1.0, 0.3, 0.12}});
    }
    bell(c, 0.36, midi_hz(96), 0.2, 5, GLASS);
    return c;
}

Clip fall() {
    Clip c(1.2);
    // A slow, sinking minor line in a low, muffled voice.
    const double notes[] = {62, 57, 53, 50};
    for (int k = 0; k < 4; ++k) {
        const double start = k * 0.22;
        const double hz = midi_hz(notes[k]);
        const double length = 1.2 - start;
        const double decay = k == 3 ? 2.8 : 7.0;  // the last note rings on
        play(c, Voice{start, length, [hz](double) { return hz; },
                      [decay](double t) { return 0.5 * strike(t, 0.03, decay); }, {1.0, 0.4, 0.2, 0.1}});
    }
    return c;
}

Clip return_to_life() {
    Clip c(0.9);
    // Light rising: a glide upwards under two clear bells.
    play(c, Voice{0, 0.9, [](double t) { return glide(260, 780, t / 0.6); },
                  [](double t) { return 0.35 * std::sin(M_PI * std::min(1.0, t / 0.9)); }, {1.0, 0.2}});
    bell(c, 0.25, midi_hz(74), 0.5, 6, GLASS);
    bell(c, 0.42, midi_hz(81), 0.5, 5, GLASS);
    return c;
}

Clip portal() {
    Clip c(0.95);
    // A resonant rush that rises through a shimmering glide.
    play(c, NoiseBurst{0, 0.95, 91, 6.0, [](double t) { return glide(220, 3200, t / 0.9); },
                       [](double t) { return 0.9 * std::sin(M_PI * std::min(1.0, t / 0.95)); }});
    play(c, Voice{0.05, 0.9, [](double t) { return glide(220, 880, t / 0.8) * (1.0 + 0.02 * std::sin(TAU * 7 * t)); },
                  [](double t) { return 0.3 * std::sin(M_PI * std::min(1.0, t / 0.9)); }, {1.0, 0.0, 0.2}});
    return c;
}

Clip whisper() {
    Clip c(0.4);
    // A soft, airy two-note chime.
    bell(c, 0.0, midi_hz(81), 0.5, 10, GLASS);
    bell(c, 0.1, midi_hz(88), 0.45, 9, GLASS);
    play(c, NoiseBurst{0, 0.3, 101, 1.5, [](double) { return 4200.0; },
                       [](double t) { return 0.12 * std::sin(M_PI * std::min(1.0, t / 0.3)); }});
    return c;
}

Clip ui_move() {
    Clip c(0.06);
    play(c, Voice{0, 0.06, [](double) { return 1320.0; }, [](double t) { return strike(t, 0.001, 70); }, {1.0, 0.2}});
    return c;
}

Clip ui_confirm() {
    Clip c(0.22);
    play(c, Voice{0, 0.09, [](double) { return midi_hz(79); }, [](double t) { return strike(t, 0.002, 25); }, {1.0, 0.25}});
    play(c, Voice{0.07, 0.15, [](double) { return midi_hz(86); }, [](double t) { return strike(t, 0.002, 18); }, {1.0, 0.25}});
    return c;
}

Clip ui_error() {
    Clip c(0.26);
    // Two low, buzzy pulses.
    for (int k = 0; k < 2; ++k)
        play(c, Voice{k * 0.12, 0.1, [](double) { return 155.0; },
                      [](double t) { return std::min(1.0, t / 0.004) * std::min(1.0, (0.1 - t) / 0.02); },
                      {1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14}});
    return c;
}

struct Recipe {
    const char* name;
    Clip (*make)();
    double peak;  // dBFS
};

// Peaks: chosen so that the loudness (RMS) of the world's events sits near -17 dBFS, the big moments a little
// above, the interface and the whisper below.
const Recipe RECIPES[] = {
    {"swing", swing, -4},        {"hit_enemy", hit_enemy, -3},     {"player_hurt", player_hurt, -3},
    {"enemy_death", enemy_death, -4}, {"death_slime", death_slime, -4}, {"death_goblin", death_goblin, -5},
    {"death_skeleton", death_skeleton, -2}, {"death_wolf", death_wolf, -5}, {"death_boss", death_boss, -1.5},
    {"loot", loot, -6},          {"gold", gold, -6},               {"potion", potion, -5},
    {"level_up", level_up, -3},  {"fall", fall, -6},               {"return", return_to_life, -4},
    {"portal", portal, -3},      {"whisper", whisper, -9},         {"ui_move", ui_move, -12},
    {"ui_confirm", ui_confirm, -9}, {"ui_error", ui_error, -16},
};

// Soft edges (2 ms in, 12 ms out) and the peak brought to `peak_db`.
std::vector<float> finish(Clip& clip, double peak_db) {
    std::vector<double>& s = clip.samples();
    const std::size_t fade_in = at(0.002);
    const std::size_t fade_out = std::min(s.size(), at(0.012));
    for (std::size_t i = 0; i < std::min(fade_in, s.size()); ++i) s[i] *= static_cast<double>(i) / fade_in;
    for (std::size_t i = 0; i < fade_out; ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / fade_out;
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    const double gain = peak > 0 ? std::pow(10.0, peak_db / 20.0) / peak : 0.0;
    std::vector<float> out(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<float>(s[i] * gain);
    return out;
}

}  // namespace

std::vector<SoundEffect> compose_sound_effects() {
    std::vector<SoundEffect> effects;
    for (const Recipe& recipe : RECIPES) {
        Clip clip = recipe.make();
        effects.push_back(SoundEffect{recipe.name, finish(clip, recipe.peak), std::pow(10.0, recipe.peak / 20.0)});
    }
    return effects;
}

void generate_sound_effects(AssetWriter& out) {
    for (const SoundEffect& effect : compose_sound_effects())
        out.bytes("sounds/effects/" + effect.name + ".wav", encode_wav(effect.samples, EFFECT_RATE, 1));
}

}  // namespace vd::gen
