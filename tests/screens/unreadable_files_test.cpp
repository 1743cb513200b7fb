// A game file or a settings file that is there but cannot be opened or read is no damaged
// file: the user is told at start-up, nothing sets it aside, deletes it or writes over it,
// a new game is refused while it stays so, and a change of settings holds for the run
// only. Through the real controller, with files that fail as they do for a superuser too.
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <QAbstractButton>
#include <QLineEdit>
#include <QList>
#include <QString>

#include "screens/support/controller_fixture.h"
#include "storage/temp_folder.h"
#include "ui/buttons.h"

namespace zirk::testing {
namespace {

namespace fs = std::filesystem;

// A way for a data file to be there and not be readable.
struct Unreadable {
    const char* what;
    std::function<void(const fs::path&)> make;
};

const Unreadable UNREADABLE[] = {
    {"a folder in its place", [](const fs::path& file) { fs::create_directory(file); }},
    {"a file that cannot be opened", make_unopenable},
    {"a file whose every read fails", make_unreadable},
    {"a link to a file that is gone", [](const fs::path& file) { fs::create_symlink("gone.json", file); }},
};

// What stands at a path, told so that any change to it shows: its kind, where a link leads,
// the bytes of a file.
std::string entry_at(const fs::path& file) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(file, ec);
    if (fs::is_symlink(st)) return "link to " + fs::read_symlink(file, ec).string();
    if (fs::is_directory(st)) return "folder";
    if (fs::is_regular_file(st)) return "file " + read_bytes(file);
    return "nothing";
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    return out;
}

class UnreadableFiles : public ControllerTest {
protected:
    fs::path folder() const { return fs::path(data_dir().toStdString()); }
    QString message_with_file(const char* message, const char* file) {
        return QString::fromUtf8(message) + QLatin1Char('\n') + c().files().data_file_line(file);
    }
    void dismiss() {
        while (QAbstractButton* b = button(QStringLiteral("ПОНЯТНО"))) click(b);
    }
    ui::KitToggle* toggle(const QString& title) {
        for (auto* t : all<ui::KitToggle>()) {
            if (t->accessibleName() == title) return t;
        }
        return nullptr;
    }
    void set_up_two_players() {
        c()._show_setup(GameMode::Zirk);
        pump();
        QList<QLineEdit*> names;
        for (QLineEdit* e : fields()) {
            if (e->placeholderText() == QStringLiteral("Имя игрока")) names << e;
        }
        ASSERT_EQ(names.size(), 2);
        type(names[0], QStringLiteral("Anna"));
        type(names[1], QStringLiteral("Boris"));
    }
};

TEST_F(UnreadableFiles, AGameFileThatCannotBeReadIsToldKeptAndNeverWrittenOver) {
    for (const Unreadable& way : UNREADABLE) {
        SCOPED_TRACE(way.what);
        const fs::path file = folder() / SAVE_PATH;
        way.make(file);
        const std::string before = entry_at(file);
        start(412, 915);
        EXPECT_EQ(c().current_view(), QStringLiteral("home"));
        EXPECT_EQ(dialog_message(top_dialog()), message_with_file(GAME_UNREADABLE_MESSAGE, SAVE_PATH));
        EXPECT_EQ(dialogs().size(), 1);
        dismiss();

        set_up_two_players();
        for (int press = 0; press < 2; ++press) {
            ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
            EXPECT_EQ(c().current_view(), QStringLiteral("setup")) << "a new game started over the unread file";
            EXPECT_EQ(dialog_message(top_dialog()), message_with_file(GAME_UNREADABLE_MESSAGE, SAVE_PATH));
            dismiss();
        }
        EXPECT_EQ(entry_at(file), before);
        EXPECT_EQ(names_in(folder()), std::vector<std::string>{SAVE_PATH}) << "something was set aside or left";

        // Once the file is gone (the user moved it), the next press starts the game.
        std::error_code ec;
        fs::remove(file, ec);
        ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
        EXPECT_EQ(c().current_view(), QStringLiteral("game"));
        EXPECT_TRUE(dialogs().isEmpty());
        EXPECT_EQ(read_text(read_array(read_json(SAVE_PATH), "players")[0], "name", ""), "Anna");
        destroy();
        fs::remove(file, ec);
    }
}

TEST_F(UnreadableFiles, ASettingsFileThatCannotBeReadGivesTheDefaultsAndAChangeHoldsForTheRunOnly) {
    for (const Unreadable& way : UNREADABLE) {
        SCOPED_TRACE(way.what);
        const fs::path file = folder() / SETTINGS_PATH;
        way.make(file);
        const std::string before = entry_at(file);
        start(412, 915);
        EXPECT_EQ(c().current_view(), QStringLiteral("home"));
        EXPECT_EQ(dialog_message(top_dialog()), message_with_file(SETTINGS_UNREADABLE_MESSAGE, SETTINGS_PATH));
        dismiss();

        c()._show_settings();
        pump();
        ui::KitToggle* sounds = toggle(QStringLiteral("Звук кнопок"));
        ASSERT_NE(sounds, nullptr);
        EXPECT_TRUE(sounds->is_on()) << "the defaults stand for a file not read";
        click(sounds);
        EXPECT_EQ(dialog_message(top_dialog()), QString::fromUtf8(SETTINGS_KEPT_FOR_RUN_MESSAGE));
        dismiss();
        EXPECT_EQ(entry_at(file), before) << "the settings file was written over";

        // The change counts for the rest of the run: the next press is silent, and the
        // screen built again shows it.
        sound.plays.clear();
        ASSERT_TRUE(click(QStringLiteral("Назад")));
        EXPECT_EQ(c().current_view(), QStringLiteral("home"));
        EXPECT_TRUE(sound.plays.empty());
        c()._show_settings();
        pump();
        EXPECT_FALSE(toggle(QStringLiteral("Звук кнопок"))->is_on());
        EXPECT_TRUE(toggle(QStringLiteral("Вибрация"))->is_on());
        EXPECT_EQ(names_in(folder()), std::vector<std::string>{SETTINGS_PATH});
        destroy();
        std::error_code ec;
        fs::remove(file, ec);
    }
}

TEST_F(UnreadableFiles, BothFilesUnreadableAreToldInOneMessage) {
    make_unreadable(folder() / SAVE_PATH);
    fs::create_directory(folder() / SETTINGS_PATH);
    start(412, 915);
    EXPECT_EQ(c().current_view(), QStringLiteral("home"));
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialog_message(top_dialog()), message_with_file(GAME_UNREADABLE_MESSAGE, SAVE_PATH) +
                                                QStringLiteral("\n\n") +
                                                message_with_file(SETTINGS_UNREADABLE_MESSAGE, SETTINGS_PATH));
}

}  // namespace
}  // namespace zirk::testing
