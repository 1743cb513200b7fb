#pragma once
// The interface click (with the press haptic) and the game action sounds, on two players that
// are children of the stage. Each sound asks the settings afresh, so a switch counts from the
// next sound.
#include <string_view>

#include <QPointer>

#include "platform/sound_output.h"

class QWidget;

namespace zirk {

class AppFiles;
struct Services;

class SoundFeedback {
public:
    static constexpr double UI_CLICK_VOLUME_DB = -8.0;
    static constexpr double ACTION_VOLUME_DB = -4.0;

    SoundFeedback(const Services& services, const AppFiles& files) : services_(services), files_(files) {}
    SoundFeedback(const SoundFeedback&) = delete;
    SoundFeedback& operator=(const SoundFeedback&) = delete;

    // Makes the two players on `stage`, once.
    void make_players(QWidget* stage);
    // The click, and the haptic while "haptics" is on.
    void play_ui_click();
    // `action` is the key of a scoring action; "undo" and anything else have no sound.
    void play_game_action_sound(std::string_view action);

    QPointer<platform::SoundPlayer> ui_audio() const { return ui_audio_; }
    QPointer<platform::SoundPlayer> action_audio() const { return action_audio_; }

private:
    const Services& services_;
    const AppFiles& files_;
    QPointer<platform::SoundPlayer> ui_audio_;      // "UIAudio": the interface click
    QPointer<platform::SoundPlayer> action_audio_;  // "ActionAudio": game action sounds
};

}  // namespace zirk
