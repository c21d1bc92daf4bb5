#pragma once
// SDL's alpha blend of one ARGB8888 pixel over another, computed here, so that scattered pixels can
// be blended without a blit each. SDL picks its blitter by processor and version, and the blitters
// round differently; which formula this machine's SDL uses is learnt by blitting a table of colours
// (every value over many others) at each alpha and onto each target format, the first time that
// pair is asked for. When no formula matches, callers blit as before.
#include <SDL.h>

#include <map>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vd {

class PixelBlend {
public:
    enum class Formula { none, scaled_sum, stepped_difference };

    // `formula` of src over dst, as SDL's blitters compute it.
    static Uint32 over(Formula formula, Uint32 src, Uint32 dst) {
        const Uint32 a = src >> 24;
        if (a == 0 || formula == Formula::none) return dst;
        if (a == 0xFFu) return src;
        return formula == Formula::scaled_sum ? scaled_sum(src, dst) : stepped_difference(src, dst);
    }
    // (s * a >> 8) + (d * (255 - a) >> 8) per channel, the alpha channel weighing s's alpha by
    // 255; for 0 < a < 255.
    static Uint32 scaled_sum(Uint32 src, Uint32 dst) {
        const Uint32 a = src >> 24;
        const Uint32 rest = 255u - a;
        Uint32 out = ((a * 255u) >> 8) + (((dst >> 24) * rest) >> 8);
        out <<= 24;
        for (int shift = 0; shift < 24; shift += 8)
            out |= ((((src >> shift) & 0xFFu) * a >> 8) + (((dst >> shift) & 0xFFu) * rest >> 8)) << shift;
        return out;
    }
#ifdef __SSE2__
    // scaled_sum of four pixels at once, in 16-bit lanes (no lane passes 254); for 0 < a < 255
    // in each source pixel.
    static __m128i scaled_sum4(__m128i src, __m128i dst) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        const __m128i full = _mm_set1_epi16(255);
        const auto half = [&](__m128i s, __m128i d) {
            const __m128i a =
                _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            // The alpha channel weighs the source's alpha by 255.
            const __m128i weighed = _mm_or_si128(_mm_andnot_si128(alpha_lanes, s), _mm_and_si128(alpha_lanes, full));
            return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(weighed, a), 8),
                                 _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), 8));
        };
        return _mm_packus_epi16(half(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero)),
                                half(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero)));
    }
#endif
    // d + ((s - d) * a >> 8), red and blue side by side in one word and green alone; for
    // 0 < a < 255.
    static Uint32 stepped_difference(Uint32 src, Uint32 dst) {
        const Uint32 a = src >> 24;
        const Uint32 s1 = src & 0xFF00FFu;
        Uint32 d1 = dst & 0xFF00FFu;
        d1 = (d1 + ((s1 - d1) * a >> 8)) & 0xFF00FFu;
        const Uint32 s2 = src & 0xFF00u;
        Uint32 d2 = dst & 0xFF00u;
        d2 = (d2 + ((s2 - d2) * a >> 8)) & 0xFF00u;
        const Uint32 da = a + ((dst >> 24) * (a ^ 0xFFu) >> 8);
        return d1 | d2 | (da << 24);
    }
    // The formula SDL's blit of an ARGB8888 surface onto a surface of `target_format` follows for
    // source pixels of `alpha` (1..254); none when it follows neither.
    Formula formula_for(Uint8 alpha, Uint32 target_format);

private:
    static Formula learn(Uint8 alpha, Uint32 target_format);
    std::map<std::pair<Uint32, Uint8>, Formula> learnt_;
};

}  // namespace vd
