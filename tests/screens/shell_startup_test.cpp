// Start-up, the view switch, the orientation policy and the handling of size changes.
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <QScrollArea>
#include <QTest>

#include "screens/support/controller_fixture.h"

namespace zirk::testing {
namespace {

using platform::ScreenOrientation;

// Builds the smallest record these tests need: two players with current_index 0 pointing at the
// first, no money in the bank and an empty history. Passing "settlement" as the status gives the
// same game at its closing stage, so a difference between the two can come only from the status.
json running_game(const char* status = "running") {
    json g = json::object();
    g["mode"] = "zirk";
    g["status"] = status;
    g["players"] = json::array({json{{"name", "Аня"}, {"balance", 0}}, json{{"name", "Боря"}, {"balance", 0}}});
    g["current_index"] = 0;
    g["direction"] = 1;
    g["bank"] = 0;
    g["plus_cost"] = 100;
    g["history"] = json::array();
    return g;
}

// Adds nothing to the base fixture and only names the suite. The tests call start() or make()
// themselves, so the stored file and the orientation fake can be set up before the controller
// first looks at them.
class StartUp : public ControllerTest {};

TEST_F(StartUp, TheStoredFileDecidesTheFirstView) {
    struct Case {
        const char* what;
        // An optional keeps "no file at all" apart from a file whose text is useless; both must
        // lead home, but by different paths.
        std::optional<std::string> file;  // content of the active game file; none: no file
        const char* view;
    };
    // A bare key and value without braces, so a row can splice it into an object: "{" + tag + "}"
    // is a valid record that lacks only its status.
    const std::string tag = std::string("\"app_data_id\": \"") + APP_DATA_ID + "\"";
    // Most rows that must open home differ from the "running" row in one respect, so a failure
    // points at one check. "No data tag" has the right status but no tag, while "completed" has
    // the right tag but a status that is not resumed. The match on status is exact: "RUNNING" and
    // the number 1 both lead home.
    const Case cases[] = {
        {"no file", std::nullopt, "home"},
        {"broken text", std::string("{\"status\": \"running\""), "home"},
        {"an array", std::string("[{\"status\": \"running\"}]"), "home"},
        {"a bare number", std::string("42"), "home"},
        {"no data tag", std::string("{\"status\": \"running\"}"), "home"},
        {"another tag", std::string("{\"status\": \"running\", \"app_data_id\": \"OTHER\"}"), "home"},
        {"running", "{" + tag + ", \"status\": \"running\", \"players\": []}", "resume"},
        {"settlement", "{" + tag + ", \"status\": \"settlement\"}", "settlement"},
        {"completed", "{" + tag + ", \"status\": \"completed\"}", "home"},
        {"status missing", "{" + tag + "}", "home"},
        {"status a number", "{" + tag + ", \"status\": 1}", "home"},
        {"status in other case", "{" + tag + ", \"status\": \"RUNNING\"}", "home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one data folder, so the file of the row before has to go first; otherwise
        // a row without a file would read its neighbour's.
        QFile::remove(path_of(SAVE_PATH));
        if (c.file) write_file(SAVE_PATH, *c.file);
        start();
        EXPECT_EQ(controller->current_view(), QString::fromLatin1(c.view));
        if (c.file) {
            EXPECT_TRUE(file_exists(SAVE_PATH)) << "start-up never deletes the file";
        }
        // The settlement row is left out because that view works on the loaded record, as
        // SettlementRecordOpensSettlementNotResume checks. A running game is only offered on the
        // resume view, so its record must not be in game_state yet.
        if (std::string(c.view) != "settlement") {
            EXPECT_TRUE(controller->game_state().empty()) << "start-up leaves game_state empty on " << c.view;
        }
        // Drops the controller so that the next start() builds a new one, which reads the next
        // row's file with no state carried over.
        destroy();
    }
}

// A data folder unfit to open is told over the backdrop before any file is read: the one
// button has the keyboard, and pressing it (or Escape) goes on as the notice says.
TEST_F(StartUp, ANoticeBeforeStartUpComesFirstAndItsButtonGoesOn) {
    struct Case {
        QString message, button;
        // Qt::Key_unknown serves as the mark for "click the button by its text"; the other values
        // are sent as real key presses.
        Qt::Key key;  // none: the button pressed
    } cases[] = {
        {"Не удалось открыть папку данных для записи: /нет/такой. Игры не будут сохраняться.", "ПОНЯТНО", Qt::Key_unknown},
        {"Не удалось открыть папку данных для записи: /нет/такой. Игры не будут сохраняться.", "ПОНЯТНО", Qt::Key_Escape},
        {"Не удалось открыть данные приложения: папка занята или недоступна.", "ЗАКРЫТЬ", Qt::Key_Return},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message.toStdString() + " " + std::to_string(k.key));
        write_state(running_game());
        // Creates the controller without starting it, so the notice goes up while no view exists.
        // start() is called from the notice's own callback.
        make();
        int went_on = 0;
        c().show_startup_notice(k.message, k.button, [&] {
            ++went_on;
            c().start();
        });
        pump();
        // Stops the test here on a mismatch, since the next line reads the message of the top
        // dialog.
        ASSERT_EQ(dialogs().size(), 1);
        EXPECT_EQ(dialog_message(top_dialog()), k.message);
        EXPECT_NE(by_name(QStringLiteral("NoticeBackdrop")), nullptr);
        EXPECT_EQ(c().current_view(), "") << "a view was built before the notice was answered";
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text(), k.button);
        if (k.key == Qt::Key_unknown) {
            ASSERT_TRUE(click(k.button));
        } else {
            // The key goes to the focused button, as it would from a keyboard, so Escape has to
            // take effect from there too.
            QTest::keyClick(focused, k.key);
        }
        pump();
        // Exactly one call: answering the notice must not run the action once for the button and
        // again for the closing of the dialog, which would start the controller twice.
        EXPECT_EQ(went_on, 1);
        EXPECT_TRUE(dialogs().isEmpty());
        // The view is "resume" and not "home", which shows that the game written before the notice
        // was read once the notice had been answered.
        EXPECT_EQ(c().current_view(), "resume");
    }
}

// Unlike the "no file" row, something does exist at the path here, but it cannot be read as a
// file. Start-up has to treat the failed read like a missing game.
TEST_F(StartUp, AnUnreadableFileOpensHome) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(SAVE_PATH)));  // a folder in its place
    start();
    EXPECT_EQ(c().current_view(), "home");
}

