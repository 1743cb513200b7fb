// Saving a copy of the archive into the user's documents from the settings screen, the list
// of the kept copies and restoring from one of them or from another file: real presses, a
// fake documents folder, the fake file dialog and real files.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTime>
#include <QTemporaryDir>
#include <QTest>

#include "storage/data_files.h"
#include "storage/json_text.h"
#include "screens/support/controller_fixture.h"
#include "screens/support/kept_files_fixture.h"
#include "support/damaged_archives.h"
#include "support/disk_full.h"
#include "ui/widgets.h"

namespace zirk::testing {
namespace {

const QString SAVE = QStringLiteral("СОХРАНИТЬ КОПИЮ ИСТОРИИ");
const QString RESTORE = QStringLiteral("ВОССТАНОВИТЬ ИЗ КОПИИ");
const QString CLEAR = QStringLiteral("ОЧИСТИТЬ ИСТОРИЮ ИГР");
const QString OTHER = QStringLiteral("ДРУГОЙ ФАЙЛ…");
const QString FOLDER_LINE = QStringLiteral("Папка: ~/Документы/ZIRK Dedora");

json finished(const std::string& completed, const std::string& first) {
    return json{{"status", "completed"},
                {"mode", "kolhoz"},
                {"created_at", "2024-04-30T20:00:00"},
                {"completed_at", completed},
                {"players", json::array({{{"name", first}, {"balance", 150}}, {{"name", "Пётр"}, {"balance", -150}}})},
                {"history", json::array({{{"type", "plus"}, {"text", "Иван: ПЛЮС +150 ₽"}, {"timestamp", 1714589400.5}}})},
                {"settlement", json::array({{{"from", "Пётр"}, {"to", first}, {"amount", 150}}})}};
}

class SettingsHistoryCopy : public KeptFilesTest {
protected:
    // Somewhere outside the data folder, as the user's documents would be.
    QTemporaryDir outside;
    QString outside_path(const char* name) const { return QDir(outside.path()).filePath(QString::fromUtf8(name)); }

    static void put(const QString& path, const std::string& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // The texts of the copies listed, top to bottom.
    QStringList listed() {
        QStringList out;
        for (QAbstractButton* b : all_named<QAbstractButton>(QStringLiteral("HistoryCopy"))) out << b->text();
        return out;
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

    // Each press clicks: saving saves at once, restoring opens the list of copies.
    archive({finished("2024-05-01T21:00:00", "Иван")});
    sound.plays.clear();
    ASSERT_TRUE(click(SAVE));
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(toast_and_close(), QStringLiteral("Копия истории сохранена. Игр: 1.\n") + FOLDER_LINE);
    sound.plays.clear();
    ASSERT_TRUE(click(RESTORE));
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(c().current_view(), "history_copies");
    EXPECT_EQ(file_chooser.opens, 0) << "a file dialog was opened before the list of copies";
}

// A phone replaced: the archive saved to a file, the archive lost, the copy restored.
TEST_F(SettingsHistoryCopy, SaveThenRestoreIntoAnEmptyArchiveGivesBackTheSameBytes) {
    archive({finished("2024-05-01T21:00:00", "Иван"), finished("2024-05-02T21:00:00", "Анна"),
             finished("2024-05-03T21:00:00", "Сергей")});
    const std::string original = archive_bytes();
    open();

    // Saved at once into the documents, named for the clock's time, the folder said.
    ASSERT_TRUE(click(SAVE));
    EXPECT_EQ(toast_and_close(), QStringLiteral("Копия истории сохранена. Игр: 3.\n") + FOLDER_LINE);
    EXPECT_EQ(kept_names(), QStringList{QStringLiteral("zirk-dedora-history-2024-05-01-120000.json")});
    EXPECT_EQ(bytes_of(kept(QStringLiteral("zirk-dedora-history-2024-05-01-120000.json"))), original);
    EXPECT_EQ(c().current_view(), "settings");
    EXPECT_EQ(file_chooser.opens, 0) << "saving asked where";

    // Within the same second: a name of its own, the first copy untouched. Another time:
    // the name follows the clock.
    put(kept(QStringLiteral("zirk-dedora-history-2024-05-01-120000-2.json")), "not ours");
    ASSERT_TRUE(click(SAVE));
    EXPECT_EQ(toast_and_close(), QStringLiteral("Копия истории сохранена. Игр: 3.\n") + FOLDER_LINE);
    EXPECT_EQ(bytes_of(kept(QStringLiteral("zirk-dedora-history-2024-05-01-120000-2.json"))), "not ours");
    EXPECT_EQ(bytes_of(kept(QStringLiteral("zirk-dedora-history-2024-05-01-120000-3.json"))), original);
    clock.value.local_iso = "2025-01-09T08:15:30";
    ASSERT_TRUE(click(SAVE));
    EXPECT_TRUE(QFile::exists(kept(QStringLiteral("zirk-dedora-history-2025-01-09-081530.json"))));
    ASSERT_TRUE(click(QStringLiteral("ПОНЯТНО")));

    ASSERT_TRUE(click(CLEAR));
    ASSERT_TRUE(click(QStringLiteral("УДАЛИТЬ")));
    ASSERT_TRUE(click(QStringLiteral("ПОНЯТНО")));
    ASSERT_FALSE(file_exists(HISTORY_PATH));

    // The list, newest first, read from the copies (the file that is not one left out).
    ASSERT_TRUE(click(RESTORE));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("2025-01-09 08:15  •  Игр: 3"), QStringLiteral("2024-05-01 12:00  •  Игр: 3"),
                                     QStringLiteral("2024-05-01 12:00  •  Игр: 3")}));
    EXPECT_TRUE(shows_text(OTHER));
    EXPECT_EQ(label_containing(QStringLiteral("Копий пока нет")), nullptr);
    QAbstractButton* newest = all_named<QAbstractButton>(QStringLiteral("HistoryCopy")).value(0);
    ASSERT_NE(newest, nullptr);
    click(newest);
    EXPECT_EQ(toast_and_close(), "Восстановлено игр: 3.");
    EXPECT_EQ(archive_bytes(), original) << "the restored archive is not the archive that was saved";
    EXPECT_EQ(file_chooser.opens, 0);
    EXPECT_EQ(c().current_view(), "history_copies");
    click(all_named<QAbstractButton>(QStringLiteral("HistoryCopy")).value(1));
    EXPECT_EQ(toast_and_close(), "Все игры из копии уже есть в истории.");

