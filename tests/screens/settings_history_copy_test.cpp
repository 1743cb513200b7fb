// Saving a copy of the archive and restoring from one on the settings screen: real presses,
// the fake file dialogs and real files in the data folder and beside it.
#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <QDir>
#include <QTemporaryDir>

#include "storage/json_text.h"
#include "screens/support/controller_fixture.h"
#include "ui/widgets.h"

namespace zirk::testing {
namespace {

const QString SAVE = QStringLiteral("СОХРАНИТЬ КОПИЮ ИСТОРИИ");
const QString RESTORE = QStringLiteral("ВОССТАНОВИТЬ ИЗ КОПИИ");
const QString CLEAR = QStringLiteral("ОЧИСТИТЬ ИСТОРИЮ ИГР");

json finished(const std::string& completed, const std::string& first) {
    return json{{"status", "completed"},
                {"mode", "kolhoz"},
                {"created_at", "2024-04-30T20:00:00"},
                {"completed_at", completed},
                {"players", json::array({{{"name", first}, {"balance", 150}}, {{"name", "Пётр"}, {"balance", -150}}})},
                {"history", json::array({{{"type", "plus"}, {"text", "Иван: ПЛЮС +150 ₽"}, {"timestamp", 1714589400.5}}})},
                {"settlement", json::array({{{"from", "Пётр"}, {"to", first}, {"amount", 150}}})}};
}

// Makes the next writes fail part way, as a full disk would, for the life of the object.
class DiskFull {
public:
    explicit DiskFull(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~DiskFull() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    struct rlimit saved_ {};
    void (*old_handler_)(int) = nullptr;
};

class SettingsHistoryCopy : public ControllerTest {
protected:
    // Somewhere outside the data folder, as the user's documents would be.
    QTemporaryDir outside;
    QString outside_path(const char* name) const { return QDir(outside.path()).filePath(QString::fromUtf8(name)); }

    void open() {
        start(412, 915);
        c()._show_settings();
        pump();
    }
    // Completes the games into the archive as the settlement screen does.
    void archive(std::initializer_list<json> games) {
        for (json g : games) ASSERT_TRUE(append_history(std::filesystem::path(data_dir().toStdString()), g));
    }
    std::string archive_bytes() const { return read_file(HISTORY_PATH).value_or("(no archive)"); }
    std::size_t clicks() const {
        std::size_t n = 0;
        for (const auto& play : sound.plays) n += play.channel == platform::SoundChannel::Ui ? 1 : 0;
        return n;
    }
    // The message of the toast on top, after which it is closed; empty when none is up.
    QString toast_and_close() {
        DialogOverlay* top = top_dialog();
        if (top == nullptr) return {};
        const QString message = dialog_message(top);
        EXPECT_EQ(dialog_title(top), "ZIRK Dedora");
        EXPECT_TRUE(click(QStringLiteral("ПОНЯТНО")));
        EXPECT_TRUE(dialogs().isEmpty());
        return message;
    }
};

TEST_F(SettingsHistoryCopy, TwoFullWidthButtonsAboveClearingThatClick) {
    open();
    QAbstractButton* save = button(SAVE);
    QAbstractButton* restore = button(RESTORE);
    QAbstractButton* clear = button(CLEAR);
    ASSERT_NE(save, nullptr);
    ASSERT_NE(restore, nullptr);
    ASSERT_NE(clear, nullptr);
    const auto top_of = [this](QWidget* w) { return w->mapTo(&c(), QPoint(0, 0)).y(); };
    EXPECT_LT(top_of(save), top_of(restore));
    EXPECT_LT(top_of(restore), top_of(clear)) << "the copy buttons belong above the clearing button";
    for (QAbstractButton* b : {save, restore}) {
        EXPECT_EQ(b->width(), clear->width()) << b->text().toStdString() << " is not full width";
        EXPECT_EQ(b->height(), clear->height());
        EXPECT_EQ(b->font().pixelSize(), clear->font().pixelSize());
    }
    auto* save_kit = qobject_cast<ui::KitButton*>(save);
    auto* restore_kit = qobject_cast<ui::KitButton*>(restore);
    ASSERT_NE(save_kit, nullptr);
    ASSERT_NE(restore_kit, nullptr);
    EXPECT_EQ(save_kit->kind(), restore_kit->kind()) << "the two copy buttons are of one kind";

    // Each press clicks first, then asks (here: cancelled).
    archive({finished("2024-05-01T21:00:00", "Иван")});
    for (const QString& text : {SAVE, RESTORE}) {
        sound.plays.clear();
        bool clicked_before_asking = false;
        file_chooser.on_ask = [&] { clicked_before_asking = clicks() == 1; };
        ASSERT_TRUE(click(text));
        EXPECT_TRUE(clicked_before_asking) << text.toStdString() << ": no click before the dialog";
        EXPECT_EQ(clicks(), 1u);
    }
}

// A phone replaced: the archive saved to a file, the archive lost, the copy restored.
TEST_F(SettingsHistoryCopy, SaveThenRestoreIntoAnEmptyArchiveGivesBackTheSameBytes) {
    archive({finished("2024-05-01T21:00:00", "Иван"), finished("2024-05-02T21:00:00", "Анна"),
             finished("2024-05-03T21:00:00", "Сергей")});
    const std::string original = archive_bytes();
    open();

    file_chooser.save_answer = outside_path("zirk-dedora-history-2024-05-01.json");
    ASSERT_TRUE(click(SAVE));
    ASSERT_EQ(file_chooser.suggested_names.size(), 1u);
    EXPECT_EQ(file_chooser.suggested_names[0], "zirk-dedora-history-2024-05-01.json") << "not today's date from the clock";
    EXPECT_EQ(toast_and_close(), "Копия истории сохранена. Игр: 3.");
    QFile copy(file_chooser.save_answer);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll().toStdString(), original);
    EXPECT_EQ(c().current_view(), "settings");

