#include "tools/screenshots/scenes.h"

#include <algorithm>
#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QThread>
#include <QScrollArea>
#include <QScrollBar>

#include "screens/background_read.h"
#include "screens/game/game_screen.h"
#include "screens/settlement_screen.h"
#include "screens/stage_pictures.h"
#include "screens/setup_screen.h"
#include "screens/stage_widgets.h"
#include "storage/data_files.h"
#include "storage/json_text.h"
#include "tools/screenshots/sample_games.h"
#include "ui/tooltip.h"

namespace zirk::shots {

// ---- The context ----

SceneContext::SceneContext() {
    folders.home_folder = home_.path();
    folders.documents_folder = QDir(home_.path()).filePath(QStringLiteral("Documents"));
}

SceneContext::~SceneContext() {
    controller_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void SceneContext::write_json(const char* file_name, const json& value) {
    QFile f(QDir(dir_.path()).filePath(QString::fromUtf8(file_name)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    const std::string text = to_file_text(value);
    f.write(text.data(), static_cast<qint64>(text.size()));
}

void SceneContext::write_kept(const QString& name, const std::string& bytes) {
    const QString folder = QDir(documents_dir()).filePath(QStringLiteral("ZIRK Dedora"));
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

MainController& SceneContext::start(int w, int h) {
    Services s = services_of(*this, dir_.path());
    controller_ = std::make_unique<MainController>(s);
    controller_->resize(w, h);
    controller_->show();
    settle();
    if (notice_message.isEmpty()) {
        controller_->start();
    } else {
        controller_->show_startup_notice(notice_message, notice_button, [] {});
    }
    settle();
    return *controller_;
}

void SceneContext::settle() {
    // The views that read the archive on a thread of their own are pictured once it is read.
    for (int spin = 0; BackgroundRead::running() > 0 && spin < 60000; ++spin) QThread::usleep(500);
    for (int i = 0; i < 3; ++i) {
        // Pictures at a size not held yet are pictured once made, as a fresh start shows them.
        finish_stage_pictures();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        scheduler.run_due();
    }
}

void SceneContext::advance(double seconds) {
    scheduler.advance(seconds);
    settle();
}

bool SceneContext::press(const QString& text) {
    settle();
    const QList<QAbstractButton*> every = controller_->findChildren<QAbstractButton*>();
    // Later children lie on top: dialogs come after the view.
    for (auto it = every.crbegin(); it != every.crend(); ++it) {
        QAbstractButton* b = *it;
        if (!b->isVisible()) continue;
        if (b->text() == text || b->accessibleName() == text) {
            b->click();
            settle();
            return true;
        }
    }
    return false;
}

void SceneContext::scroll_to(double fraction) {
    settle();
    if (QScrollArea* scroll = controller_->current_scroll().data()) {
        QScrollBar* bar = scroll->verticalScrollBar();
        bar->setValue(bar->minimum() + static_cast<int>((bar->maximum() - bar->minimum()) * fraction));
    }
    settle();
}

QImage SceneContext::grab() {
    if (held_)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    else
        settle();
    QImage image = controller_->grab().toImage();
    // A tooltip is a window of its own, over the app's: put it where the player sees it.
    if (ui::KitToolTips* tips = ui::kit_tooltips(); tips != nullptr && tips->shown() != nullptr) {
        ui::KitToolTip* card = tips->shown();
        QPainter painter(&image);
        painter.drawPixmap(card->geometry().topLeft() - controller_->mapToGlobal(QPoint(0, 0)), card->grab());
    }
    return image;
}

void SceneContext::ask_tooltip(QWidget* w) {
    settle();
    if (w == nullptr) return;
    // What the toolkit sends when the pointer rests over the middle of the widget.
    const QPoint local(w->width() / 2, w->height() / 2);
    QHelpEvent event(QEvent::ToolTip, local, w->mapToGlobal(local));
    QApplication::sendEvent(w, &event);
    settle();
}

// ---- Sample data ----

namespace {

const std::vector<std::string> FOUR{"Иван", "Пётр", "Сергей", "Алексей"};
const std::vector<std::string> THREE{"Аня", "Боря", "Вика"};
const std::vector<std::string> FIVE{"Константин", "Александра", "Владимир", "Екатерина", "Святослав"};
const std::vector<std::string> TWO{"Миша", "Гоша"};

json sample_archive() {
    json archive = json::array();
    archive.push_back(samples::completed_game("zirk", FOUR, 23, "2024-05-03T23:41:07", 0, 800));
    archive.push_back(samples::completed_game("kolhoz", THREE, 17, "2024-05-02T21:05:44", 3, 600));
    archive.push_back(samples::completed_game("zirk", FIVE, 31, "2024-05-01T20:12:09", 5, 1000));
    // A game whose players all came out even.
    json even = samples::completed_game("kolhoz", TWO, 0, "2024-04-30T18:00:00", 0, 0);
    even["settlement"] = json::array();
    archive.push_back(even);
    archive.push_back(samples::completed_game("kolhoz", FOUR, 40, "2024-04-28T22:30:00", 7, 1200));
    archive.push_back(samples::completed_game("zirk", THREE, 12, "2024-04-27T19:45:10", 2, 450));
    return archive;
}

void show_settings(SceneContext& s) { s.c()._show_settings(); }

// Two copies of the archive kept in the documents (and a file that is not one).
void keep_two_copies(SceneContext& s) {
    json archive = sample_archive();
    s.write_kept(QStringLiteral("zirk-dedora-history-2024-05-01-213005.json"), to_file_text(archive));
    while (archive.size() > 2) archive.erase(archive.end() - 1);
    s.write_kept(QStringLiteral("zirk-dedora-history-2024-05-03-094107.json"), to_file_text(archive));
    s.write_kept(QStringLiteral("заметки.json"), "{\"note\": \"not a copy\"}");
}

void show_history(SceneContext& s) { s.c()._show_completed_history(); }

void open_statistics(SceneContext& s) {
    show_history(s);
    s.press(QStringLiteral("СТАТИСТИКА ИГРОКОВ"));
}

// Games of one mode alone.
json zirk_only_archive() {
    json archive = json::array();
    archive.push_back(samples::completed_game("zirk", FOUR, 23, "2024-05-03T23:41:07", 0, 800));
    archive.push_back(samples::completed_game("zirk", TWO, 9, "2024-05-01T20:12:09", 4, 400));
    return archive;
}

// Names longer than a panel, with and without spaces, one past the length a view shows, and
// sums far beyond any one game.
json long_names_archive() {
    std::string unbroken, endless;
    for (int i = 0; i < 40; ++i) unbroken += "Ж";
    for (int i = 0; i < 230; ++i) endless += i % 9 == 8 ? " " : "Щ";
    const std::vector<std::string> names{"Александра Константиновна Преображенская-Милославская", unbroken, endless, "Ян"};
    json archive = json::array();
    for (int i = 0; i < 3; ++i) {
        json game = samples::completed_game(i % 2 ? "kolhoz" : "zirk", names, 0, "2024-05-0" + std::to_string(3 - i) + "T21:00:00");
        const Money big = 9'000'000'000'000'000'000;
        game["players"][0]["balance"] = big;
        game["players"][1]["balance"] = -big;
        game["players"][2]["balance"] = 1250 * (i + 1);
        game["players"][3]["balance"] = -1250 * (i + 1);
        archive.push_back(game);
    }
    return archive;
}

// A season of 240 evenings among seven regulars, three to five at the table, each game's
// results summing to zero: the chart's lines over many games.
json season_archive() {
    const std::vector<std::string> regulars{"Иван", "Пётр", "Сергей", "Алексей", "Аня", "Боря", "Вика"};
    json archive = json::array();
    unsigned seed = 7;
    const auto next = [&seed](unsigned below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    for (int g = 0; g < 240; ++g) {
        const std::size_t at_table = 3 + next(3);
        const std::size_t first = next(static_cast<unsigned>(regulars.size()));
        json players = json::array();
        Money sum = 0;
        for (std::size_t k = 0; k < at_table; ++k) {
            // The first regulars win a little more often than the others.
            const std::size_t who = (first + k * 2) % regulars.size();
            Money balance = k + 1 == at_table ? -sum : (static_cast<Money>(next(9)) - 4 + (who < 2 ? 1 : 0)) * 100;
            sum += balance;
            players.push_back(json{{"name", regulars[who]}, {"balance", balance}});
        }
        char when[32];
        std::snprintf(when, sizeof when, "2024-%02d-%02dT21:00:00", 12 - g / 24, 28 - g % 24);
        archive.push_back(json{{"mode", g % 3 == 0 ? "kolhoz" : "zirk"}, {"completed_at", when}, {"status", "completed"},
                               {"players", players}, {"settlement", json::array()}, {"app_data_id", APP_DATA_ID}});
    }
    return archive;
}

void open_game(SceneContext& s) { s.press(QStringLiteral("ПРОДОЛЖИТЬ")); }

// A KOLHOZ game with three coloured balls (the multi-colour button and its picker).
json with_three_balls(json game) {
    game["color_balls"] = json::array({json{{"name", "ЖЁЛТЫЙ"}, {"hex", "#f2c230"}, {"cost", 200}},
                                       json{{"name", "КРАСНЫЙ"}, {"hex", "#d43d38"}, {"cost", 300}},
                                       json{{"name", "СИНИЙ"}, {"hex", "#2f6fd6"}, {"cost", 400}}});
    return game;
}

// ---- Setup and settlement ----

// Types names into the setup rows (adding rows as needed), as a player would.
void fill_setup_names(SceneContext& s, const std::vector<std::string>& names) {
    for (std::size_t i = 2; i < names.size(); ++i) s.press(QStringLiteral("＋  ДОБАВИТЬ ИГРОКА"));
    s.settle();
    std::size_t k = 0;
    for (QLineEdit* field : s.c().findChildren<QLineEdit*>()) {
        if (field->objectName() != QStringLiteral("SetupPlayerName") || !field->isVisible()) continue;
        if (k < names.size()) field->setText(QString::fromStdString(names[k++]));
    }
    s.settle();
}

// The setup of ZIRK once the archive's known players have been read, with the focus in the
// name field of `row` (0 the first), which offers them.
void setup_offering(SceneContext& s, int row) {
    s.c()._show_setup(GameMode::Zirk);
    while (s.c().setup_screen().known_players().loading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    s.settle();
    int k = 0;
    for (QLineEdit* field : s.c().findChildren<QLineEdit*>()) {
        if (field->objectName() != QStringLiteral("SetupPlayerName") || !field->isVisible()) continue;
        if (k++ == row) field->setFocus(Qt::MouseFocusReason);
    }
    s.settle();
}

// A game finished for its settlement: the bank swept up, the status "settlement".
json settling_game(const std::string& mode, const std::vector<std::string>& names, int actions, int seed) {
    json game = samples::running_game(mode, names, actions, seed);
    for (int guard = 0; guard < 8 && read_int(game, "bank", 0) != 0; ++guard)
        apply_action(game, "zirk", 0, samples::sample_now("2024-05-01T21:00:00"));
    finish_game(game);
    return game;
}

// The same, with the table cost and the payments typed and the transfers calculated.
json settled_game(const std::string& mode, const std::vector<std::string>& names, int actions, int seed) {
    json game = settling_game(mode, names, actions, seed);
    std::vector<std::string> payments(names.size(), "0");
    payments[0] = "1000";
    if (names.size() > 2) payments[2] = "800";
    const SettlementResult result = calculate_settlement(game, "1800", payments);
    if (result.ok) store_settlement(game, result);
    return game;
}

// Scrolls to `fraction` of the view, presses the button with `text` and pictures the view as
// the press left it, before anything the press queued has run.
std::function<void(SceneContext&)> press_and_hold(const QString& text, double fraction) {
    return [text, fraction](SceneContext& s) {
        s.scroll_to(fraction);
        for (QAbstractButton* b : s.c().findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->text() != text) continue;
            b->click();
            s.hold();
            return;
        }
    };
}
}  // namespace

// ---- The table ----

const std::vector<Scene>& all_scenes() {
    static const std::vector<Scene> scenes = {
        // Home (no data files: start-up opens it).
        {"home", {}, {}},
        {"startup-unwritable-folder",
         [](SceneContext& s) {
             s.notice_message = QStringLiteral(
                 "Не удалось открыть папку данных для записи: /home/player/.local/share/zirk-dedora. Игры не будут сохраняться.");
             s.notice_button = QStringLiteral("ПОНЯТНО");
         },
         {}},
        {"startup-locked-out",
         [](SceneContext& s) {
             s.notice_message = QStringLiteral("Не удалось открыть данные приложения: папка занята или недоступна.");
             s.notice_button = QStringLiteral("ЗАКРЫТЬ");
         },
         {}},
        {"home-link-failed", [](SceneContext& s) { s.links.result = false; },
         [](SceneContext& s) { s.press(QStringLiteral("Сайт разработчиков")); }},

        // Resume (a running game in the active game file).
        {"resume", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("zirk", FOUR, 9)); }, {}},
        {"resume-kolhoz", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("kolhoz", THREE, 5)); }, {}},
        {"resume-new-confirm",
         [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("zirk", FOUR, 9)); },
         [](SceneContext& s) { s.press(QStringLiteral("НАЧАТЬ НОВУЮ")); }},

        // Settings.
        {"settings", {}, show_settings},
        {"settings-some-off",
         [](SceneContext& s) {
             s.write_json(SETTINGS_PATH, json{{"ui_sounds", false}, {"game_sounds", true}, {"confirm_finish", false}});
         },
         show_settings},
        {"settings-clear-confirm", {}, [](SceneContext& s) {
             show_settings(s);
             s.press(QStringLiteral("ОЧИСТИТЬ ИСТОРИЮ ИГР"));
         }},
        {"settings-cleared", [](SceneContext& s) { s.write_json(HISTORY_PATH, sample_archive()); }, [](SceneContext& s) {
             show_settings(s);
             s.press(QStringLiteral("ОЧИСТИТЬ ИСТОРИЮ ИГР"));
             s.press(QStringLiteral("УДАЛИТЬ")); }},
        {"settings-end", {}, [](SceneContext& s) {
             show_settings(s);
             s.scroll_to(1.0);
         }},
        {"settings-copy-saved", [](SceneContext& s) { s.write_json(HISTORY_PATH, sample_archive()); }, [](SceneContext& s) {
             show_settings(s);
             s.press(QStringLiteral("СОХРАНИТЬ КОПИЮ ИСТОРИИ")); }},
        {"settings-table-saved", [](SceneContext& s) { s.write_json(HISTORY_PATH, sample_archive()); }, [](SceneContext& s) {
             show_settings(s);
             s.press(QStringLiteral("ЭКСПОРТ В ТАБЛИЦУ")); }},
        {"settings-not-a-copy", [](SceneContext& s) { s.write_json(SETTINGS_PATH, json{{"ui_sounds", true}}); }, [](SceneContext& s) {
             show_settings(s);
             s.press(QStringLiteral("ВОССТАНОВИТЬ ИЗ КОПИИ"));
             s.file_chooser.open_answer = s.data_dir() + QStringLiteral("/") + QString::fromUtf8(SETTINGS_PATH);
             s.press(QStringLiteral("ДРУГОЙ ФАЙЛ…")); }},

        // The kept copies of the archive, reached from the settings.
        {"history-copies-empty", {}, [](SceneContext& s) {
             show_settings(s);
             s.press(QStringLiteral("ВОССТАНОВИТЬ ИЗ КОПИИ")); }},
        {"history-copies", keep_two_copies, [](SceneContext& s) {
             show_settings(s);
             s.press(QStringLiteral("ВОССТАНОВИТЬ ИЗ КОПИИ")); }},
        {"history-copies-restored", keep_two_copies, [](SceneContext& s) {
             show_settings(s);
             s.press(QStringLiteral("ВОССТАНОВИТЬ ИЗ КОПИИ"));
             s.press(QStringLiteral("2024-05-03 09:41  •  Игр: 2")); }},

        // Completed games.
        {"history-empty", {}, show_history},
        {"history", [](SceneContext& s) { s.write_json(HISTORY_PATH, sample_archive()); }, show_history},
        {"history-end", [](SceneContext& s) { s.write_json(HISTORY_PATH, sample_archive()); }, [](SceneContext& s) {
             show_history(s);
             s.scroll_to(1.0); }},

        // Players' statistics, opened from the completed-games screen.
        {"statistics", [](SceneContext& s) { s.write_json(HISTORY_PATH, sample_archive()); }, open_statistics},
        {"statistics-end", [](SceneContext& s) { s.write_json(HISTORY_PATH, sample_archive()); }, [](SceneContext& s) {
             open_statistics(s);
             s.scroll_to(1.0);  // the panels further down are made as the end nears
             s.scroll_to(1.0); }},
        {"statistics-kolhoz", [](SceneContext& s) { s.write_json(HISTORY_PATH, sample_archive()); }, [](SceneContext& s) {
             open_statistics(s);
             s.press(QStringLiteral("КОЛХОЗ")); }},
        {"statistics-no-games", [](SceneContext& s) { s.write_json(HISTORY_PATH, zirk_only_archive()); }, [](SceneContext& s) {
             open_statistics(s);
             s.press(QStringLiteral("КОЛХОЗ")); }},
        {"statistics-long-names", [](SceneContext& s) { s.write_json(HISTORY_PATH, long_names_archive()); }, open_statistics},
        // The chart with a single game (points), and over a season of games (lines).
        {"statistics-one-game",
         [](SceneContext& s) {
             s.write_json(HISTORY_PATH, json::array({samples::completed_game("zirk", FIVE, 31, "2024-05-01T20:12:09", 5, 1000)}));
         },
         open_statistics},
        {"statistics-season", [](SceneContext& s) { s.write_json(HISTORY_PATH, season_archive()); }, open_statistics},
        {"statistics-shared", [](SceneContext& s) { s.write_json(HISTORY_PATH, sample_archive()); }, [](SceneContext& s) {
             open_statistics(s);
             s.scroll_to(1.0);
             s.scroll_to(1.0);
             s.press(QStringLiteral("ПОДЕЛИТЬСЯ СТАТИСТИКОЙ")); }},

        // Game-screen scenes go below: prepare a running game with samples::running_game and
        // drive with s.c()._show_game(...), or let start-up open it from SAVE_PATH.

        // The game view opened from the resume screen, and its action log dialog.
        {"game-zirk-2p", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("zirk", TWO, 6)); }, open_game},
        {"game-zirk-5p", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("zirk", FIVE, 11)); }, open_game},
        {"game-kolhoz-2p", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("kolhoz", TWO, 5)); }, open_game},
        {"game-kolhoz-5p-balls", [](SceneContext& s) { s.write_json(SAVE_PATH, with_three_balls(samples::running_game("kolhoz", FIVE, 9))); }, open_game},
        {"game-log", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("zirk", FIVE, 20, 4)); }, [](SceneContext& s) {
             open_game(s);
             s.c().game_screen()._show_history_dialog(); }},
        // The colour picker over the game, and names long enough to be cut off or wrap.
        {"game-kolhoz-picker", [](SceneContext& s) { s.write_json(SAVE_PATH, with_three_balls(samples::running_game("kolhoz", FIVE, 9))); }, [](SceneContext& s) {
             open_game(s);
             // clang-format off
             s.press(QStringLiteral("ЦВЕТНЫЕ ШАРЫ"));
         }},
        {"game-long-names",
         [](SceneContext& s) {
             s.write_json(SAVE_PATH, samples::running_game("kolhoz", {"Александр Сергеевич Пушкин-Ганнибал младший",
                                                                      "Константин Константинопольский", "Ян"},
                                                           // clang-format on
                                                           4));
         },
         open_game},
        // The log button's tooltip (the tablet layouts have one).
        {"game-log-tooltip", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("zirk", FOUR, 7)); }, [](SceneContext& s) {
             open_game(s);
             for (QAbstractButton* b : s.c().findChildren<QAbstractButton*>()) {
                 if (b->isVisible() && b->objectName() == QStringLiteral("Game_log")) s.ask_tooltip(b);
             } }},
        {"game-log-empty", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("kolhoz", THREE, 0)); }, [](SceneContext& s) {
             open_game(s);
             s.c().game_screen()._show_history_dialog(); }},
        // Four players (the smaller sizes), and the leave and finish flows over the game:
        // the two confirmations and the bank dialog of a ZIRK game with penalties in the bank.
        {"game-zirk-4p", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("zirk", FOUR, 7)); }, open_game},
        {"game-leave-confirm", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("kolhoz", THREE, 4)); }, [](SceneContext& s) {
             open_game(s);
             s.press(QStringLiteral("Назад")); }},
        {"game-finish-confirm", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("kolhoz", FOUR, 6)); }, [](SceneContext& s) {
             open_game(s);
             s.press(QStringLiteral("ЗАВЕРШИТЬ ИГРУ")); }},
        {"game-bank-dialog", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("zirk", THREE, 3)); }, [](SceneContext& s) {
             open_game(s);
             s.press(QStringLiteral("ЗАВЕРШИТЬ ИГРУ"));
             s.press(QStringLiteral("ЗАВЕРШИТЬ")); }},

        // Setup: fresh ZIRK, ZIRK with names and a draw, KOLHOZ with three coloured balls,
        // and a refusal over the setup.
        {"setup-zirk", {}, [](SceneContext& s) { s.c()._show_setup(GameMode::Zirk); }},
        {"setup-zirk-draw", [](SceneContext& s) { s.shuffler.order = [](std::vector<std::string>& v) { std::reverse(v.begin(), v.end()); }; }, [](SceneContext& s) {
             s.c()._show_setup(GameMode::Zirk);
             fill_setup_names(s, FIVE);
             s.press(QStringLiteral("СЛУЧАЙНАЯ ЖЕРЕБЬЁВКА")); }},
        {"setup-kolhoz", {}, [](SceneContext& s) {
             s.c()._show_setup(GameMode::Kolhoz);
             fill_setup_names(s, THREE);
             s.press(QStringLiteral("＋  ДОБАВИТЬ ЦВЕТНОЙ ШАР"));
             s.press(QStringLiteral("＋  ДОБАВИТЬ ЦВЕТНОЙ ШАР"));
         }},
        {"setup-kolhoz-end", {}, [](SceneContext& s) {
             s.c()._show_setup(GameMode::Kolhoz);
             fill_setup_names(s, FIVE);
             for (int i = 0; i < 3; ++i) s.press(QStringLiteral("＋  ДОБАВИТЬ ЦВЕТНОЙ ШАР"));
             s.scroll_to(1.0);
         }},
        // The add-player button's tooltip over the setup screen with a full table.
        {"setup-tooltip", {}, [](SceneContext& s) {
             s.c()._show_setup(GameMode::Zirk);
             fill_setup_names(s, FIVE);
             for (QAbstractButton* b : s.c().findChildren<QAbstractButton*>()) {
                 if (b->isVisible() && b->text() == QStringLiteral("＋  ДОБАВИТЬ ИГРОКА")) s.ask_tooltip(b);
             }
         }},
        {"setup-refused", {}, [](SceneContext& s) {
             s.c()._show_setup(GameMode::Zirk);
             fill_setup_names(s, {"Аня", "аня"});
             s.press(QStringLiteral("НАЧАТЬ ИГРУ"));
         }},
        // Known players offered: the most frequent for an empty first field; then, one of
        // them pressed, for the second field, by a typed prefix, without the one named.
        {"setup-offer", [](SceneContext& s) { s.write_json(HISTORY_PATH, sample_archive()); }, [](SceneContext& s) { setup_offering(s, 0); }},
        {"setup-offer-typed", [](SceneContext& s) { s.write_json(HISTORY_PATH, sample_archive()); }, [](SceneContext& s) {
             setup_offering(s, 0);
             s.press(QStringLiteral("Иван"));
             if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) field->insert(QStringLiteral("А"));
             s.settle(); }},
        {"setup-overwrite-confirm", [](SceneContext& s) { s.write_json(SAVE_PATH, samples::running_game("zirk", FOUR, 3)); }, [](SceneContext& s) {
             s.c()._show_setup(GameMode::Zirk);
             fill_setup_names(s, TWO);
             s.press(QStringLiteral("НАЧАТЬ ИГРУ")); }},

        // Settlement: as opened after finishing, and reopened with the transfers calculated.
        {"settlement", [](SceneContext& s) { s.write_json(SAVE_PATH, settling_game("zirk", FOUR, 23, 0)); }, {}},
        // clang-format off
        {"settlement-calculated",
         [](SceneContext& s) { s.write_json(SAVE_PATH, settled_game("kolhoz", FIVE, 31, 3)); }, {}},
        {"settlement-calculated-end",
         [](SceneContext& s) { s.write_json(SAVE_PATH, settled_game("zirk", FIVE, 31, 3)); },
         [](SceneContext& s) { s.scroll_to(1.0); }},
        {"settlement-long-names",
         [](SceneContext& s) {
             s.write_json(SAVE_PATH, settled_game("zirk", {"Константин Константинопольский", "Ян",
                                                           "Александр Сергеевич Пушкин-Ганнибал младший"},
                                                  // clang-format on
                                                  9, 2));
         },
         {}},
        // clang-format off
        {"settlement-saved", [](SceneContext& s) { s.write_json(SAVE_PATH, settled_game("zirk", THREE, 12, 1)); },
         [](SceneContext& s) {
             s.press(QStringLiteral("✓  СОХРАНИТЬ И ЗАВЕРШИТЬ"));
             s.c().settlement_screen()._finish_saving_now();  // the archive written, as the loop would
             s.settle();
         }},
        // clang-format on
        // Completion pressed, pictured while the archive is being written (before its result
        // comes back): the button says so and the controls that take no press look it, at
        // the top of the view and at its end.
        {"settlement-saving", [](SceneContext& s) { s.write_json(SAVE_PATH, settled_game("zirk", THREE, 12, 1)); }, press_and_hold(QStringLiteral("✓  СОХРАНИТЬ И ЗАВЕРШИТЬ"), 0.0)},
        {"settlement-saving-end", [](SceneContext& s) { s.write_json(SAVE_PATH, settled_game("zirk", THREE, 12, 1)); }, press_and_hold(QStringLiteral("✓  СОХРАНИТЬ И ЗАВЕРШИТЬ"), 1.0)},
        // The result shared: the copy told (the view scrolled to the share button's end), the
        // share refused, and a game where nobody owes anybody.
        // clang-format off
        {"settlement-share-copied", [](SceneContext& s) { s.write_json(SAVE_PATH, settled_game("zirk", FIVE, 31, 3)); },
         [](SceneContext& s) {
             s.scroll_to(1.0);
             s.press(QStringLiteral("ПОДЕЛИТЬСЯ ИТОГОМ"));
         }},
        {"settlement-share-failed", [](SceneContext& s) {
             s.sharer.outcome = platform::ShareOutcome::Failed;
             s.write_json(SAVE_PATH, settled_game("kolhoz", THREE, 12, 1)); },
         [](SceneContext& s) { s.press(QStringLiteral("ПОДЕЛИТЬСЯ ИТОГОМ")); }},
        {"settlement-share-all-square", [](SceneContext& s) {
             json game = settling_game("kolhoz", FOUR, 0, 0);
             const SettlementResult result = calculate_settlement(game, "1200", {"300", "300", "300", "300"});
             if (result.ok) store_settlement(game, result);
             s.write_json(SAVE_PATH, game); },
         [](SceneContext& s) { s.scroll_to(1.0); }},
        // clang-format on
    };
    return scenes;
}

}  // namespace zirk::shots
