// The interface click and the game action sounds, on their two players.
#include "screens/main_controller.h"

namespace zirk {

// Creates two sound players, one for interface clicks and one for game actions, and plays clips on
// them. Each play call reads the stored settings first and returns silently when its own switch is
// off or its player does not exist yet. _init_audio therefore has to run before anything can be
// heard; running it again keeps a player that is still there.
void MainController::_init_audio() {
    if (ui_audio_.isNull()) {
        auto* click = new platform::SoundPlayer(services_.sound, platform::SoundChannel::Ui, this);
        click->setObjectName(QStringLiteral("UIAudio"));
        ui_audio_ = click;
    }
    if (action_audio_.isNull()) {
        auto* action = new platform::SoundPlayer(services_.sound, platform::SoundChannel::Action, this);
        action->setObjectName(QStringLiteral("ActionAudio"));
        action_audio_ = action;
    }
}

void MainController::_play_ui_click() {
    const json settings = files_.load_settings();  // read afresh: a switch counts at the next sound
    if (!read_bool(settings, "ui_sounds", true)) return;
    if (ui_audio_.isNull()) return;
    ui_audio_->set_clip(platform::SoundClip::UiClick);
    ui_audio_->set_volume_db(UI_CLICK_VOLUME_DB);
    ui_audio_->play();
}

void MainController::_play_game_action_sound(std::string_view action) {
    const json settings = files_.load_settings();
    if (!read_bool(settings, "game_sounds", true)) return;
    if (action_audio_.isNull()) return;
    // Left unset on purpose: each branch below either assigns a clip or returns, so a new action
    // name needs its own branch to be heard.
    platform::SoundClip clip;
    if (action == "zirk" || action == "color") {
        clip = platform::SoundClip::ActionZirkColor;
    } else if (action == "plus") {
        clip = platform::SoundClip::ActionPlus;
    } else if (action == "penalty") {
        clip = platform::SoundClip::ActionPenalty;
    } else if (action == "next") {
        clip = platform::SoundClip::ActionNext;
    } else {
        return;  // "reverse", "undo" and anything else have no sound
    }
    action_audio_->set_volume_db(ACTION_VOLUME_DB);
    action_audio_->set_clip(clip);
    action_audio_->play();
}

}  // namespace zirk
