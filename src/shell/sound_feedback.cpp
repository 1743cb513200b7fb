// The interface click and the game action sounds, on their two players.
#include "shell/sound_feedback.h"

#include <optional>

#include <QWidget>

#include "core/actions.h"
#include "core/record.h"
#include "shell/app_files.h"
#include "shell/services.h"

namespace zirk {

void SoundFeedback::make_players(QWidget* stage) {
    if (ui_audio_.isNull()) {
        auto* click = new platform::SoundPlayer(services_.sound, platform::SoundChannel::Ui, stage);
        click->setObjectName(QStringLiteral("UIAudio"));
        ui_audio_ = click;
    }
    if (action_audio_.isNull()) {
        auto* action = new platform::SoundPlayer(services_.sound, platform::SoundChannel::Action, stage);
        action->setObjectName(QStringLiteral("ActionAudio"));
        action_audio_ = action;
    }
}

void SoundFeedback::play_ui_click() {
    try {
        const json settings = files_.load_settings();  // read afresh: a switch counts at the next sound
        // The haptic goes with every press that clicks, whether the click is heard or not.
        if (services_.haptics != nullptr && read_bool(settings, "haptics", true)) services_.haptics->press();
        if (!read_bool(settings, "ui_sounds", true)) return;
        if (ui_audio_.isNull()) return;
        ui_audio_->set_clip(platform::SoundClip::UiClick);
        ui_audio_->set_volume_db(UI_CLICK_VOLUME_DB);
        ui_audio_->play();
    } catch (...) {
        // A click or a haptic that fails is left out: it never stops the press it goes with.
    }
}

void SoundFeedback::play_game_action_sound(std::string_view action) {
    try {
        const json settings = files_.load_settings();
        if (!read_bool(settings, "game_sounds", true)) return;
        if (action_audio_.isNull()) return;
        // The cue is the key of the scoring action that asked for it.
        const std::optional<ScoringAction> cue = action_of_key(action);
        if (!cue) return;  // "undo" and anything else have no sound
        platform::SoundClip clip{};
        switch (*cue) {
            case ScoringAction::Zirk:
            case ScoringAction::Color: clip = platform::SoundClip::ActionZirkColor; break;
            case ScoringAction::Plus: clip = platform::SoundClip::ActionPlus; break;
            case ScoringAction::Penalty: clip = platform::SoundClip::ActionPenalty; break;
            case ScoringAction::Next: clip = platform::SoundClip::ActionNext; break;
            case ScoringAction::Reverse: return;  // no sound of its own
        }
        action_audio_->set_volume_db(ACTION_VOLUME_DB);
        action_audio_->set_clip(clip);
        action_audio_->play();
    } catch (...) {
        // A cue that fails is left out: the action it goes with stands.
    }
}

}  // namespace zirk