    // The clock says another day: the name follows it.
    clock.value.local_iso = "2025-01-09T08:15:00";
    file_chooser.save_answer.clear();
    ASSERT_TRUE(click(SAVE));
    EXPECT_EQ(file_chooser.suggested_names.back(), "zirk-dedora-history-2025-01-09.json");
    EXPECT_TRUE(dialogs().isEmpty()) << "a cancelled dialog must show nothing";

    ASSERT_TRUE(click(CLEAR));
    ASSERT_TRUE(click(QStringLiteral("УДАЛИТЬ")));
    ASSERT_TRUE(click(QStringLiteral("ПОНЯТНО")));
    ASSERT_FALSE(file_exists(HISTORY_PATH));

    file_chooser.open_answer = outside_path("zirk-dedora-history-2024-05-01.json");
    ASSERT_TRUE(click(RESTORE));
    EXPECT_EQ(file_chooser.opens, 1);
    EXPECT_EQ(toast_and_close(), "Восстановлено игр: 3.");
    EXPECT_EQ(archive_bytes(), original) << "the restored archive is not the archive that was saved";

    // The completed-games screen shows them again, newest first.
    c()._show_completed_history();
    pump();
    QList<QWidget*> panels = c().findChildren<QWidget*>(QStringLiteral("HistoryPanel"));
    std::sort(panels.begin(), panels.end(),
              [this](QWidget* a, QWidget* b) { return a->mapTo(&c(), QPoint()).y() < b->mapTo(&c(), QPoint()).y(); });
    QStringList titles;
    for (QWidget* p : panels) titles << p->property("history_lines").toStringList().value(0);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("КОЛХОЗ  •  2024-05-03T21:00:00"),
                                   QStringLiteral("КОЛХОЗ  •  2024-05-02T21:00:00"),
                                   QStringLiteral("КОЛХОЗ  •  2024-05-01T21:00:00")}));
}

TEST_F(SettingsHistoryCopy, RestoringAnOverlappingCopyDoublesNothing) {
    archive({finished("2024-05-01T21:00:00", "Иван"), finished("2024-05-03T21:00:00", "Сергей")});
    const json own = load_completed_history(std::filesystem::path(data_dir().toStdString()));
    json copy = json::array({finished("2024-05-04T21:00:00", "Ёлкин"), own[0], finished("2024-05-02T21:00:00", "Анна")});
    QFile file(outside_path("copy.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(to_file_text(copy)));
    file.close();
    open();

    file_chooser.open_answer = file.fileName();
    ASSERT_TRUE(click(RESTORE));
    EXPECT_EQ(toast_and_close(), "Восстановлено игр: 2.");
    const json after = read_json(HISTORY_PATH);
    ASSERT_EQ(after.size(), 4u) << "a game was doubled or lost";
    std::vector<std::string> order;
    for (const json& g : after) order.push_back(g["completed_at"].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"2024-05-04T21:00:00", "2024-05-03T21:00:00", "2024-05-02T21:00:00",
                                               "2024-05-01T21:00:00"}));
    EXPECT_EQ(after[1], own[0]);
    EXPECT_EQ(after[3], own[1]);

    ASSERT_TRUE(click(RESTORE));
    EXPECT_EQ(toast_and_close(), "Все игры из копии уже есть в истории.");
    EXPECT_EQ(read_json(HISTORY_PATH), after);
}

