#pragma once
// Playback of the app's five short clips on two players. Starting a clip on a player cuts
// off whatever that player is playing; the two players never cut each other off.
#include <array>
#include <cstddef>

#include <QObject>
#include <QString>

namespace zirk::platform {

enum class SoundChannel {
    Ui = 0,
    Action = 1
};

enum class SoundClip {
    UiClick = 0,
    ActionZirkColor,
    ActionPlus,
    ActionPenalty,
    ActionNext
};

inline constexpr std::size_t SOUND_CLIP_COUNT = 5;

// Resource path of each clip, in SoundClip order.
QString sound_clip_path(SoundClip clip);

// Linear gain for a volume in decibels (0 dB = 1.0).
double gain_from_db(double volume_db);

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts `clip` from its beginning on `channel` at `volume_db`, cutting off the clip
    // that channel was playing.
    virtual void play(SoundChannel channel, SoundClip clip, double volume_db) = 0;
};

// One of the two players as a child object of the stage: it remembers the clip put on it
// and its volume, and starts it on its channel of the sound output.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    SoundPlayer(SoundOutput* output, SoundChannel channel, QObject* parent = nullptr);

    void set_clip(SoundClip clip) {
        clip_ = clip;
        has_clip_ = true;
    }
    void set_volume_db(double volume_db) { volume_db_ = volume_db; }
    double volume_db() const { return volume_db_; }
    bool has_clip() const { return has_clip_; }
    SoundClip clip() const { return clip_; }
    SoundChannel channel() const { return channel_; }
    // Starts the clip put on the player from its beginning (nothing without a clip).
    void play();

private:
    SoundOutput* output_;
    SoundChannel channel_;
    SoundClip clip_ = SoundClip::UiClick;
    bool has_clip_ = false;
    double volume_db_ = 0.0;
};

}  // namespace zirk::platform
