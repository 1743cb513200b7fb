// Nothing lost without a word: a failed write of the game or the settings is told, the
// leave dialog claims nothing untrue, a damaged game file is set aside before a new game
// replaces it (and the start is refused when it cannot be), the leftovers of cut-off writes
// are swept at start-up, and the names typed at the setup stay within 60 characters. Through
// the real controller, on a real file system that runs out of room or refuses every change.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <time.h>
#include <vector>

#include "screens/support/controller_fixture.h"
#include "support/small_disk.h"

namespace zirk::testing {
namespace {

// Makes writes fail on a small mounted file system, by filling it or freezing it, and checks what
// the player is told and what stays on disk. The mount has to be in place before the test writes
// its files, so that they land on it, and the failure is switched on after the screen under test
// is open. Dialogs are matched by their exact message, and dismiss_all() clears them between
// steps. The last tests need no mount: they cover the start-up sweep, the length of names and
// keyboard focus in dialogs.
const QString NOT_SAVED = QStringLiteral("Не удалось сохранить игру. Последние изменения не сохранены.");

class SaveFailures : public ControllerTest {
protected:
    std::filesystem::path folder() const { return std::filesystem::path(data_dir().toStdString()); }
    // Counts the open dialogs with exactly this message, so a test can tell one notice from a
    // repeated one.
    int toasts_saying(const QString& message) {
        int n = 0;
        for (DialogOverlay* d : dialogs()) n += dialog_message(d) == message ? 1 : 0;
        return n;
    }
    // Closes the open dialogs from the top down, pressing ПОНЯТНО or ОТМЕНА and so never
    // confirming anything. A game behind a leave dialog therefore goes on.
    void dismiss_all() {
        while (top_dialog() != nullptr) {
            QAbstractButton* b = nullptr;
            for (QAbstractButton* candidate : top_dialog()->findChildren<QAbstractButton*>()) {
                if (candidate->text() == QStringLiteral("ПОНЯТНО") || candidate->text() == QStringLiteral("ОТМЕНА")) {
                    b = candidate;
                }
            }
            // A top dialog with neither button ends the helper here; the loop could not get past
            // it.
            ASSERT_NE(b, nullptr);
            click(b);
        }
    }
};

TEST_F(SaveFailures, AFailedPressIsToldOnceAndTheNextGoodWriteStoresTheWholeGame) {
    // Mounted before write_state(), so the game file lies on the small disk and shares its 64 KiB
    // with the filler.
    OverMount disk(folder(), 64 * 1024);
    if (!disk.available()) GTEST_SKIP() << "this system lets no test mount a small file system";
    write_state(running_game());
    start(412, 915);
    ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
    ASSERT_TRUE(click(QStringLiteral("ПЛЮС")));
    EXPECT_TRUE(dialogs().isEmpty()) << "a good write was told as failed";
    // The last state that reached the disk, against which the failed write is compared.
    const json after_good = read_json(SAVE_PATH);

    // From here writes find no room. The path is kept so that the room can be given back later.
    const std::filesystem::path filler = disk.fill();
    ASSERT_TRUE(click(QStringLiteral("ПЛЮС")));
    EXPECT_EQ(toasts_saying(NOT_SAVED), 1) << "the first failed write was not told";
    EXPECT_EQ(read_json(SAVE_PATH), after_good) << "the last good file was damaged";
    dismiss_all();
    // Two more changes fail while the disk is still full. The player has been told already, so no
    // new notice may open.
    ASSERT_TRUE(click(QStringLiteral("ДАЛЬШЕ")));
    ASSERT_TRUE(click(QStringLiteral("ПЛЮС")));
    EXPECT_TRUE(dialogs().isEmpty()) << "every failure of the same run was told again";

    // The leave dialog words its message by whether the latest changes were stored; the same press
    // is repeated below after a good write.
    ASSERT_TRUE(click(QStringLiteral("‹")));
    EXPECT_EQ(dialog_message(top_dialog()), QStringLiteral("Последние изменения не удалось сохранить. Выйти в главное меню?"));
    dismiss_all();

    // Freeing the room stores nothing by itself; the next press causes the write.
    std::filesystem::remove(filler);
    ASSERT_TRUE(click(QStringLiteral("ДАЛЬШЕ")));
    EXPECT_TRUE(dialogs().isEmpty());
    json on_screen = c().game_state();
    // The file must equal the game in memory, including the changes made while writes were
    // failing, not just the latest press.
    EXPECT_EQ(read_json(SAVE_PATH), on_screen) << "the good write after the failures did not store the whole game";
    ASSERT_TRUE(click(QStringLiteral("‹")));
    EXPECT_EQ(dialog_message(top_dialog()), QStringLiteral("Текущее состояние сохранено автоматически. Выйти в главное меню?"));
    dismiss_all();

    // The good write ended the first run of failures, so a new run must be told once more.
    disk.fill();
    ASSERT_TRUE(click(QStringLiteral("ПЛЮС")));
    EXPECT_EQ(toasts_saying(NOT_SAVED), 1) << "a failure after a good write was not told again";
    EXPECT_EQ(c().current_view(), QStringLiteral("game")) << "the game must go on in memory";
}

TEST_F(SaveFailures, AFailedSettingsWriteIsTold) {
    OverMount disk(folder(), 64 * 1024);
    if (!disk.available()) GTEST_SKIP() << "this system lets no test mount a folder";
    start(412, 915);
    c()._show_settings();
    pump();
    // Frozen after the screen is open, so the press on the switch is the first change to be
    // refused.
    ASSERT_TRUE(disk.freeze());
    QAbstractButton* sound_switch = nullptr;
    for (QAbstractButton* b : all<QAbstractButton>()) {
        // Accepts the title as accessible name or as text, so the lookup does not depend on the
        // kind of button.
        if (b->accessibleName() == QStringLiteral("Звук кнопок") || b->text() == QStringLiteral("Звук кнопок")) sound_switch = b;
    }
    ASSERT_NE(sound_switch, nullptr);
    click(sound_switch);
    EXPECT_EQ(toasts_saying(QStringLiteral("Не удалось сохранить настройки.")), 1);
}

TEST_F(SaveFailures, ADamagedGameFileIsSetAsideBeforeANewGameAndTheStartIsRefusedWhenItCannotBe) {
    // A JSON object cut before its closing brace cannot be parsed, yet its text can still be
    // compared in full afterwards.
    const std::string broken = running_game().dump(2).substr(0, 200);  // lost its end
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "the folder refuses the rename" : "the rename goes through");
        // Each round has its own mount. It is declared inside the loop and outlives the destroy()
        // at the end, so the controller is gone before its folder is.
        OverMount disk(folder(), 256 * 1024);
        if (!disk.available()) GTEST_SKIP() << "this system lets no test mount a folder";
        write_file(SAVE_PATH, broken);
        start(412, 915);
        // A file that cannot be parsed is not offered for resuming.
        ASSERT_EQ(c().current_view(), QStringLiteral("home"));
        c()._show_setup(GameMode::Zirk);
        pump();
        const QList<QLineEdit*> names = [&] {
            QList<QLineEdit*> out;
            for (QLineEdit* e : fields()) {
                // Picks the name fields by their placeholder and leaves out other inputs on the
                // setup screen.
                if (e->placeholderText() == QStringLiteral("Имя игрока")) out << e;
            }
            return out;
        }();
        ASSERT_EQ(names.size(), 2);
        type(names[0], QStringLiteral("Anna"));
        type(names[1], QStringLiteral("Boris"));
        if (frozen) {
            // Set just before the start button, so the refusal meets the renaming and saving and
            // not the setup itself.
            ASSERT_TRUE(disk.freeze());
        }
        ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
        const std::vector<std::string> files = [&] {
            std::vector<std::string> out;
            for (const auto& e : std::filesystem::directory_iterator(folder())) out.push_back(e.path().filename().string());
            // Directory order is unspecified; sorting makes the positions checked below stable.
            std::sort(out.begin(), out.end());
            return out;
        }();
        if (frozen) {
            EXPECT_EQ(c().current_view(), QStringLiteral("setup")) << "the game started over a file it could not keep";
            EXPECT_EQ(toasts_saying(NOT_SAVED), 1);
            EXPECT_EQ(read_file(SAVE_PATH), broken);
            // The damaged file must be alone: no copy set aside and no temporary file left behind.
            EXPECT_EQ(files, std::vector<std::string>{SAVE_PATH});
        } else {
            EXPECT_EQ(c().current_view(), QStringLiteral("game"));
            ASSERT_EQ(files.size(), 2u);
            EXPECT_EQ(files[0], SAVE_PATH);
            // Searching backwards from position 0 can match just at the start, so a result of 0
            // means the name begins with the prefix.
            EXPECT_EQ(files[1].rfind(UNREADABLE_STATE_PREFIX, 0), 0u) << files[1];
            EXPECT_EQ(read_file(files[1].c_str()), broken) << "the damaged game was not kept whole";
            EXPECT_EQ(read_text(read_array(read_json(SAVE_PATH), "players")[0], "name", ""), "Anna");
        }
        destroy();
    }
}

