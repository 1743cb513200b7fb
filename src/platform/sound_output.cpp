/*
 * Passes a player's stored clip, channel and volume to its output; without an output or clip,
 * nothing happens.
 */
#include "platform/sound_output.h"

namespace zirk::platform {

SoundPlayer::SoundPlayer(SoundOutput* output, SoundChannel channel, QObject* parent)
    : QObject(parent), output_(output), channel_(channel) {}

void SoundPlayer::play() {
    if (output_ == nullptr || !has_clip_) return;
    output_->play(channel_, clip_, volume_db_);
}

}  // namespace zirk::platform