    // Back to the settings.
    ASSERT_TRUE(click(QStringLiteral("Назад")));
    EXPECT_EQ(c().current_view(), "settings");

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
    ASSERT_TRUE(click(OTHER));
    EXPECT_EQ(file_chooser.opens, 1);
    EXPECT_EQ(toast_and_close(), "Восстановлено игр: 2.");
    const json after = read_json(HISTORY_PATH);
    ASSERT_EQ(after.size(), 4u) << "a game was doubled or lost";
    std::vector<std::string> order;
    for (const json& g : after) order.push_back(g["completed_at"].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"2024-05-04T21:00:00", "2024-05-03T21:00:00", "2024-05-02T21:00:00",
                                               "2024-05-01T21:00:00"}));
    EXPECT_EQ(after[1], own[0]);
    EXPECT_EQ(after[3], own[1]);

    ASSERT_TRUE(click(OTHER));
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
    ASSERT_TRUE(click(OTHER));
    const std::string aside = std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-120000";  // the clock's time
    const QString told = QStringLiteral("История игр была повреждена и сохранена отдельно: ") + QString::fromStdString(aside) +
                         QStringLiteral(". Новые игры записываются в новую историю.");
    EXPECT_EQ(toast_and_close(), QStringLiteral("Восстановлено игр: 1. ") + told);
    EXPECT_EQ(read_file(aside.c_str()).value_or(""), "[{\"mode\": \"zirk\", \"completed_at\": ")
        << "the damaged archive was not kept aside";
    EXPECT_EQ(read_json(HISTORY_PATH).size(), 1u);
    // The completed-games screen says so too, until the archive is written again.
    c()._show_completed_history();
    pump();
    EXPECT_NE(label(told), nullptr);
}

