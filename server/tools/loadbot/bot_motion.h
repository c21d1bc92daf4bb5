#pragma once
// How every load bot plays: back and forth around its place, a report each step and an attack every
// tenth. Most bots stay within 60 px of their place; on a spread map one in ten (a traveller) runs
// 1500 px either way and back in about 21 s, coming into and going out of the others' areas. The tiny fraction added to
// each reported x makes every report unique, so that its arrival can be matched to its sending.
namespace vd::bench {

struct BotMotion {
    static double x(double home_x, int index, long long step, bool travellers);
    static bool facing_right(int index, long long step);
    static bool attacks(int index, long long step) { return (step + index) % 10 == 0; }
    static bool travels(int index, bool travellers) { return travellers && index % 10 == 5; }
};

}  // namespace vd::bench