TEST_F(SaveFailures, ThrowingAwayAGameOfTooManyPlayersKeepsItAside) {
    json game = running_game();
    // The file stays valid JSON; it is the number of players that makes the game unacceptable when
    // it is continued.
    for (int i = 0; i < 4; ++i) game["players"].push_back({{"name", "Игрок " + std::to_string(i)}, {"balance", 0}});
    write_state(game);
    start(412, 915);
    ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
    EXPECT_EQ(c().current_view(), QStringLiteral("home"));
    EXPECT_EQ(dialog_message(top_dialog()), QStringLiteral("Повреждено состояние игры"));
    destroy();
    // The resume screen comes up again, which shows that the refused continue left the file in
    // place.
    start(412, 915);
    ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ НОВУЮ")));
    // The second press hits the confirming button of the dialog, which bears the same text.
    ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ НОВУЮ")));
    EXPECT_FALSE(file_exists(SAVE_PATH));
    // Unlike a sound game, which is deleted when thrown away, this one must be found under the
    // prefix for unreadable files.
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder())) {
        aside += e.path().filename().string().rfind(UNREADABLE_STATE_PREFIX, 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(aside, 1) << "the damaged game was deleted instead of kept";
}

TEST_F(SaveFailures, StartUpSweepsOnlyOldLeftoversOfCutOffWrites) {
    write_state(running_game());
    write_file(".zirk_dedora_state.json.tmp-Ab12Cd", "old");
    write_file(".zirk_dedora_history.json.tmp-Zz99Yy", "fresh");
    // Has a similar ending but not the name of one of the game's files, so it must stay although
    // it is made old below.
    write_file("notes.tmp-AAAAAA", "mine");
    struct timespec times[2] = {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    // Ten minutes back, for both access and modification time. It is set after the files are
    // written, since writing would renew the modification time.
    times[0].tv_sec -= 600;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path_of(".zirk_dedora_state.json.tmp-Ab12Cd").toLocal8Bit().constData(), times, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, path_of("notes.tmp-AAAAAA").toLocal8Bit().constData(), times, 0), 0);
    start(412, 915);
    EXPECT_FALSE(file_exists(".zirk_dedora_state.json.tmp-Ab12Cd"));
    EXPECT_TRUE(file_exists(".zirk_dedora_history.json.tmp-Zz99Yy")) << "a write that may be under way was swept";
    EXPECT_TRUE(file_exists("notes.tmp-AAAAAA"));
    EXPECT_EQ(c().current_view(), QStringLiteral("resume"));
}

