// The resume screen (continue or throw away a running game) and the settings screen (three
// switches written at once, clearing the archive).
#include "screens/support/controller_fixture.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "ui/widgets.h"

namespace zirk::testing {
namespace {

// Drives the controller through a stored game and through the settings, pressing buttons by their
// visible text, then checking the view, the open dialogs and the files on disk. The resume tests
// store running_game() before start(), because the first view depends on what the state file
// holds. The settings tests start first and then call _show_settings() directly. Where a test
// starts twice, destroy() comes in between, so the second controller has nothing but the files to
// go by.
json running_game(const char* mode) {
    json g = json::object();
    // A null mode leaves the key out altogether, which is a different case from a key with an
    // unknown value.
    if (mode != nullptr) g["mode"] = mode;
    g["status"] = "running";
    // The balances and the bank add up to zero: 100 - 100 + 0.
    g["players"] = json::array({json{{"name", "Аня"}, {"balance", 100}}, json{{"name", "Боря"}, {"balance", -100}}});
    g["current_index"] = 1;
    g["direction"] = 1;
    g["bank"] = 0;
    g["plus_cost"] = 100;
    // One log entry that fits the state above: before it both balances were 0 and the turn was at
    // index 0; a plus of 100 gave 100 and -100 and moved the turn to index 1.
    g["history"] = json::array({json{{"type", "plus"},
                                     {"timestamp", 1714564800.0},
                                     {"time_text", "12:00:00"},
                                     {"text", "Аня +100"},
                                     {"before", json{{"players", json::array({json{{"name", "Аня"}, {"balance", 0}},
                                                                              json{{"name", "Боря"}, {"balance", 0}}})},
                                                     {"bank", 0},
                                                     {"current_index", 0},
                                                     {"direction", 1}}}}});
    return g;
}

class ResumeScreen : public ControllerTest {};

TEST_F(ResumeScreen, ShowsTheModeOfTheStoredGame) {
    struct Case {
        const char* mode;  // null: no "mode" key
        const char* shown;
    };
    // The two fallbacks differ: a missing mode shows as ЗИРК, while an unknown one such as
    // "snooker" shows as КОЛХОЗ.
    const Case cases[] = {{"zirk", "ЗИРК"}, {"kolhoz", "КОЛХОЗ"}, {nullptr, "ЗИРК"}, {"snooker", "КОЛХОЗ"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        // The file must be in place before start(), which picks the first view from it.
        write_state(running_game(k.mode));
        start(412, 915);
        ASSERT_EQ(c().current_view(), "resume");
        auto* mode = by_name<QLabel>(QStringLiteral("ResumeMode"));
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->text(), QString::fromUtf8(k.shown));
        EXPECT_TRUE(shows_text(QStringLiteral("Есть незавершённая игра")));
        EXPECT_EQ(by_name(QStringLiteral("HeaderBar")), nullptr) << "the resume screen has no header";
        EXPECT_EQ(c().current_scroll(), nullptr) << "the resume screen does not scroll";
        // The stored game is not taken into memory until the player chooses to continue.
        EXPECT_TRUE(c().game_state().empty());
        // Ends this controller so that the next case starts afresh on its own file.
        destroy();
    }
}

TEST_F(ResumeScreen, ContinueOpensTheGameWithItsLog) {
    // Kept in memory, so the loaded game is compared with what was written and not with a file the
    // controller may have rewritten.
    const json stored = running_game("zirk");
    write_state(stored);
    start(412, 915);
    ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
    EXPECT_EQ(c().current_view(), "game");
    EXPECT_EQ(c().game_state()["history"], stored["history"]) << "undo must still have the log to work on";
    EXPECT_EQ(c().game_state()["players"], stored["players"]);
    EXPECT_TRUE(file_exists(SAVE_PATH));
}

TEST_F(ResumeScreen, StartingAnewAsksAndDeletesOnlyOnConfirm) {
    write_state(running_game("kolhoz"));
    // The raw contents are kept, so even a rewrite of the same game in another layout would fail
    // the check after cancelling.
    const auto before = read_file(SAVE_PATH);
    start(412, 915);

    ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ НОВУЮ")));
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialog_title(top_dialog()), "НОВАЯ ИГРА");
    EXPECT_EQ(dialog_message(top_dialog()), "Незавершённая игра будет удалена. Начать новую игру?");
    ASSERT_TRUE(click(QStringLiteral("ОТМЕНА")));
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(c().current_view(), "resume");
    EXPECT_EQ(read_file(SAVE_PATH), before) << "cancelling must leave the game file untouched";

    ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ НОВУЮ")));
    // The dialog's confirming button has the same text: the top-most one is pressed.
    ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ НОВУЮ")));
    EXPECT_FALSE(file_exists(SAVE_PATH));
    EXPECT_EQ(c().current_view(), "home");
    EXPECT_FALSE(file_exists(HISTORY_PATH)) << "a thrown-away game is not archived";

