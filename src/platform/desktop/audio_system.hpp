// What the sound output asks of the system's own audio beyond SDL.
#pragma once

namespace murk {

// SDL's audio drivers in the order the game asks for them, unless the player
// names one.
extern const char* const AUDIO_DRIVER_ORDER;

// Keeps the system's audio library from writing lines of its own on standard
// error: the reason the sound output gives is the one line the player reads.
void silence_audio_library();

// Whether, once `driver` (or no driver, null) is all SDL could open, there
// is nothing at all to play through: then that is the reason given, not
// SDL's text about the last driver it tried.
bool nothing_to_play_through(const char* driver);

}  // namespace murk
