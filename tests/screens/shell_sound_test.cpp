// Which clip plays on which player at which volume, for every state of the two sound
// switches, and the click of kit buttons and web links.
#include <QPointer>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "screens/home_screen.h"
#include "screens/support/controller_fixture.h"

namespace zirk::testing {
namespace {

using platform::SoundChannel;
using platform::SoundClip;

// Asks the controller for interface clicks, game action sounds and links, and reads the outcome
// from the plays and opened links that the fixture records. Each test begins with a started
// controller on the home view. The switches live in the settings file, which tests rewrite between
// sounds without restarting. Where earlier steps may have made a sound, the list of plays is
// emptied before counting.
class Sounds : public ControllerTest {
protected:
    void SetUp() override { start(); }
};

TEST_F(Sounds, EachSoundFollowsItsSwitch) {
    // A file text with the state expected of both switches; no text means no file. A switch is off
    // only when a readable object says false, so a missing key, an array or broken text leaves it
    // on.
    struct Settings {
        const char* what;
        std::optional<std::string> file;
        bool clicks, actions;
    } settings[] = {
        {"no settings file", std::nullopt, true, true},
        {"both on", std::string(R"({"ui_sounds": true, "game_sounds": true})"), true, true},
        {"clicks off", std::string(R"({"ui_sounds": false})"), false, true},
        {"actions off", std::string(R"({"game_sounds": false})"), true, false},
        {"both off", std::string(R"({"ui_sounds": false, "game_sounds": false})"), false, false},
        {"a JSON array", std::string("[false]"), true, true},
        {"broken text", std::string("{\"ui_sounds\": fal"), true, true},
    };
    // An action and its clip. "zirk" and "color" share one clip, and an empty clip marks an action
    // that stays silent even with its switch on.
    struct Sound {
        const char* action;  // nullptr: the interface click
        std::optional<SoundClip> clip;
    } sounds[] = {
        {nullptr, SoundClip::UiClick},
        {"zirk", SoundClip::ActionZirkColor},
        {"color", SoundClip::ActionZirkColor},
        {"plus", SoundClip::ActionPlus},
        {"penalty", SoundClip::ActionPenalty},
        {"next", SoundClip::ActionNext},
        {"reverse", std::nullopt},
        {"undo", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s.what);
        // The case without a file needs the one written by an earlier case to be gone.
        QFile::remove(path_of(SETTINGS_PATH));
        if (s.file) write_file(SETTINGS_PATH, *s.file);
        for (const auto& snd : sounds) {
            SCOPED_TRACE(snd.action ? snd.action : "click");
            sound.plays.clear();
            if (snd.action == nullptr)
                c()._play_ui_click();
            else
                c()._play_game_action_sound(snd.action);
            const bool on = snd.action == nullptr ? s.clicks : s.actions;
            if (!on || !snd.clip) {
                EXPECT_TRUE(sound.plays.empty());
                continue;
            }
            ASSERT_EQ(sound.plays.size(), 1u);
            EXPECT_EQ(sound.plays[0].clip, *snd.clip);
            EXPECT_EQ(sound.plays[0].channel, snd.action == nullptr ? SoundChannel::Ui : SoundChannel::Action);
            // Clicks play 4 dB quieter than game actions.
            EXPECT_DOUBLE_EQ(sound.plays[0].volume_db, snd.action == nullptr ? -8.0 : -4.0);
        }
    }
}

TEST_F(Sounds, ASwitchCountsAtTheVeryNextSound) {
    c()._play_ui_click();
    write_settings(json{{"ui_sounds", false}});
    c()._play_ui_click();
    write_settings(json{{"ui_sounds", true}});
    c()._play_ui_click();
    // Only the first and third clicks sound, which shows that the setting is read anew for each
    // sound and not kept from the start.
    EXPECT_EQ(sound.plays.size(), 2u);
}

TEST_F(Sounds, ASoundWithoutItsPlayerDoesNothing) {
    // With both players gone, a request for a sound must end quietly without recording a play.
    delete c().sounds().ui_audio().data();
    delete c().sounds().action_audio().data();
    c()._play_ui_click();
    c()._play_game_action_sound("plus");
    EXPECT_TRUE(sound.plays.empty());
}

TEST_F(Sounds, AnUnsoundedActionLeavesThePlayerAsItWas) {
    c()._play_game_action_sound("penalty");
    c()._play_game_action_sound("undo");
    // The silent "undo" neither clears nor replaces the clip loaded for "penalty".
    EXPECT_EQ(c().sounds().action_audio()->clip(), SoundClip::ActionPenalty);
}

TEST_F(Sounds, KitButtonsClickBeforeTheirOwnAction) {
    c()._show_settings();
    pump();
    ui::KitButton* loud = c()._button(nullptr, QStringLiteral("ГРОМКО"));
    ui::KitButton* quiet = c()._button(nullptr, QStringLiteral("ТИХО"), ui::ButtonKind::Primary, 58, false);
    c().scaffold().screen()->addWidget(loud);
    c().scaffold().screen()->addWidget(quiet);
    std::size_t plays_at_action = 99;
    // Connected after _button() has attached the click sound, and Qt runs slots in that order, so
    // the action should find one play already recorded.
    QObject::connect(loud, &QPushButton::clicked, [&] { plays_at_action = sound.plays.size(); });
    pump();
    sound.plays.clear();
    ASSERT_TRUE(click(QStringLiteral("ГРОМКО")));
    EXPECT_EQ(plays_at_action, 1u) << "the click starts before the button's action";
    ASSERT_TRUE(click(QStringLiteral("ТИХО")));
    // The list is not emptied between the presses, so the single play is still the loud button's.
    EXPECT_EQ(sound.plays.size(), 1u) << "a button made without its click played one";
}

TEST_F(Sounds, ClicksAndActionSoundsPlayOnTheirOwnPlayers) {
    c()._play_ui_click();
    c()._play_game_action_sound("next");
    c()._play_game_action_sound("next");
    ASSERT_EQ(sound.plays.size(), 3u);
    EXPECT_EQ(sound.plays[0].channel, SoundChannel::Ui);
    EXPECT_EQ(sound.plays[1].channel, SoundChannel::Action);
    EXPECT_EQ(sound.plays[2].clip, SoundClip::ActionNext) << "a second ДАЛЬШЕ restarts the clip";
}

TEST_F(Sounds, OpeningALinkClicksAndReportsAFailure) {
    sound.plays.clear();
    c()._open_external(QString::fromLatin1(WEBSITE_URL));
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0], QString::fromLatin1(WEBSITE_URL));
    EXPECT_EQ(sound.plays.size(), 1u);
    pump();
    EXPECT_TRUE(dialogs().isEmpty());

    // The opener now reports failure, which should bring up one message while the view stays on
    // home.
    links.result = false;
    c()._open_external(QString::fromLatin1(DONATE_URL));
    pump();
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialog_message(top_dialog()), "Не удалось открыть ссылку");
    EXPECT_EQ(dialog_title(top_dialog()), "ZIRK Dedora");
    EXPECT_EQ(c().current_view(), "home");
}

}  // namespace
}  // namespace zirk::testing