TEST_F(SettingsHistoryCopy, TheListHoldsOnlyCopies) {
    archive({finished("2024-05-01T21:00:00", "Иван"), finished("2024-05-02T21:00:00", "Анна")});
    const std::string two = archive_bytes();
    archive({finished("2024-05-03T21:00:00", "Сергей")});
    const std::string three = archive_bytes();
    // No folder yet: the list says how copies come to be.
    open();
    ASSERT_TRUE(click(RESTORE));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_NE(label(QStringLiteral("Копий пока нет. Они появятся здесь после «СОХРАНИТЬ КОПИЮ ИСТОРИИ».")), nullptr);
    EXPECT_TRUE(shows_text(OTHER)) << "another file can still be chosen";

    // Copies under the app's names and under a name of the user's, among files that are not
    // copies.
    put(kept(QStringLiteral("zirk-dedora-history-2024-06-01-090000.json")), two);
    put(kept(QStringLiteral("zirk-dedora-history-2024-06-02-101500.json")), three);
    put(kept(QStringLiteral("с телефона.json")), two);
    QFile renamed(kept(QStringLiteral("с телефона.json")));
    ASSERT_TRUE(renamed.open(QIODevice::ReadWrite));
    ASSERT_TRUE(renamed.setFileTime(QDateTime(QDate(2024, 5, 20), QTime(18, 5, 0)), QFileDevice::FileModificationTime));
    renamed.close();
    const struct {
        const char* name;
        std::string content;
    } not_copies[] = {
        {"zirk-dedora-history-2024-07-01-090000.json", "{\"ui_sounds\": true}"},
        {"zirk-dedora-history-2024-07-02-090000.json", "[]"},
        {"zirk-dedora-history-2024-07-03-090000.json", "[{\"status\": \"running\"}]"},
        {"zirk-dedora-history-2024-07-04-090000.json", "[{\"status\": \"completed\","},
        {"zirk-dedora-table-2024-07-05-090000.csv", "Игрок;Игр\n"},
        {"notes.txt", three},
    };
    for (const auto& f : not_copies) put(kept(QString::fromUtf8(f.name)), f.content);
    QDir(kept()).mkdir(QStringLiteral("zirk-dedora-history-2024-08-01-090000.json"));
    // 2 GB of a sparse file, which the list must look at without reading it whole.
    write_sparse(kept(QStringLiteral("zirk-dedora-history-2024-08-02-090000.json")).toStdString(), "", std::uintmax_t{2} << 30, "");

    c()._show_history_copies();
    pump();
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("2024-06-02 10:15  •  Игр: 3"), QStringLiteral("2024-06-01 09:00  •  Игр: 2"),
                                     QStringLiteral("2024-05-20 18:05  •  Игр: 2")}));
    EXPECT_EQ(label_containing(QStringLiteral("Копий пока нет")), nullptr);
    const auto top_of = [this](QWidget* w) { return w->mapTo(&c(), QPoint(0, 0)).y(); };
    const QList<QAbstractButton*> rows = all_named<QAbstractButton>(QStringLiteral("HistoryCopy"));
    ASSERT_EQ(rows.size(), 3);
    QAbstractButton* other = button(OTHER);
    ASSERT_NE(other, nullptr);
    for (QAbstractButton* row : rows) {
        EXPECT_LT(top_of(row), top_of(other)) << "another file is offered below the list";
        EXPECT_EQ(row->width(), other->width());
    }
}

