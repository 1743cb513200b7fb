#pragma once
// The desktop sound output lives in a module of its own (sound_module/), which the app
// loads once its first frame is on screen: linking Qt Multimedia into the app would make
// the dynamic loader bring in its libraries (and the sound system's) before the window
// could show. This is the one entry point of that module.
#include "platform/sound_output.h"

namespace zirk::platform {

// The module's file name, and its entry point: it makes the sound output over the system's
// sound device (or a silent one when there is none, after saying so once on standard
// error). The caller owns the result and deletes it while the module is still loaded.
inline constexpr const char* SOUND_MODULE_FILE = "zirk-dedora-sound.so";
inline constexpr const char* SOUND_MODULE_ENTRY = "zirk_make_sound_output";
using MakeSoundOutput = SoundOutput* (*)();

}  // namespace zirk::platform
