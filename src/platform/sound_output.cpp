#include "platform/sound_output.h"

#include <cmath>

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

SoundPlayer::SoundPlayer(SoundOutput* output, SoundChannel channel, QObject* parent)
    : QObject(parent), output_(output), channel_(channel) {}

void SoundPlayer::play() {
    if (output_ == nullptr || !has_clip_) return;
    output_->play(channel_, clip_, volume_db_);
}

}  // namespace zirk::platform