TEST_F(SettingsHistoryCopy, EveryRefusalAndFailureIsSaid) {
    open();
    // Nothing to save: said at once, nothing made in the documents.
    ASSERT_TRUE(click(SAVE));
    EXPECT_EQ(toast_and_close(), "История игр пуста — сохранять нечего.");
    write_file(HISTORY_PATH, "[1, {\"status\": \"running\"}]");
    ASSERT_TRUE(click(SAVE));
    EXPECT_EQ(toast_and_close(), "История игр пуста — сохранять нечего.");
    EXPECT_FALSE(QFileInfo::exists(kept())) << "a folder was made for nothing";

    archive({finished("2024-05-01T21:00:00", std::string(20000, 'Z'))});
    // A copy that cannot be written: a file where the folder belongs, a full disk, no
    // documents folder at all. Nothing is left behind.
    put(kept(), "x");
    ASSERT_TRUE(click(SAVE));
    EXPECT_EQ(toast_and_close(), "Не удалось сохранить копию истории.");
    ASSERT_TRUE(QFile::remove(kept()));
    {
        DiskFull full(4096);
        ASSERT_TRUE(click(SAVE));
    }
    EXPECT_EQ(toast_and_close(), "Не удалось сохранить копию истории.");
    EXPECT_TRUE(kept_names().isEmpty()) << kept_names().join(QLatin1Char(' ')).toStdString();
    const QString documents = folders.documents_folder;
    folders.documents_folder.clear();
    ASSERT_TRUE(click(SAVE));
    EXPECT_EQ(toast_and_close(), "Не удалось сохранить копию истории.");
    folders.documents_folder = documents;
    ASSERT_TRUE(click(RESTORE));

    // Files that are not copies leave the archive as it was.
    const std::string before = archive_bytes();
    const struct {
        const char* name;
        std::string content;
    } not_copies[] = {
        {"settings.json", "{\"ui_sounds\": true}"},
        {"empty.json", "[]"},
        {"broken.json", "[{\"status\": \"completed\","},
        {"nul.json", std::string(27, '\0')},
    };
    for (const auto& c : not_copies) {
        SCOPED_TRACE(c.name);
        QFile f(outside_path(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content.data(), static_cast<qint64>(c.content.size()));
        f.close();
        file_chooser.open_answer = f.fileName();
        ASSERT_TRUE(click(OTHER));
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
        ASSERT_TRUE(click(OTHER));
    }
    EXPECT_EQ(toast_and_close(), "Не удалось восстановить историю из копии.");
    EXPECT_EQ(archive_bytes(), before);

    // A cancelled open dialog does nothing at all.
    file_chooser.open_answer.clear();
    ASSERT_TRUE(click(OTHER));
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(archive_bytes(), before);
    EXPECT_EQ(c().current_view(), "history_copies");
}

// The kept copies are read on a thread of their own, each walked whole to count its games:
// until the list is there its place says so, claiming no copy missing, and the view is
// live, its back arrow above all; a view left or made again meanwhile gets one list or none.
TEST_F(SettingsHistoryCopy, TheListsPlaceSaysItIsLoadingAndTheBackArrowStaysLive) {
    const int games = MANY_ENTRIES / 10;
    std::string text = "[";
    for (int i = 0; i < games; ++i) text += i ? ", {\"status\": \"completed\"}" : "{\"status\": \"completed\"}";
    put(kept(QStringLiteral("zirk-dedora-history-2024-06-01-090000.json")), text + "]");
    const QString loading = QStringLiteral("Загрузка копий…");
    const QStringList list{QStringLiteral("2024-06-01 09:00  •  Игр: %1").arg(games)};
    open();
    enum class Meanwhile { Left, MadeAgain, FileDialog };
    for (const Meanwhile meanwhile : {Meanwhile::Left, Meanwhile::MadeAgain, Meanwhile::FileDialog}) {
        SCOPED_TRACE(static_cast<int>(meanwhile));
        c()._show_history_copies();
        if (meanwhile == Meanwhile::MadeAgain) c()._show_history_copies();
        // The frame, without waiting for the read.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(c().current_view(), "history_copies");
        EXPECT_NE(label(loading), nullptr);
        EXPECT_EQ(label_containing(QStringLiteral("Копий пока нет")), nullptr);
        EXPECT_TRUE(listed().isEmpty());
        QAbstractButton* back = button(QStringLiteral("Назад"));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isEnabled());
        switch (meanwhile) {
            case Meanwhile::Left:
                click(back);
                EXPECT_EQ(c().current_view(), "settings");
                pump();
                // The read of the view left comes back into nothing.
                EXPECT_EQ(c().current_view(), "settings");
                EXPECT_TRUE(listed().isEmpty());
                EXPECT_TRUE(shows_text(RESTORE));
                continue;
            case Meanwhile::MadeAgain:
                pump();
                break;
            case Meanwhile::FileDialog:
                // The read ends while the dialog is up (cancelled then): the view under it,
                // whose button is being answered, stays until it closes.
                file_chooser.open_answer.clear();
                file_chooser.on_ask = [&] {
                    pump();
                    EXPECT_NE(label(loading), nullptr);
                };
                EXPECT_TRUE(click(OTHER));
                file_chooser.on_ask = nullptr;
                EXPECT_EQ(file_chooser.opens, 1);
                break;
        }
        EXPECT_EQ(label(loading), nullptr);
        EXPECT_EQ(listed(), list);
        ASSERT_TRUE(click(QStringLiteral("Назад")));
    }
}