TEST_F(SaveFailures, ANameTypedAtTheSetupStopsAtSixtyCharacters) {
    start(412, 915);
    c()._show_setup(GameMode::Zirk);
    pump();
    QLineEdit* name = field(QStringLiteral("Имя игрока"));
    ASSERT_NE(name, nullptr);
    // Types 80 characters; the field must keep the first 60 and drop the other 20.
    type(name, QString(80, QLatin1Char('z')));
    EXPECT_EQ(name->text(), QString(60, QLatin1Char('z')));
}

}  // namespace
}  // namespace zirk::testing

namespace zirk::testing {
namespace {

// Keys never reach what lies under a dialog: the focus lives in its card from the moment
// it opens, Tab and Shift+Tab go round its buttons, Space and Enter press the focused one,
// Escape cancels, and the focus comes back when it closes.
TEST_F(SaveFailures, TheKeyboardStaysInAnOpenDialog) {
    write_state(running_game());
    start(412, 915);
    ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
    // Compared again after the keys below, to show that none of them changed the game.
    const json before = c().game_state();
    QAbstractButton* plus = button(QStringLiteral("ПЛЮС"));
    ASSERT_NE(plus, nullptr);
    QAbstractButton* finish = button(QStringLiteral("ЗАВЕРШИТЬ ИГРУ"));
    ASSERT_NE(finish, nullptr);
    // Gives the opening button the focus, so the test can check that it returns there after
    // closing.
    focus(finish);
    QTest::keyClick(finish, Qt::Key_Space);  // opened from the keyboard
    pump();
    ASSERT_NE(top_dialog(), nullptr);
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(), QStringLiteral("ОТМЕНА")) << "the focus did not move to the cancelling button";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text(), QStringLiteral("ЗАВЕРШИТЬ"));
    // With two buttons the second Tab wraps round: ОТМЕНА, ЗАВЕРШИТЬ, ОТМЕНА.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text(), QStringLiteral("ОТМЕНА"));
    // Two steps back also make a full round and end on ОТМЕНА, the button that Space then presses.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text(), QStringLiteral("ОТМЕНА"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    pump();
    EXPECT_TRUE(dialogs().isEmpty()) << "Space did not press the focused cancelling button";
    EXPECT_EQ(c().game_state(), before) << "a key reached the game under the dialog";
    EXPECT_EQ(c().current_view(), QStringLiteral("game"));
    EXPECT_EQ(QApplication::focusWidget(), finish) << "the focus did not come back";

    ASSERT_TRUE(click(QStringLiteral("ЗАВЕРШИТЬ ИГРУ")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    pump();
    EXPECT_TRUE(dialogs().isEmpty()) << "Escape did not cancel";
    EXPECT_EQ(c().current_view(), QStringLiteral("game"));

    // A notice has a single button, so the focus must start there and Enter must close it.
    c()._toast(QStringLiteral("Проверка"));
    pump();
    EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text(), QStringLiteral("ПОНЯТНО"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    pump();
    EXPECT_TRUE(dialogs().isEmpty()) << "Enter did not press the only button";
    EXPECT_EQ(c().game_state(), before);
}

}  // namespace
}  // namespace zirk::testing
