// The menu theme: an MP3 of at least a minute, 44.1 kHz stereo, that the mixer can open.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "asset_tree.h"

namespace {

const char* TRACK = "sounds/music/The Fall of Arcana.mp3";

struct Mp3Summary {
    int frames = 0;
    int bad_headers = 0;
    int non_44100 = 0;
    int mono = 0;
    double seconds = 0;
};

// Walks the MPEG-1 layer III frames after the ID3v2 tag.
Mp3Summary summarise(const std::vector<unsigned char>& d) {
    static const int BITRATES[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int RATES[4] = {44100, 48000, 32000, 0};
    Mp3Summary s;
    std::size_t p = 0;
    if (d.size() > 10 && d[0] == 'I' && d[1] == 'D' && d[2] == '3') {
        p = 10 + ((d[6] & 0x7f) << 21 | (d[7] & 0x7f) << 14 | (d[8] & 0x7f) << 7 | (d[9] & 0x7f));
    }
    while (p + 4 <= d.size()) {
        if (d[p] != 0xff || (d[p + 1] & 0xe0) != 0xe0) {
            ++s.bad_headers;
            break;
        }
        const int version = (d[p + 1] >> 3) & 3;  // 3 = MPEG-1
        const int layer = (d[p + 1] >> 1) & 3;    // 1 = layer III
        const int bitrate = BITRATES[(d[p + 2] >> 4) & 15];
        const int rate = RATES[(d[p + 2] >> 2) & 3];
        const int padding = (d[p + 2] >> 1) & 1;
        const int mode = (d[p + 3] >> 6) & 3;
        if (version != 3 || layer != 1 || bitrate == 0 || rate == 0) {
            ++s.bad_headers;
            break;
        }
        s.non_44100 += rate == 44100 ? 0 : 1;
        s.mono += mode == 3 ? 1 : 0;
        ++s.frames;
        s.seconds += 1152.0 / rate;
        p += static_cast<std::size_t>(144 * bitrate * 1000 / rate + padding);
    }
    return s;
}

}  // namespace

TEST(Music, MenuThemeIsAMinuteOfStereoAt44100) {
    std::ifstream in(vd::test::asset_root() / TRACK, std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Mp3Summary s = summarise(data);
    EXPECT_EQ(s.bad_headers, 0);
    EXPECT_EQ(s.non_44100, 0);
    EXPECT_EQ(s.mono, 0);
    EXPECT_GE(s.seconds, 60.0);
    EXPECT_LT(s.seconds, 300.0);
}

TEST(Music, TheMixerOpensTheTrack) {
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    Mix_Music* music = Mix_LoadMUS((vd::test::asset_root() / TRACK).string().c_str());
    EXPECT_NE(music, nullptr) << Mix_GetError();
    if (music) {
        EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
        Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