TEST_F(SettingsHistoryCopy, RestoringIntoADamagedArchiveSetsItAsideFirst) {
    write_file(HISTORY_PATH, "[{\"mode\": \"zirk\", \"completed_at\": ");
    QFile file(outside_path("copy.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(to_file_text(json::array({finished("2024-05-02T21:00:00", "Анна")}))));
    file.close();
    open();

    file_chooser.open_answer = file.fileName();
    ASSERT_TRUE(click(RESTORE));
    EXPECT_EQ(toast_and_close(), "Восстановлено игр: 1.");
    const std::string aside = std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-120000";  // the clock's time
    EXPECT_EQ(read_file(aside.c_str()).value_or(""), "[{\"mode\": \"zirk\", \"completed_at\": ")
        << "the damaged archive was not kept aside";
    EXPECT_EQ(read_json(HISTORY_PATH).size(), 1u);
}

TEST_F(SettingsHistoryCopy, EveryRefusalAndFailureIsSaid) {
    open();
    // Nothing to save: said at once, no dialog.
    ASSERT_TRUE(click(SAVE));
    EXPECT_TRUE(file_chooser.suggested_names.empty()) << "a dialog was opened for an empty archive";
    EXPECT_EQ(toast_and_close(), "История игр пуста — сохранять нечего.");
    write_file(HISTORY_PATH, "[1, {\"status\": \"running\"}]");
    ASSERT_TRUE(click(SAVE));
    EXPECT_TRUE(file_chooser.suggested_names.empty());
    EXPECT_EQ(toast_and_close(), "История игр пуста — сохранять нечего.");

    archive({finished("2024-05-01T21:00:00", std::string(20000, 'Z'))});
    // A copy that cannot be written.
    write_file("plain", "x");
    file_chooser.save_answer = path_of("plain") + QStringLiteral("/copy.json");
    ASSERT_TRUE(click(SAVE));
    EXPECT_EQ(toast_and_close(), "Не удалось сохранить копию истории.");
    file_chooser.save_answer = outside_path("copy.json");
    {
        DiskFull full(4096);
        ASSERT_TRUE(click(SAVE));
    }
    EXPECT_EQ(toast_and_close(), "Не удалось сохранить копию истории.");
    EXPECT_FALSE(QFile::exists(outside_path("copy.json")));

    // Files that are not copies leave the archive as it was.
    const std::string before = archive_bytes();
    const struct {
        const char* name;
        std::string content;
    } not_copies[] = {
        {"settings.json", "{\"ui_sounds\": true}"},
        {"empty.json", "[]"},
        {"broken.json", "[{\"status\": \"completed\","},
        {"nul.json", std::string("[{\"status\": \"completed\"}]\0", 27)},
    };
    for (const auto& c : not_copies) {
        SCOPED_TRACE(c.name);
        QFile f(outside_path(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content.data(), static_cast<qint64>(c.content.size()));
        f.close();
        file_chooser.open_answer = f.fileName();
        ASSERT_TRUE(click(RESTORE));
        EXPECT_EQ(toast_and_close(), "Файл не является копией истории ZIRK Dedora.");
        EXPECT_EQ(archive_bytes(), before);
    }

    // A restore whose write fails keeps the archive.
    QFile big(outside_path("big.json"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray::fromStdString(to_file_text(json::array({finished("2024-06-01T21:00:00", std::string(20000, 'Y'))}))));
    big.close();
    file_chooser.open_answer = big.fileName();
    {
        DiskFull full(4096);
        ASSERT_TRUE(click(RESTORE));
    }
    EXPECT_EQ(toast_and_close(), "Не удалось восстановить историю из копии.");
    EXPECT_EQ(archive_bytes(), before);

    // A cancelled open dialog does nothing at all.
    file_chooser.open_answer.clear();
    ASSERT_TRUE(click(RESTORE));
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(archive_bytes(), before);
    EXPECT_EQ(c().current_view(), "settings");
}

}  // namespace
}  // namespace zirk::testing