TEST_F(StartUp, SettlementRecordOpensSettlementNotResume) {
    write_state(running_game("settlement"));
    start();
    EXPECT_EQ(c().current_view(), "settlement");
    EXPECT_EQ(read_text(c().game_state(), "status", ""), "settlement");
}

TEST_F(StartUp, TheSoundPlayersComeFirstAndSurviveEveryView) {
    start();
    // These two are assertions because the lines below dereference both pointers.
    ASSERT_FALSE(c().sounds().ui_audio().isNull());
    ASSERT_FALSE(c().sounds().action_audio().isNull());
    EXPECT_EQ(c().sounds().ui_audio()->objectName(), "UIAudio");
    EXPECT_EQ(c().sounds().action_audio()->objectName(), "ActionAudio");
    EXPECT_EQ(c().sounds().ui_audio()->parent(), controller.get());
    // value() gives a null pointer when the index is out of range, so a missing child fails the
    // comparison instead of crashing the test.
    EXPECT_EQ(c().children().value(0), c().sounds().ui_audio().data()) << "the click player is the first child";
    EXPECT_EQ(c().children().value(1), c().sounds().action_audio().data());
    // A QPointer turns null when its object is destroyed. A player deleted and made again during
    // the view changes would therefore not compare equal to the new one.
    QPointer<QObject> click = c().sounds().ui_audio().data();
    c()._show_settings();
    c()._show_completed_history();
    c()._show_home();
    pump();
    EXPECT_EQ(click.data(), c().sounds().ui_audio().data()) << "the players are never made again";
}

