// The clips' resource paths and the volume conversion, shared by the app and the sound
// module (sound_module/), which is built from this file too.
#include <cmath>

#include "platform/sound_output.h"

namespace zirk::platform {

QString sound_clip_path(SoundClip clip) {
    switch (clip) {
        case SoundClip::UiClick: return QStringLiteral(":/assets/audio/ui_click.wav");
        case SoundClip::ActionZirkColor: return QStringLiteral(":/assets/audio/action_zirk_color.wav");
        case SoundClip::ActionPlus: return QStringLiteral(":/assets/audio/action_plus.wav");
        case SoundClip::ActionPenalty: return QStringLiteral(":/assets/audio/action_penalty.wav");
        case SoundClip::ActionNext: return QStringLiteral(":/assets/audio/action_next.wav");
    }
    return {};
}

double gain_from_db(double volume_db) { return std::pow(10.0, volume_db / 20.0); }

}  // namespace zirk::platform