// The view left while its list is read and opened again at once reads the folder anew,
// saying it is loading meanwhile, and lists the copies the folder holds by then: the one
// saved in between too.
TEST_F(SettingsHistoryCopy, OpenedAgainWhileItsListIsReadItListsTheFolderAsItIsThen) {
    const int games = MANY_ENTRIES / 10;
    std::string text = "[";
    for (int i = 0; i < games; ++i) text += i ? ", {\"status\": \"completed\"}" : "{\"status\": \"completed\"}";
    put(kept(QStringLiteral("zirk-dedora-history-2024-06-01-090000.json")), text + "]");
    open();
    c()._show_history_copies();
    c()._show_settings();
    put(kept(QStringLiteral("zirk-dedora-history-2024-06-02-090000.json")), "[{\"status\": \"completed\"}]");
    c()._show_history_copies();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(c().current_view(), "history_copies");
    EXPECT_NE(label(QStringLiteral("Загрузка копий…")), nullptr);
    EXPECT_TRUE(listed().isEmpty());
    pump();
    EXPECT_EQ(label(QStringLiteral("Загрузка копий…")), nullptr);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("2024-06-02 09:00  •  Игр: 1"),
                                     QStringLiteral("2024-06-01 09:00  •  Игр: %1").arg(games)}));
}

// The archive is read and written off the interface thread: while a copy waits for the
// archive (held here by a rewrite of its own), the view stays live and says it is busy, its
// archive buttons held, also once the view is made again; the result then comes with the
// same message as ever, and the buttons are let go.
TEST_F(SettingsHistoryCopy, ACopyUnderWayKeepsTheViewLiveWithItsArchiveButtonsHeld) {
    archive({finished("2024-05-01T21:00:00", "Иван")});
    put(outside_path("copy.json"), to_file_text(json::array({finished("2024-05-02T21:00:00", "Анна")})));
    file_chooser.open_answer = outside_path("copy.json");
    open();
    const struct {
        const char* what;
        QString view;
        QString press;
        QStringList held;
        QString told;
    } cases[] = {
        {"a copy saved", QStringLiteral("settings"), SAVE, {SAVE, RESTORE, QStringLiteral("ЭКСПОРТ В ТАБЛИЦУ"), CLEAR},
         QStringLiteral("Копия истории сохранена. Игр: 1.\n") + FOLDER_LINE},
        {"a copy restored", QStringLiteral("history_copies"), OTHER, {OTHER, QStringLiteral("2024-05-01 12:00  •  Игр: 1")},
         QStringLiteral("Восстановлено игр: 1.")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.view == QStringLiteral("history_copies")) {
            ASSERT_TRUE(click(RESTORE));
        }
        ASSERT_EQ(c().current_view(), k.view);
        const auto held = [&] {
            for (const QString& text : k.held) {
                QAbstractButton* b = button(text);
                if (b == nullptr) return false;
                if (b->isEnabled()) return false;
            }
            return true;
        };
        {
            std::unique_lock<std::mutex> rewrite(archive_rewrite_lock());
            // A press handed over at once, and the events after it, without waiting for reads.
            QAbstractButton* pressed = button(k.press);
            ASSERT_NE(pressed, nullptr);
            QTest::mouseClick(pressed, Qt::LeftButton, Qt::NoModifier, pressed->rect().center());
            QCoreApplication::processEvents();
            EXPECT_EQ(top_dialog(), nullptr) << "the result came before the archive could be read";
            EXPECT_TRUE(held()) << "the archive's buttons take presses while a copy is under way";
            // Made again meanwhile, the view holds them still.
            c()._show_home();
            if (k.view == QStringLiteral("settings")) {
                c()._show_settings();
            } else {
                c()._show_history_copies();
            }
            QCoreApplication::processEvents();
            // The list of the kept copies comes once read, its buttons held as they come.
            const auto all_there = [&] {
                return std::all_of(k.held.begin(), k.held.end(), [&](const QString& text) { return button(text) != nullptr; });
            };
            EXPECT_TRUE(QTest::qWaitFor(all_there));
            EXPECT_TRUE(held());
        }
        pump();
        EXPECT_EQ(toast_and_close(), k.told);
        for (const QString& text : k.held) {
            QAbstractButton* b = button(text);
            ASSERT_NE(b, nullptr) << text.toStdString();
            EXPECT_TRUE(b->isEnabled()) << text.toStdString();
        }
        if (k.view == QStringLiteral("history_copies")) {
            ASSERT_TRUE(click(QStringLiteral("Назад")));
        }
    }
    EXPECT_EQ(load_completed_history(std::filesystem::path(data_dir().toStdString())).size(), 2u);
}

}  // namespace
}  // namespace zirk::testing
