// quillbox-play-sound FILE: plays the new-mail sound for the program and ends, so that the
// sound libraries and the sound server's connection live only as long as the sound.
// FILE (UTF-8) may be empty or missing: the theme's event sound plays then. Exit code 0
// when the file played, 1 when the event sound did instead, 2 when nothing could play,
// 64 for a wrong command line.
#include <cstdio>

#include "platform/posix/sound-player/SoundPlayer.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: quillbox-play-sound FILE\n", stderr);
        return 64;
    }
    int error = 0;
    switch (platform::PlaySoundSynchronously(argv[1], error)) {
    case platform::SoundResult::Played:
        return 0;
    case platform::SoundResult::PlayedEvent:
        return 1;
    default:
        return 2;
    }
}