// Every view operation names itself first, then asks for its orientation while the old
// view is still on the stage, and only then clears it.
TEST_F(StartUp, ViewSwitchOrderNameOrientationClear) {
    start();
    struct View {
        const char* name;
        std::function<void(MainController&)> show;
        ScreenOrientation wanted;
    };
    const json game = running_game();
    // Game stands between the other views so that the wanted orientation flips at each step:
    // SensorAny for the game, SensorPortrait for the rest. Two portrait views in a row would cause
    // no request, and the hook below would have nothing to record.
    const View views[] = {
        {"game", [&](MainController& m) { m._show_game(game); }, ScreenOrientation::SensorAny},
        {"home", [](MainController& m) { m._show_home(); }, ScreenOrientation::SensorPortrait},
        {"game", [&](MainController& m) { m._show_game(game); }, ScreenOrientation::SensorAny},
        {"resume", [&](MainController& m) { m._show_resume(game); }, ScreenOrientation::SensorPortrait},
        {"game", [&](MainController& m) { m._show_game(game); }, ScreenOrientation::SensorAny},
        {"settings", [](MainController& m) { m._show_settings(); }, ScreenOrientation::SensorPortrait},
        {"game", [&](MainController& m) { m._show_game(game); }, ScreenOrientation::SensorAny},
        {"setup", [](MainController& m) { m._show_setup(GameMode::Kolhoz); }, ScreenOrientation::SensorPortrait},
        {"game", [&](MainController& m) { m._show_game(game); }, ScreenOrientation::SensorAny},
        {"settlement", [&](MainController& m) { m._show_settlement(running_game("settlement")); },
         ScreenOrientation::SensorPortrait},
        {"game", [&](MainController& m) { m._show_game(game); }, ScreenOrientation::SensorAny},
        {"history", [](MainController& m) { m._show_completed_history(); }, ScreenOrientation::SensorPortrait},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        QString view_at_request;
        int old_widgets_at_request = -1;
        // Runs inside the request itself and takes a snapshot of the controller at that moment.
        // The starting count of -1 cannot be mistaken for a stage that was already cleared, which
        // would give 0.
        orientation.on_request = [&](ScreenOrientation) {
            view_at_request = c().current_view();
            old_widgets_at_request = static_cast<int>(c().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size());
        };
        // Counting from here leaves out whatever start-up and the earlier steps asked for.
        const std::size_t before = orientation.requests.size();
        v.show(c());
        pump();
        ASSERT_EQ(orientation.requests.size(), before + 1) << "each switch between game and non-game asks once";
        EXPECT_EQ(orientation.requests.back(), v.wanted);
        EXPECT_EQ(view_at_request, QString::fromLatin1(v.name)) << "current_view is set before the request";
        EXPECT_GT(old_widgets_at_request, 0) << "the stage is cleared only after the request";
        EXPECT_EQ(c().current_view(), QString::fromLatin1(v.name));
    }
}

TEST_F(StartUp, NoRequestWhenTheOrientationIsAlreadyInForce) {
    // Set before start(), so the first home view already finds the orientation it wants.
    orientation.setting = ScreenOrientation::SensorPortrait;
    start();
    c()._show_settings();
    c()._show_completed_history();
    c()._show_home();
    EXPECT_TRUE(orientation.requests.empty());
    c()._show_game(running_game());
    c()._show_game(running_game());
    // Comparing the whole list checks the count as well as the value: the second _show_game finds
    // SensorAny in force and adds nothing.
    EXPECT_EQ(orientation.requests, std::vector<ScreenOrientation>{ScreenOrientation::SensorAny});
}