    // A second start shows that the choice holds on disk and not just in the memory of the first
    // controller.
    destroy();
    start(412, 915);
    EXPECT_EQ(c().current_view(), "home") << "the next start opens home";
}

class SettingsScreen : public ControllerTest {
protected:
    void open() {
        start(412, 915);
        c()._show_settings();
        pump();
    }
    // Finds a switch by its accessible name, or gives null. The tests look it up anew for each
    // use, so no pointer is kept across a rebuilt screen.
    ui::KitToggle* toggle(const char* title) {
        for (auto* t : all<ui::KitToggle>()) {
            if (t->accessibleName() == QString::fromUtf8(title)) return t;
        }
        return nullptr;
    }
    // Counts the recorded plays on the Ui channel; sounds on other channels do not add to it.
    std::size_t clicks() const {
        std::size_t n = 0;
        for (const auto& play : sound.plays) n += play.channel == platform::SoundChannel::Ui ? 1 : 0;
        return n;
    }
};

TEST_F(SettingsScreen, SwitchesStartFromTheFileAndWriteEveryKey) {
    open();
    EXPECT_EQ(c().current_view(), "settings");
    for (const char* title : {"Звук кнопок", "Звуки игровых действий", "Вибрация", "Подтверждать завершение"}) {
        ASSERT_NE(toggle(title), nullptr) << title;
        EXPECT_TRUE(toggle(title)->is_on()) << title << " must be on without a settings file";
        EXPECT_GE(toggle(title)->minimumSizeHint().width(), 48);
        EXPECT_GE(toggle(title)->minimumSizeHint().height(), 38);
    }
    // Showing the defaults must not write them: the file appears with the first change.
    EXPECT_FALSE(file_exists(SETTINGS_PATH));

    // Drops what was played so far, so the counts below cover just the presses that follow.
    sound.plays.clear();
    click(toggle("Звук кнопок"));
    EXPECT_FALSE(toggle("Звук кнопок")->is_on());
    EXPECT_EQ(clicks(), 0u) << "a switch makes no click, even while button sounds are on";
    const json written = read_json(SETTINGS_PATH);
    // The whole object is compared: one press must store the untouched switches and the id too,
    // and an extra key would fail as well.
    EXPECT_EQ(written, (json{{"ui_sounds", false},
                             {"game_sounds", true},
                             {"haptics", true},
                             {"confirm_finish", true},
                             {"app_data_id", APP_DATA_ID}}));

    click(toggle("Подтверждать завершение"));
    const json both = read_json(SETTINGS_PATH);
    EXPECT_EQ(both["ui_sounds"], false) << "the second switch must not undo the first";
    EXPECT_EQ(both["confirm_finish"], false);
    EXPECT_EQ(both["game_sounds"], true);

    // The next button press is silent.
    ASSERT_TRUE(click(QStringLiteral("Назад")));
    EXPECT_EQ(c().current_view(), "home");
    // Still counted from the clear above, so this covers both switches and the press of Назад.
    EXPECT_EQ(clicks(), 0u);

    // Opening the screen again reads the file again.
    c()._show_settings();
    pump();
    EXPECT_FALSE(toggle("Звук кнопок")->is_on());
    EXPECT_TRUE(toggle("Звуки игровых действий")->is_on());
    EXPECT_FALSE(toggle("Подтверждать завершение")->is_on());
}

TEST_F(SettingsScreen, TheBrandCardNamesThisSystemAndTheVersion) {
    open();
    auto* card = by_name(QStringLiteral("SettingsBrandCard"));
    ASSERT_NE(card, nullptr);
    QStringList lines;
    for (auto* l : card->findChildren<ui::KitLabel*>()) lines << l->text();
    // Comparing the full list also catches an extra label or a changed order.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ZIRK Dedora"), QStringLiteral("Локальная Linux-версия"),
                                  QStringLiteral("Версия ") + QStringLiteral(ZIRK_PROJECT_VERSION)}));
    auto* version = by_name<ui::KitLabel>(QStringLiteral("SettingsVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->color(), ui::MUTED);
    EXPECT_EQ(version->font().pixelSize(), 11);
}

TEST_F(SettingsScreen, ClearingTheArchiveAsksThenReports) {
    write_file(HISTORY_PATH, "[{\"mode\": \"zirk\"}]");
    open();
    ASSERT_TRUE(click(QStringLiteral("ОЧИСТИТЬ ИСТОРИЮ ИГР")));
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialog_title(top_dialog()), "ОЧИСТИТЬ ИСТОРИЮ");
    EXPECT_EQ(dialog_message(top_dialog()), "Удалить всю историю завершённых игр? Это действие нельзя отменить.");
    ASSERT_TRUE(click(QStringLiteral("ОТМЕНА")));
    EXPECT_TRUE(file_exists(HISTORY_PATH)) << "cancelling must keep the archive";
    EXPECT_TRUE(dialogs().isEmpty());

    // With and without an archive to delete, the same notice.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "an archive" : "no archive");
        // The first round finds the archive because the cancel above kept it; the second finds
        // none because the first deleted it.
        ASSERT_TRUE(click(QStringLiteral("ОЧИСТИТЬ ИСТОРИЮ ИГР")));
        ASSERT_TRUE(click(QStringLiteral("УДАЛИТЬ")));
        EXPECT_FALSE(file_exists(HISTORY_PATH));
        ASSERT_EQ(dialogs().size(), 1) << "only the notice is left on screen";
        EXPECT_EQ(dialog_title(top_dialog()), "ГОТОВО");
        EXPECT_EQ(dialog_message(top_dialog()), "История игр очищена.");
        // The notice must be closed before the next round, whose dialog count would otherwise
        // include it.
        ASSERT_TRUE(click(QStringLiteral("ПОНЯТНО")));
        EXPECT_EQ(c().current_view(), "settings");
    }

    // The completed-games screen then says there is nothing.
    c()._show_completed_history();
    pump();
    EXPECT_NE(label(QStringLiteral("Сохранённых игр пока нет")), nullptr);
}

// A folder with another folder inside takes the archive's name. Being non-empty, it withstands a
// plain remove, even one that would delete an empty folder, so the failure needs no special
// permissions.
TEST_F(SettingsScreen, AnArchiveThatCouldNotBeDeletedIsNotReportedCleared) {
    // Something that cannot be deleted as a file stands where the archive goes.
    ASSERT_TRUE(QDir(data_dir()).mkpath(QString::fromUtf8(HISTORY_PATH) + QStringLiteral("/inner")));
    open();
    ASSERT_TRUE(click(QStringLiteral("ОЧИСТИТЬ ИСТОРИЮ ИГР")));
    ASSERT_TRUE(click(QStringLiteral("УДАЛИТЬ")));
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_NE(dialog_message(top_dialog()), "История игр очищена.");
    EXPECT_EQ(dialog_message(top_dialog()), "Не удалось очистить историю игр.");
    EXPECT_EQ(c().current_view(), "settings");
}

}  // namespace
}  // namespace zirk::testing