TEST_F(StartUp, NoRequestIsEverMadeWithoutOrientationControl) {
    // The same kinds of switch as in the tests above, back and forth between game and non-game
    // views, but with the platform unable to set the orientation.
    orientation.control = false;
    write_state(running_game());
    start();
    c()._show_game(running_game());
    c()._show_home();
    c()._show_setup(GameMode::Zirk);
    c()._show_game(running_game());
    c()._show_settlement(running_game("settlement"));
    EXPECT_TRUE(orientation.requests.empty());
}

class SizeChanges : public ControllerTest {
protected:
    // A widget of the view on show; it is gone once the view has been built again.
    QPointer<QWidget> marker() {
        const auto kids = c().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        return kids.isEmpty() ? QPointer<QWidget>() : QPointer<QWidget>(kids.back());
    }
    void show_game() {
        c()._show_game(running_game());
        pump();
    }
};

// The burst ends at the size it began with, 412 by 915, and one rebuild is still expected. The
// second change must find the idle task already queued and not add another.
TEST_F(SizeChanges, HomeIsRebuiltOnceAtTheNextIdleMomentAfterABurst) {
    start(412, 915);
    ASSERT_EQ(c().current_view(), "home");
    QPointer<QWidget> before = marker();
    resize(600, 960);
    EXPECT_EQ(scheduler.pending_of(platform::FakeScheduler::Kind::Idle), 1u);
    EXPECT_FALSE(before.isNull()) << "not rebuilt inside the size-change handling";
    resize(412, 915);
    EXPECT_EQ(scheduler.pending_of(platform::FakeScheduler::Kind::Idle), 1u) << "one rebuild for the burst";
    run_due();
    EXPECT_TRUE(before.isNull()) << "home rebuilt after the size change";
    EXPECT_EQ(c().current_view(), "home");
}

TEST_F(SizeChanges, HomeRebuildDoesNothingOnceHomeHasBeenLeft) {
    start();
    resize(600, 960);
    // Leaves home while its rebuild is still queued, so the task comes due with another view on
    // the stage.
    c()._show_settings();
    pump();
    QPointer<QWidget> settings = marker();
    run_due();
    EXPECT_EQ(c().current_view(), "settings");
    EXPECT_FALSE(settings.isNull()) << "the settings view was rebuilt by a stale home refresh";
}

TEST_F(SizeChanges, HomeRebuildClosesAnOpenDialogWithoutItsAction) {
    start();
    bool ran = false;
    c()._show_premium_confirm("Т", "С", "ДА", [&] { ran = true; });
    resize(600, 960);
    run_due();
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_FALSE(ran);
}

TEST_F(SizeChanges, OtherViewsRebuildNothing) {
    start();
    const std::function<void()> shows[] = {
        [&] { c()._show_settings(); },
        [&] { c()._show_setup(GameMode::Zirk); },
        [&] { c()._show_resume(running_game()); },
        [&] { c()._show_settlement(running_game("settlement")); },
        [&] { c()._show_completed_history(); },
    };
    for (const auto& show : shows) {
        // Puts the window back upright, since the pass before left it at 915 by 412. This happens
        // before the view is built, so the turn below is the change under test.
        resize(412, 915);
        show();
        pump();
        SCOPED_TRACE(c().current_view().toStdString());
        QPointer<QWidget> view = marker();
        resize(915, 412);
        // Far longer than the 0.14 s the game view waits, so a relayout queued by mistake would
        // have run by now.
        advance(1.0);
        EXPECT_FALSE(view.isNull());
        EXPECT_EQ(scheduler.pending(), 0u);
    }
}

TEST_F(SizeChanges, GameRelayoutWaitsForTheLastOfABurst) {
    start(412, 915);
    show_game();
    ASSERT_EQ(c().last_game_viewport_size(), QSizeF(412, 915));
    QPointer<QWidget> view = marker();
    resize(415, 915);
    advance(0.05);
    resize(418, 915);
    advance(0.05);
    resize(421, 915);
    // The changes come at 0, 0.05 and 0.10 s, so this reaches 0.23 s. Waits counted from the first
    // or second change would have ended at 0.14 or 0.19 s; only the one from the last change, due
    // at 0.24 s, is still open.
    advance(0.13);
    EXPECT_FALSE(view.isNull()) << "rebuilt before 0.14 s had passed since the last change";
    advance(0.01);
    EXPECT_TRUE(view.isNull()) << "9 units away from the last build: rebuilt";
    EXPECT_EQ(c().last_game_viewport_size(), QSizeF(421, 915));
    QPointer<QWidget> rebuilt = marker();
    advance(1.0);
    EXPECT_FALSE(rebuilt.isNull()) << "the burst rebuilt the game view more than once";
    // Pins the constant because the steps above are written out as numbers; changing it means
    // working those out again.
    EXPECT_DOUBLE_EQ(MainController::GAME_LAYOUT_SETTLE_SECONDS, 0.14);
}

TEST_F(SizeChanges, SmallChangesAddUpAgainstTheLastBuild) {
    start(412, 915);
    show_game();
    QPointer<QWidget> view = marker();
    resize(412, 920);
    advance(0.14);
    EXPECT_FALSE(view.isNull()) << "5 units: no rebuild";
    // Only 5 units from the change before, but 10 from the height of 915 the view was built at.
    // Measuring from the previous change would let a slow drag go on without any rebuild.
    resize(412, 925);
    advance(0.14);
    EXPECT_TRUE(view.isNull()) << "10 units from the last build: rebuild";
}

TEST_F(SizeChanges, TurningTheDeviceRebuildsTheGame) {
    start(412, 915);
    show_game();
    QPointer<QWidget> view = marker();
    resize(915, 412);
    advance(0.14);
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(c().last_game_landscape());
    // A square window counts as upright: a flip by a few pixels still changes the flag.
    resize(600, 601);
    // Builds the game at 600 by 601 so that the next move is one pixel each way from the last
    // build. That is far below the 5 units ignored in SmallChangesAddUpAgainstTheLastBuild, so
    // only the flag can cause the rebuild.
    show_game();
    view = marker();
    resize(601, 600);
    advance(0.14);
    EXPECT_TRUE(view.isNull()) << "the landscape flag changed, however small the move";
}

TEST_F(SizeChanges, LeavingTheGameCancelsItsRelayout) {
    start(412, 915);
    show_game();
    // A full turn, which would rebuild the game if it stayed on show; the view is left before the
    // 0.14 s are over.
    resize(915, 412);
    c()._show_home();
    pump();
    scheduler.advance(0.14);
    // Only the home rebuild of the leaving may follow; the game never comes back.
    run_due();
    EXPECT_EQ(c().current_view(), "home");
}

// The game's counterpart of HomeRebuildClosesAnOpenDialogWithoutItsAction: a rebuild by the layout
// timer must also drop the dialog without taking that for a yes.
TEST_F(SizeChanges, RelayoutClosesADialogWithoutItsAction) {
    start(412, 915);
    show_game();
    bool ran = false;
    c()._show_premium_confirm("Т", "С", "ДА", [&] { ran = true; });
    resize(915, 412);
    advance(0.14);
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_FALSE(ran);
}

TEST_F(SizeChanges, SerialOnlyGrowsAndEmptyGameIsIgnored) {
    start(412, 915);
    show_game();
    const qint64 s0 = c().layout_refresh_serial();
    // Each of the two changes raises the serial by one, although together they lead to a single
    // relayout.
    resize(420, 915);
    resize(430, 915);
    EXPECT_EQ(c().layout_refresh_serial(), s0 + 2);
    // Empties the record while the game view stays up. The relayout queued by the change to 430 is
    // still waiting, so the advance below also lets it come due with no game to lay out, and the
    // view must stay as it is.
    c().game_state() = json::object();
    resize(500, 915);
    EXPECT_EQ(c().layout_refresh_serial(), s0 + 2) << "no game record: nothing queued";
    advance(1.0);
    EXPECT_EQ(c().current_view(), "game");
}

}  // namespace
}  // namespace zirk::testing
