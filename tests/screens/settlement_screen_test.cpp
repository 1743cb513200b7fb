// The settlement screen over real files: every keystroke reaches the active game file,
// the calculation and its refusals, the automatic calculation on reopening, the way back
// into the game, the result shared as a text, and completion into the archive (also when the archive cannot be written),
// which is written off the interface thread while the view takes no press that would act on
// the game, and which a window closed meanwhile waits for.
#include <cstring>
#include <utility>
#include <vector>

#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "screens/game/game_screen.h"
#include "screens/settlement_screen.h"
#include "screens/setup_screen.h"
#include "storage/json_text.h"
#include "support/controller_fixture.h"
#include "support/disk_full.h"
#include "ui/widgets.h"

namespace zirk {
namespace {

using testing::ControllerTest;
using testing::DiskFull;

// Plays whole settlements through the controller: a record from game_with() is stored as the
// active game, the app starts on it, and the tests type, press and compare three things, namely
// the shown results, the game in memory and the file on disk. open() does the storing and
// starting; destroy() followed by start() stands for a restart over the files left behind.
// Completion runs in two steps: press_now() starts the archive write without running the event
// loop, so the busy view can be examined, and wait_for_archive() then lets the result in.
json game_with(const json& balances, const char* mode = "zirk") {
    json players = json::array();
    // Five names are the limit: a longer list of balances would read past the end of the array.
    const char* names[] = {"Аня", "Боря", "Вика", "Гена", "Дима"};
    for (std::size_t i = 0; i < balances.size(); ++i) players.push_back({{"name", names[i]}, {"balance", balances[i]}});
    // clang-format off
    return json{{"version", 4},     {"mode", mode},          {"status", "settlement"}, {"players", players},
                {"ball_cost", 50},  {"zirk_cost", 100},      {"bank", 0},              {"current_index", 0},
                {"direction", 1},   {"history", json::array()}, {"created_at", "2024-05-01T10:00:00"}};
    // clang-format on
}

// The helpers look widgets up anew on each call and keep no pointers, so they stay usable after
// destroy() and start() have replaced the whole window.
class SettlementScreen : public ControllerTest {
protected:
    // Stores the game and starts the app, which opens the settlement screen for it.
    void open(const json& record, int w = 412, int h = 915) {
        write_state(record);
        start(w, h);
        // The status "settlement" in the record is what leads here. A failed ASSERT leaves open()
        // but not the calling test, which runs on.
        ASSERT_EQ(c().current_view(), "settlement");
    }
    QLineEdit* table_cost() { return by_name<QLineEdit>(QStringLiteral("SettlementTableCost")); }
    QList<QLineEdit*> payments() { return all_named<QLineEdit>(QStringLiteral("SettlementPayment")); }
    // The texts of the results area, top to bottom.
    QStringList results() {
        QStringList out;
        QWidget* box = c().settlement_screen().settlement_box();
        // No box reads the same as an empty one, so an empty list means that no result is shown,
        // whichever of the two it is.
        if (box == nullptr) return out;
        // The order is that of the object tree, not of measured positions. Each transfer gives two
        // entries, names and amount, so two transfers make 1 heading + 4 + 2 buttons = 7.
        for (QWidget* w : box->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            if (auto* l = qobject_cast<QLabel*>(w))
                out << l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                out << b->text();
        }
        return out;
    }
    // Reads the disk on each call. Compare c().game_state(), which is the record in memory:
    // several tests check both, as one could change without the other.
    json stored() { return read_json(SAVE_PATH); }

    static constexpr const char* SAVE = "✓  СОХРАНИТЬ И ЗАВЕРШИТЬ";
    static constexpr const char* SAVING = "СОХРАНЕНИЕ…";
    // The completion button, whatever it says now.
    QAbstractButton* save_button() {
        for (const QString& text : {QString::fromUtf8(SAVE), QString::fromUtf8(SAVING)}) {
            if (QAbstractButton* b = button(text)) return b;
        }
        // No button under either text, as before a calculation has filled the results area.
        return nullptr;
    }
    // A press on the widget itself, handed over at once: nothing waiting in the event loop
    // (the archive's result among it) runs meanwhile, so the view is seen as it is while
    // the archive is being written.
    static void press_now(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
    // A key pressed and released on whatever holds the keyboard focus (the stage when
    // nothing does), handed over at once as press_now does.
    void key_now(Qt::Key key) {
        // The focus is asked for at each key, so a Tab sent just before decides where the next key
        // goes.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : &c(), key);
    }
    // Lets the event loop run until the archive's result has come back.
    void wait_for_archive() {
        // The wait runs in slices of 2 ms and gives up after 30 seconds, so a write that never
        // reports back fails the test instead of hanging it.
        QElapsedTimer waited;
        waited.start();
        while (c().settlement_screen().saving() && waited.elapsed() < 30000) QTest::qWait(2);
        ASSERT_FALSE(c().settlement_screen().saving()) << "the archive write never ended";
        // saving() turns false as the result is taken on; this lets the view change and the notice
        // that follow settle before the caller looks at them.
        pump();
    }
    // An archive of `games` small games, as the app writes it.
    void write_archive(int games) {
        // The number of games sets how much there is to read and write, and so how long the view
        // stays busy after the press.
        json archive = json::array();
        json other = game_with({10, -10});
        other["created_at"] = "2024-04-01T10:00:00";  // other games than the one settled
        for (int i = 0; i < games; ++i) archive.push_back(other);
        write_file(HISTORY_PATH, to_file_text(archive));
    }
};

TEST_F(SettlementScreen, FirstOpeningShowsBalancesZeroFieldsAndNoResults) {
    open(game_with({150, 0, -150}));
    EXPECT_TRUE(shows_text("ЗИРК • РАСЧЁТ"));
    EXPECT_EQ(label("Итог игры")->font().pixelSize(), 22);
    // Zero takes no sign, and below it shares the green of a gain; a loss alone is red.
    const QStringList expected_amounts{"+150 ₽", "0 ₽", "-150 ₽"};
    const QColor expected_colors[] = {ui::GREEN, ui::GREEN, ui::RED};
    const auto amounts = all<ui::KitLabel>();
    // Serves both as the index into the expected values and as the count, so the check after the
    // loop catches labels that are missing.
    int seen = 0;
    for (ui::KitLabel* l : amounts) {
        if (l->objectName() != QStringLiteral("SettlementBalance")) continue;
        EXPECT_EQ(l->text(), expected_amounts.at(seen));
        EXPECT_EQ(l->color(), expected_colors[seen]) << l->text().toStdString();
        EXPECT_EQ(l->font().pixelSize(), 16);
        ++seen;
    }
    EXPECT_EQ(seen, 3);
    ASSERT_NE(table_cost(), nullptr);
    EXPECT_EQ(table_cost()->text(), "0");
    EXPECT_EQ(table_cost()->placeholderText(), "Например, 1800");
    EXPECT_EQ(table_cost()->height(), 41) << "_rh(44) on a phone";
    ASSERT_EQ(payments().size(), 3);
    for (QLineEdit* p : payments()) {
        EXPECT_EQ(p->text(), "0");
        EXPECT_EQ(p->size(), QSize(110, 37));
    }
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(top_dialog(), nullptr);
    EXPECT_EQ(button(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН"))->height(), 52);
    // The screen's own list of fields must agree with the fields found by their object name.
    EXPECT_EQ(c().settlement_screen().payment_edits().size(), 3);
}

TEST_F(SettlementScreen, LongNamesWrapInsteadOfPushingAmountsAndFieldsOffTheScreen) {
    json record = game_with({300, -100, -200});
    // One long name is on the first row and one on the last, with an ordinary name between them.
    record["players"][0]["name"] = "Константин Константинопольский";
    record["players"][2]["name"] = "Александр Сергеевич Пушкин-Ганнибал младший";
    open(record, 360, 780);
    for (QWidget* w : all<QWidget>()) {
        const QString name = w->objectName();
        if (name != "SettlementPayment" && name != "SettlementBalance") continue;
        // The right edge in window coordinates: the field's own width mapped from the field to the
        // controller.
        const int right = w->mapTo(&c(), QPoint(w->width(), 0)).x();
        EXPECT_LE(right, 360) << name.toStdString() << " runs off the window";
        // Staying inside the window is not enough, as a field could manage that by being squeezed
        // below the size its content needs.
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name.toStdString() << " is cut";
    }
}

TEST_F(SettlementScreen, EveryKeystrokeIsWrittenToTheActiveGameFile) {
    json record = game_with({0, 0, 0, 0});
    open(record, 360, 780);
    // The same field is 110 wide in a window of 412, as the first test checks; at 360 it gives way
    // to leave room for the names.
    EXPECT_EQ(payments().at(0)->width(), 88) << "compact phone payment field";

    focus(table_cost());
    EXPECT_TRUE(table_cost()->text().isEmpty()) << "a lone 0 is cleared on entry";
    // Each step is the whole text expected after the key, and its last character is the key
    // pressed: "180" presses 0 and expects 180.
    for (const char* step : {"1", "18", "180", "1800"}) {
        QTest::keyClick(table_cost(), step[std::strlen(step) - 1]);
        pump();
        EXPECT_EQ(stored()["table_cost"], std::stoll(step)) << "after typing " << step;
        EXPECT_EQ(c().game_state()["table_cost"], std::stoll(step));
    }

    QLineEdit* third = payments().at(2);
    focus(third);
    // The record starts without payments. The first key in the third field must store one entry
    // for each of the four players, [0, 0, 5, 0], so that the position still tells who paid.
    for (const char* step : {"5", "50", "500"}) {
        QTest::keyClick(third, step[std::strlen(step) - 1]);
        pump();
        EXPECT_EQ(stored()["payments"], json::array({0, 0, std::stoll(step), 0})) << "after typing " << step;
    }
    EXPECT_EQ(stored()["status"], "settlement");
    EXPECT_FALSE(stored().contains("settlement")) << "typing calculates nothing";

    // A restart reopens exactly there.
    destroy();
    // Uses start() and not open(), which would store the original record over what was typed.
    start(360, 780);
    EXPECT_EQ(c().current_view(), "settlement");
    EXPECT_EQ(table_cost()->text(), "1800");
    ASSERT_EQ(payments().size(), 4);
    EXPECT_EQ(payments().at(2)->text(), "500");
    EXPECT_EQ(payments().at(3)->text(), "0");
    EXPECT_TRUE(results().isEmpty()) << "no calculation has been made, so none runs";
}

TEST_F(SettlementScreen, ShortPaymentListsShowZerosAndAreFilledUpAtTheFirstEdit) {
    json record = game_with({0, 0, 0});
    // One payment for three players: the two missing ones count as 0 on the screen, while the file
    // keeps its short list until something is edited.
    record["payments"] = json::array({40});
    open(record);
    EXPECT_EQ(payments().at(0)->text(), "40");
    EXPECT_EQ(payments().at(2)->text(), "0");
    retype(payments().at(1), QStringLiteral("7"));
    // Typing into the second field has also filled in the third, which was not touched.
    EXPECT_EQ(stored()["payments"], json::array({40, 7, 0}));
}

TEST_F(SettlementScreen, RefusalsLeaveTheResultsEmptyAndStoreNothing) {
    struct Case {
        QString table;
        QStringList pays;
        QString message;
    };
    // In the second case 50 - 10 + 60 does equal the table's 100, so the negative payment alone is
    // the reason to refuse. In the fourth each number fits in 64 signed bits, but the sum of
    // payments, the largest such value plus 1, does not. In the fifth a single number is already
    // too large.
    const Case cases[] = {
        {"-5", {"0", "0", "0"}, "Некорректная стоимость стола"},
        {"100", {"50", "-10", "60"}, "Оплата не может быть отрицательной"},
        {"900", {"500", "300", "0"}, "Сумма фактических оплат (800) должна совпадать со стоимостью стола (900)."},
        {"9223372036854775807", {"9223372036854775807", "1", "0"}, "Сумма слишком велика"},
        {"99999999999999999999", {"99999999999999999999", "0", "0"}, "Сумма слишком велика"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message.toStdString());
        // Each case gets a fresh app over a fresh record, so nothing typed or refused before
        // carries over.
        destroy();
        open(game_with({200, -50, -150}));
        retype(table_cost(), k.table);
        for (int i = 0; i < 3; ++i) retype(payments().at(i), k.pays.at(i));
        // Taken after the typing, which writes the file itself; from here on the calculation alone
        // could change it.
        const json before = stored();
        ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
        EXPECT_EQ(toast_and_close(), k.message);
        EXPECT_TRUE(results().isEmpty());
        EXPECT_EQ(stored(), before) << "a refused calculation changed the file";
        EXPECT_FALSE(c().game_state().contains("settlement"));
    }

    // Nets that do not add up (money left in the bank) are refused with their sum.
    destroy();
    // 200 - 50 - 250 = -100, the amount the message names. Table and payments are both 0 and so
    // agree, which leaves the balances as the cause of the refusal.
    json banked = game_with({200, -50, -250});
    banked["bank"] = 100;
    open(banked);
    ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
    EXPECT_EQ(toast_and_close(), "Расчёт не сходится: общий баланс -100. Проверьте банк штрафов и данные игры.");
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(SettlementScreen, CalculationShowsTransfersStoresThemAndRunsAgainOnReopening) {
    open(game_with({200, -50, -150}));
    // The share is 900 / 3 = 300. Аня, who pays it all, stands at 200 + 900 - 300 = 800, Боря at
    // -50 - 300 = -350 and Вика at -150 - 300 = -450, so the two debts add up to what Аня is due.
    retype(table_cost(), QStringLiteral("900"));
    retype(payments().at(0), QStringLiteral("900"));
    ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
    EXPECT_EQ(top_dialog(), nullptr);
    EXPECT_EQ(results(), QStringList({"ИТОГОВЫЕ ПЕРЕВОДЫ", "Боря  →  Аня", "350 ₽", "Вика  →  Аня", "450 ₽",
                                      "ПОДЕЛИТЬСЯ ИТОГОМ", "✓  СОХРАНИТЬ И ЗАВЕРШИТЬ"}));
    EXPECT_EQ(label("350 ₽")->font().pixelSize(), 22);
    EXPECT_EQ(label("Боря  →  Аня")->font().pixelSize(), 16);
    QAbstractButton* save = button(QStringLiteral("✓  СОХРАНИТЬ И ЗАВЕРШИТЬ"));
    EXPECT_EQ(qobject_cast<ui::KitButton*>(save)->kind(), ui::ButtonKind::Gold);
    EXPECT_EQ(save->height(), 50) << "button height 54 through _rh";
    const json expected_transfers =
        json::parse(R"([{"from":"Боря","to":"Аня","amount":350},{"from":"Вика","to":"Аня","amount":450}])");
    EXPECT_EQ(stored()["settlement"], expected_transfers);
    EXPECT_EQ(stored()["payments"], json::array({900, 0, 0}));
    EXPECT_EQ(stored()["table_cost"], 900);

    // A later edit is stored but leaves the shown result alone.
    retype(payments().at(0), QStringLiteral("800"));
    EXPECT_EQ(stored()["payments"], json::array({800, 0, 0}));
    EXPECT_EQ(stored()["settlement"], expected_transfers);
    // Still the seven entries of the calculation, though the stored payments no longer match the
    // table.
    EXPECT_EQ(results().size(), 7);

    // Reopened at start-up, the calculation runs at once and now refuses.
    destroy();
    // The stored "settlement" makes the calculation run by itself, and it works from the edited
    // payments: 800 paid against a table of 900.
    start();
    EXPECT_EQ(c().current_view(), "settlement");
    EXPECT_EQ(toast_and_close(), "Сумма фактических оплат (800) должна совпадать со стоимостью стола (900).");
    EXPECT_TRUE(results().isEmpty());

    // Put right and reopened: the transfers are there without pressing anything.
    retype(payments().at(0), QStringLiteral("900"));
    destroy();
    // The refusal at the previous start must have left the stored "settlement" in place: without
    // it no calculation would run here and the results would be empty.
    start();
    EXPECT_EQ(top_dialog(), nullptr);
    EXPECT_EQ(results().size(), 7);
    EXPECT_TRUE(shows_text("Вика  →  Аня"));
}

TEST_F(SettlementScreen, TheResultIsSharedAsTheCalculationShowedIt) {
    struct Case {
        const char* what;
        json record;
        QString table;
        QStringList pays;
        // U+2068 and U+2069 around a name are the Unicode marks that isolate its writing
        // direction, so a right-to-left name cannot reorder the arrow or the amount beside it.
        QString text;
    };
    // The player lines give the balances of the game alone, while the transfers include the table.
    // With the table at 1200 for four, the share is 300: Аня's +300 is used up exactly and she
    // appears in no transfer, Боря is due 0 + 1200 - 300 = 900, and Вика and Гена owe 400 and 500.
    const Case cases[] = {
        {"ZIRK, one winner, two transfers", game_with({200, -50, -150}), "900", {"900", "0", "0"},
         "ZIRK Dedora · ЗИРК · 2024-05-01 10:00\n\u2068Аня\u2069: +200 ₽\n\u2068Боря\u2069: -50 ₽\n\u2068Вика\u2069: -150 ₽\nСтол: 900 ₽\n"
         "Переводы:\n\u2068Боря\u2069 → \u2068Аня\u2069: 350 ₽\n\u2068Вика\u2069 → \u2068Аня\u2069: 450 ₽"},
        {"ZIRK, two players, the loser paid the table", game_with({-100, 100}), "300", {"300", "0"},
         "ZIRK Dedora · ЗИРК · 2024-05-01 10:00\n\u2068Аня\u2069: -100 ₽\n\u2068Боря\u2069: +100 ₽\nСтол: 300 ₽\n"
         "Переводы:\n\u2068Боря\u2069 → \u2068Аня\u2069: 50 ₽"},
        {"KOLHOZ, all square", game_with({0, 0}, "kolhoz"), "0", {"0", "0"}, "ZIRK Dedora · КОЛХОЗ · 2024-05-01 10:00\n\u2068Аня\u2069: 0 ₽\n\u2068Боря\u2069: 0 ₽\nСтол: 0 ₽\nПереводы:\nНикто никому не должен"},
        {"KOLHOZ, a zero balance among gains and losses", game_with({300, 0, -100, -200}, "kolhoz"), "1200", {"0", "1200", "0", "0"},
         "ZIRK Dedora · КОЛХОЗ · 2024-05-01 10:00\n\u2068Аня\u2069: +300 ₽\n\u2068Боря\u2069: 0 ₽\n\u2068Вика\u2069: -100 ₽\n\u2068Гена\u2069: -200 ₽\n"
         "Стол: 1200 ₽\nПереводы:\n\u2068Вика\u2069 → \u2068Боря\u2069: 400 ₽\n\u2068Гена\u2069 → \u2068Боря\u2069: 500 ₽"},
        {"KOLHOZ, the table paid in shares, nobody owes", game_with({0, 0, 0}, "kolhoz"), "900", {"300", "300", "300"},
         "ZIRK Dedora · КОЛХОЗ · 2024-05-01 10:00\n\u2068Аня\u2069: 0 ₽\n\u2068Боря\u2069: 0 ₽\n\u2068Вика\u2069: 0 ₽\nСтол: 900 ₽\n"
         "Переводы:\nНикто никому не должен"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        destroy();
        // The fake sharer belongs to the fixture and outlives the app, so texts shared in the
        // previous case have to be dropped here.
        sharer.shared.clear();
        open(k.record);
        retype(table_cost(), k.table);
        for (qsizetype i = 0; i < k.pays.size(); ++i) retype(payments().at(i), k.pays.at(i));
        ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
        ASSERT_EQ(top_dialog(), nullptr);

        // Under the transfers, above the completion: full width, secondary, with the click.
        auto* share = qobject_cast<ui::KitButton*>(button(QStringLiteral("ПОДЕЛИТЬСЯ ИТОГОМ")));
        ASSERT_NE(share, nullptr);
        EXPECT_EQ(share->kind(), ui::ButtonKind::Secondary);
        const QStringList shown = results();
        // Next to last, with the completion button after it.
        EXPECT_EQ(shown.indexOf(QStringLiteral("ПОДЕЛИТЬСЯ ИТОГОМ")), shown.size() - 2);
        EXPECT_EQ(share->width(), button(QString::fromUtf8(SAVE))->width());

        // The transfers in the order the panels show them.
        QStringList panels;
        // Starts after the heading and goes in pairs, names then amount. It stops at the first
        // entry without the spaced arrow, which is a button or the line saying nobody owes; the
        // check on i + 1 keeps the second read inside the list.
        for (qsizetype i = 1; i + 1 < shown.size() && shown.at(i).contains(QStringLiteral("  →  ")); i += 2) {
            // Turns the entries "Боря  →  Аня" and "350 ₽" into "Боря → Аня: 350 ₽", the form of
            // the shared text. The replacement works on a copy, since replace() changes the string
            // it is called on.
            panels << QStringLiteral("%1: %2").arg(QString(shown.at(i)).replace(QStringLiteral("  →  "), QStringLiteral(" → ")),
                                                   shown.at(i + 1));
        }
        // The share sets every name in an isolate; the panels need none for these names.
        const QString tail = k.text.section(QStringLiteral("Переводы:\n"), 1).remove(QChar(0x2068)).remove(QChar(0x2069));
        // When nobody owes there are no panels to compare; the check of the whole text further
        // down covers that line.
        if (!panels.isEmpty()) {
            EXPECT_EQ(panels.join(QLatin1Char('\n')).toStdString(), tail.toStdString());
        }

        // A later edit, not calculated, changes nothing of what the view shows: nor of the share.
        retype(payments().at(0), QStringLiteral("1"));
        sound.plays.clear();
        click(share);
        EXPECT_EQ(sound.plays.size(), 1u) << "the button's click";
        ASSERT_EQ(sharer.shared.size(), 1u);
        EXPECT_EQ(sharer.shared[0].toStdString(), k.text.toStdString());
        EXPECT_EQ(toast_and_close(), "Итог скопирован. Его можно вставить в сообщение.");
    }
}

TEST_F(SettlementScreen, WhatBecameOfTheShareIsToldOrLeftToTheSystem) {
    open(game_with({100, -100}));
    ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
    struct Case {
        platform::ShareOutcome outcome;
        QString toast;  // none: the system's share sheet is up and says the rest
    };
    const Case cases[] = {
        {platform::ShareOutcome::Copied, "Итог скопирован. Его можно вставить в сообщение."},
        {platform::ShareOutcome::Offered, ""},
        {platform::ShareOutcome::Failed, "Не удалось поделиться итогом"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.toast.toStdString());
        // Sets what the fake reports back for the next press; the app's answer to it is what is
        // tested.
        sharer.outcome = k.outcome;
        sharer.shared.clear();
        ASSERT_TRUE(click(QStringLiteral("ПОДЕЛИТЬСЯ ИТОГОМ")));
        EXPECT_EQ(sharer.shared.size(), 1u);
        EXPECT_EQ(toast_and_close(), k.toast);
        EXPECT_EQ(c().current_view(), "settlement");
    }
}

TEST_F(SettlementScreen, TheDesktopSharerPutsTheResultOnTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    // An earlier text on the clipboard, so a share that writes nothing cannot pass by chance.
    clipboard->setText(QStringLiteral("вчерашний итог"));
    write_state(game_with({0, 50, -50}, "kolhoz"));
    platform::DesktopSharer desktop;
    // The fixture's services with one replaced: everything else stays fake. As the controller has
    // to be built from this set, the steps of starting are written out here instead of calling
    // start().
    Services with_clipboard = services();
    with_clipboard.sharer = &desktop;
    controller = std::make_unique<MainController>(with_clipboard);
    controller->resize(412, 915);
    controller->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.get(), 2000));
    controller->start();
    pump();
    ASSERT_EQ(c().current_view(), "settlement");
    retype(table_cost(), QStringLiteral("600"));
    // Вика pays the whole 600, a share of 200 each: -50 + 600 - 200 = 350 due to her, 200 from Аня
    // and 50 - 200 = -150 from Боря.
    retype(payments().at(2), QStringLiteral("600"));
    ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
    ASSERT_TRUE(click(QStringLiteral("ПОДЕЛИТЬСЯ ИТОГОМ")));
    EXPECT_EQ(clipboard->text().toStdString(),
              "ZIRK Dedora · КОЛХОЗ · 2024-05-01 10:00\n\u2068Аня\u2069: 0 ₽\n\u2068Боря\u2069: +50 ₽\n\u2068Вика\u2069: -50 ₽\n"
              "Стол: 600 ₽\nПереводы:\n\u2068Аня\u2069 → \u2068Вика\u2069: 200 ₽\n\u2068Боря\u2069 → \u2068Вика\u2069: 150 ₽");
    EXPECT_EQ(toast_and_close(), "Итог скопирован. Его можно вставить в сообщение.");
}

TEST_F(SettlementScreen, AllSquareShowsNobodyOwesAndSavingArchivesTheGame) {
    open(game_with({0, 0}, "kolhoz"));
    EXPECT_TRUE(shows_text("КОЛХОЗ • РАСЧЁТ"));
    ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
    EXPECT_EQ(results(), QStringList({"ИТОГОВЫЕ ПЕРЕВОДЫ", "Никто никому не должен", "ПОДЕЛИТЬСЯ ИТОГОМ",
                                      "✓  СОХРАНИТЬ И ЗАВЕРШИТЬ"}));
    EXPECT_EQ(label("Никто никому не должен")->font().pixelSize(), 15);
    // An empty list, not a missing key: the calculation was made and found nothing to transfer.
    EXPECT_EQ(stored()["settlement"], json::array());

    // Moved on after the app was opened, so the completion time checked below must have been read
    // at the press and not at the start.
    clock.value.local_iso = "2024-05-01T23:59:00";
    press_now(button(QString::fromUtf8(SAVE)));
    EXPECT_EQ(c().current_view(), "settlement") << "the view waits for the archive";
    EXPECT_EQ(save_button()->text(), SAVING);
    EXPECT_FALSE(save_button()->isEnabled());
    wait_for_archive();
    EXPECT_EQ(c().current_view(), "home");
    EXPECT_FALSE(file_exists(SAVE_PATH));
    const json archive = read_json(HISTORY_PATH);
    ASSERT_TRUE(archive.is_array());
    ASSERT_EQ(archive.size(), 1u);
    EXPECT_EQ(archive[0]["status"], "completed");
    EXPECT_EQ(archive[0]["completed_at"], "2024-05-01T23:59:00");
    EXPECT_EQ(archive[0]["settlement"], json::array());
    EXPECT_EQ(archive[0]["mode"], "kolhoz");
    DialogOverlay* notice = top_dialog();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(dialog_title(notice), "ИГРА СОХРАНЕНА");
    EXPECT_EQ(dialog_message(notice), "Результат и итоговые переводы сохранены в истории игр.");
    EXPECT_NE(button(QStringLiteral("ГОТОВО")), nullptr);

    destroy();
    start();
    EXPECT_EQ(c().current_view(), "home") << "a completed game must not come back";
}

TEST_F(SettlementScreen, TheNextGameWithTheSamePlayersOpensItsSetupFromTheSavedNotice) {
    struct Way {
        const char* mode;
        json colours;  // the finished game's "color_balls", none for ZIRK
        std::vector<std::pair<int, QString>> rows;  // the colour rows shown: palette index, price
    };
    // The colours are stored by name, hex and cost, while the setup rows show a palette index and
    // a price: the blue at 300 is expected as row {3, "300"} and the yellow at 150 as {0, "150"}.
    const json kolhoz_colours = json::array({{{"name", "СИНИЙ"}, {"hex", "#3b75c4"}, {"cost", 300}},
                                              {{"name", "ЖЁЛТЫЙ"}, {"hex", "#d9b62f"}, {"cost", 150}}});
    for (const Way& way : {Way{"zirk", nullptr, {}}, Way{"kolhoz", kolhoz_colours, {{3, "300"}, {0, "150"}}}}) {
        SCOPED_TRACE(way.mode);
        destroy();
        // Both passes use the same start time and the same player names. Left in place, the first
        // pass's archive would make the second game count as already archived, and the app would
        // open home instead of the settlement.
        QFile::remove(path_of(HISTORY_PATH));
        json record = game_with({100, 0, -100}, way.mode);
        // A turn order that is neither alphabetical nor that of game_with(), so names sorted or
        // rebuilt on the way would show.
        record["players"] = json::array({{{"name", "Вика"}, {"balance", 100}}, {{"name", "Аня"}, {"balance", 0}},
                                         {{"name", "Боря"}, {"balance", -100}}});
        if (!way.colours.is_null()) record["color_balls"] = way.colours;
        open(record);
        ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
        press_now(button(QString::fromUtf8(SAVE)));
        wait_for_archive();

        // The offer stands above "ГОТОВО", which keeps the focus as the cancelling choice.
        DialogOverlay* notice = top_dialog();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(dialog_title(notice), "ИГРА СОХРАНЕНА");
        QAbstractButton* offer = button(QStringLiteral("НОВАЯ ИГРА С ТЕМИ ЖЕ"));
        QAbstractButton* done = button(QStringLiteral("ГОТОВО"));
        ASSERT_NE(offer, nullptr);
        ASSERT_NE(done, nullptr);
        EXPECT_LT(offer->mapTo(notice, QPoint()).y(), done->mapTo(notice, QPoint()).y());
        EXPECT_TRUE(done->hasFocus());
        EXPECT_GE(offer->height(), 40);
        click(offer);

        EXPECT_EQ(c().current_view(), "setup");
        EXPECT_EQ(dialogs().size(), 0);
        EXPECT_EQ(c().setup_screen().current_mode(), way.mode);
        QStringList names;
        for (QLineEdit* f : all_named<QLineEdit>(QStringLiteral("SetupPlayerName"))) names << f->text();
        EXPECT_EQ(names, QStringList({"Вика", "Аня", "Боря"})) << "the finished game's turn order";
        EXPECT_TRUE(c().setup_screen().draw_order().empty()) << "no draw is made yet";
        EXPECT_TRUE(all_named(QStringLiteral("SetupDrawLine")).isEmpty());
        ASSERT_NE(c().setup_screen().ball_cost_edit(), nullptr);
        EXPECT_EQ(c().setup_screen().ball_cost_edit()->text(), "50");
        std::vector<std::pair<int, QString>> rows;
        const auto choices = all_named<QComboBox>(QStringLiteral("SetupColorChoice"));
        const auto costs = all_named<QLineEdit>(QStringLiteral("SetupColorCost"));
        // The loop below indexes the costs by the number of choices, so the two lists must be
        // equally long. For ZIRK both are empty and so are the expected rows.
        ASSERT_EQ(choices.size(), costs.size());
        for (int i = 0; i < choices.size(); ++i) rows.emplace_back(choices.at(i)->currentIndex(), costs.at(i)->text());
        EXPECT_EQ(rows, way.rows);

        // Started at once, it is the game that typing it all would have made.
        ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
        ASSERT_EQ(c().current_view(), "game");
        const json next = read_json(SAVE_PATH);
        EXPECT_EQ(next["mode"], way.mode);
        EXPECT_EQ(next["ball_cost"], 50);
        EXPECT_EQ(next["players"].size(), 3u);
        // Players and prices are carried over, the 100 and -100 of the finished game are not.
        for (const json& p : next["players"]) EXPECT_EQ(p["balance"], 0);
        if (way.colours.is_null()) {
            EXPECT_FALSE(next.contains("color_balls"));
        } else {
            // The whole entries come back, names and hex values included, though a row shows just
            // a choice and a price.
            EXPECT_EQ(next["color_balls"], way.colours);
        }
    }
}

// A completion cut off after its archive was written leaves the game in its settlement: at
// the next start the archive is found to hold it (its start and its players' names), the
// game file is finished and home opens, so the game is never settled or archived twice.
TEST_F(SettlementScreen, AGameTheArchiveHoldsIsNotOfferedAgainAtStartUp) {
    // The same start and names as the game stored below, but with another status and a completion
    // time, so the match cannot rest on comparing whole records.
    json archived = game_with({100, -100});
    archived["status"] = "completed";
    archived["completed_at"] = "2024-05-01T12:00:00";
    write_file(HISTORY_PATH, to_file_text(json::array({archived})));
    const std::string archive_before = *read_file(HISTORY_PATH);
    write_state(game_with({100, -100}));
    // Not open(), which insists on the settlement screen, the very view that must not appear here.
    start();
    EXPECT_EQ(c().current_view(), "home");
    EXPECT_FALSE(file_exists(SAVE_PATH));
    EXPECT_EQ(*read_file(HISTORY_PATH), archive_before);

    // Another game of the same players is offered as before.
    destroy();
    json other = game_with({100, -100});
    // The start time is the one difference from the archived game, and it is enough to make it
    // another game. The check itself is inside open(), which asserts that the settlement view is
    // shown.
    other["created_at"] = "2024-05-01T11:00:00";
    open(other);
}

TEST_F(SettlementScreen, AnArchiveThatCannotBeWrittenKeepsTheGame) {
    // An archive far larger than the game, so that only its write hits the limit.
    json old_archive = json::array();
    for (int i = 0; i < 400; ++i) {
        json other = game_with({10, -10});
        other["created_at"] = "2024-04-01T10:00:00";  // another game than the one settled
        old_archive.push_back(other);
    }
    write_file(HISTORY_PATH, old_archive.dump(2));
    const std::string archive_before = *read_file(HISTORY_PATH);
    // Together with the bound on the game file below, this puts the limit of 50000 bytes between
    // the two: the archive is over it and the game file under it.
    ASSERT_GT(archive_before.size(), 100000u);

    open(game_with({100, -100}));
    ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
    // Read after the calculation, which stores its transfers in this file.
    const std::string state_before = *read_file(SAVE_PATH);
    ASSERT_LT(state_before.size(), 20000u);
    {
        DiskFull full(50000);
        press_now(button(QString::fromUtf8(SAVE)));
        EXPECT_EQ(save_button()->text(), SAVING);
        // Has to stay inside the braces: the write runs on another thread, and with the limit
        // lifted too early it could succeed.
        wait_for_archive();
    }
    // A failed write leads home as a successful one does; the notice and the surviving file make
    // the difference.
    EXPECT_EQ(c().current_view(), "home");
    DialogOverlay* notice = top_dialog();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(dialog_title(notice), "ZIRK Dedora");
    EXPECT_EQ(dialog_message(notice), "Не удалось сохранить игру в истории. Игра осталась незавершённой.")
        << "a failed archive must not be reported as saved";
    EXPECT_NE(button(QStringLiteral("ПОНЯТНО")), nullptr);
    ASSERT_TRUE(file_exists(SAVE_PATH)) << "the game was lost";
    EXPECT_EQ(*read_file(SAVE_PATH), state_before);
    EXPECT_EQ(*read_file(HISTORY_PATH), archive_before);

    // The game is still there to be settled at the next start.
    destroy();
    start();
    EXPECT_EQ(c().current_view(), "settlement");
    // Nothing is calculated by hand here: the stored transfers bring the results back at start,
    // and the completion button with them.
    ASSERT_TRUE(click(QStringLiteral("✓  СОХРАНИТЬ И ЗАВЕРШИТЬ")));
    wait_for_archive();
    EXPECT_FALSE(file_exists(SAVE_PATH));
    // The 400 old games and this one, with no trace of the failed attempt.
    EXPECT_EQ(read_json(HISTORY_PATH).size(), 401u);
}

TEST_F(SettlementScreen, BackLeadsIntoTheGameWithEverythingTyped) {
    open(game_with({100, -100}));
    retype(table_cost(), QStringLiteral("600"));
    ASSERT_TRUE(click(QStringLiteral("‹")));
    EXPECT_EQ(c().current_view(), "game");
    // Going back does not reopen the game as running: memory and file keep the status, so a
    // restart from here would lead to the settlement again.
    EXPECT_EQ(c().game_state()["status"], "settlement");
    EXPECT_EQ(c().game_state()["table_cost"], 600);
    EXPECT_EQ(stored()["status"], "settlement");

    // Finishing again reopens the screen with the stored table cost.
    c().game_screen()._finish_game();
    pump();
    EXPECT_EQ(c().current_view(), "settlement");
    EXPECT_EQ(table_cost()->text(), "600");
}

TEST_F(SettlementScreen, WhileTheArchiveIsWrittenNothingActsOnTheGame) {
    // A large archive, so that the write is under way while the attempts below are made.
    write_archive(3000);
    open(game_with({200, -50, -150}));
    retype(table_cost(), QStringLiteral("900"));
    retype(payments().at(0), QStringLiteral("900"));
    ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
    // The three snapshots are taken after the calculation and before the press: the game in
    // memory, its file and the shown results. Each attempt is measured against them.
    const json record_before = c().game_state();
    const std::string file_before = *read_file(SAVE_PATH);
    const QStringList shown_before = results();

    // Pressed from the keyboard: the button reached by Tab, then Space.
    sound.plays.clear();
    QAbstractButton* save = button(QString::fromUtf8(SAVE));
    ASSERT_NE(save, nullptr);
    save->setFocus(Qt::TabFocusReason);
    key_now(Qt::Key_Space);
    ASSERT_TRUE(c().settlement_screen().saving());
    // This one sound is the baseline: the count must still be 1 after every attempt.
    EXPECT_EQ(sound.plays.size(), 1u) << "the press clicks once";
    // Every control out of reach looks it, the one that holds the focus too.
    const QList<QWidget*> out_of_reach{by_name<QWidget>(QStringLiteral("HeaderBack")),
                                       button(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")),
                                       button(QStringLiteral("ПОДЕЛИТЬСЯ ИТОГОМ")), save_button()};
    // The style is compared as well as the state, because the completion button was reached by Tab
    // and could go on looking focused while it is out of reach.
    for (QWidget* w : out_of_reach) {
        auto* kit = qobject_cast<ui::KitButton*>(w);
        ASSERT_NE(kit, nullptr);
        SCOPED_TRACE(kit->text().toStdString());
        EXPECT_EQ(kit->current_style(), kit->state_style(ui::KitButton::Disabled));
        EXPECT_EQ(kit->current_text_color(), kit->text_color(ui::KitButton::Disabled));
    }

    struct Attempt {
        const char* what;
        // The widgets are looked up when the attempt runs, not when the list is built, so each
        // press goes to what the view holds at that moment.
        std::function<void()> act;
    };
    const Attempt attempts[] = {
        {"the completion button again", [&] { press_now(save_button()); }},
        {"the back arrow", [&] { press_now(by_name<QWidget>(QStringLiteral("HeaderBack"))); }},
        {"the calculation", [&] { press_now(button(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН"))); }},
        {"typing the table cost",
         [&] {
             table_cost()->setFocus(Qt::MouseFocusReason);
             QTest::keyClicks(table_cost(), QStringLiteral("5"));
             // The typed 5 is followed by a Backspace, so deleting is tried as well as adding.
             key_now(Qt::Key_Backspace);
         }},
        {"typing a payment",
         [&] {
             payments().at(1)->setFocus(Qt::MouseFocusReason);
             QTest::keyClicks(payments().at(1), QStringLiteral("70"));
         }},
        {"Space, Return and Enter all along the focus chain",
         [&] {
             for (int step = 0; step < 16; ++step) {
                 key_now(Qt::Key_Tab);
                 // All three keys that can trigger a button are tried at each stop of the Tab key.
                 for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) key_now(key);
             }
         }},
        {"Escape and the system's back key",
         [&] {
             for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Back}) {
                 key_now(key);
                 // The key goes to the holder of the focus first and then straight to the
                 // controller, so it is tried even if a focused field keeps it to itself.
                 QTest::keyClick(&c(), key);
             }
         }},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        attempt.act();
        EXPECT_TRUE(c().settlement_screen().saving());
        EXPECT_EQ(c().current_view(), "settlement");
        ASSERT_NE(save_button(), nullptr);
        EXPECT_EQ(save_button()->text(), SAVING);
        EXPECT_FALSE(save_button()->isEnabled());
        EXPECT_EQ(top_dialog(), nullptr);
        EXPECT_EQ(c().game_state(), record_before);
        EXPECT_EQ(*read_file(SAVE_PATH), file_before);
        QStringList shown = results();
        // The completion button's text is the one change allowed; put back to its usual words, the
        // list must equal the one from before the press.
        shown.replaceInStrings(QString::fromUtf8(SAVING), QString::fromUtf8(SAVE));
        EXPECT_EQ(shown, shown_before);
        EXPECT_EQ(sound.plays.size(), 1u) << "a control out of reach answered";
    }

    wait_for_archive();
    EXPECT_EQ(c().current_view(), "home");
    DialogOverlay* notice = top_dialog();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(dialog_title(notice), "ИГРА СОХРАНЕНА");
    EXPECT_EQ(dialogs().size(), 1);
    EXPECT_FALSE(file_exists(SAVE_PATH));
    const json archive = read_json(HISTORY_PATH);
    // 3000 old games and one new. The double presses above would show here as a larger number.
    ASSERT_EQ(archive.size(), 3001u) << "the game must be archived once";
    // The newest game stands first in the archive, so index 0 is the one just completed.
    EXPECT_EQ(archive[0]["status"], "completed");
    EXPECT_EQ(archive[0]["payments"], json::array({900, 0, 0}));
    EXPECT_EQ(archive[0]["table_cost"], 900);
    EXPECT_EQ(archive[0]["players"], record_before["players"]);
}

TEST_F(SettlementScreen, TheAppNeverGoesWithTheGameOnItsWayToTheArchive) {
    struct Way {
        const char* what;
        bool close_window;  // or the app ends without its window closed
    };
    for (const Way& way : {Way{"the window closed", true}, Way{"the app ending", false}}) {
        SCOPED_TRACE(way.what);
        destroy();
        // Each pass starts from files of its own: the active game is removed here, and
        // write_archive() below replaces the archive, so the count starts from 3000 again and the
        // previous pass's game, equal in start and names, is gone.
        QFile::remove(path_of(SAVE_PATH));
        write_archive(3000);
        open(game_with({100, -100}, "kolhoz"));
        ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
        clock.value.local_iso = "2024-05-02T00:10:00";
        press_now(button(QString::fromUtf8(SAVE)));
        // Makes sure that the close or the end below really falls into the write; otherwise the
        // test would prove nothing.
        ASSERT_TRUE(c().settlement_screen().saving());

        if (way.close_window) {
            // The event loop is not run between this call and the checks after it, so close()
            // itself must have waited for the write and taken its result on.
            EXPECT_TRUE(c().close());
            // The close returns once the game is archived and taken on as the press would.
            EXPECT_FALSE(c().settlement_screen().saving());
            EXPECT_FALSE(file_exists(SAVE_PATH));
            EXPECT_EQ(read_json(HISTORY_PATH).size(), 3001u);
            EXPECT_EQ(c().current_view(), "home");
            // The write's own result comes later and is passed over.
            QTest::qWait(50);
            pump();
            QStringList notices;
            // Counts the dialogs that are direct children of the window and not already closing.
            // Exactly one notice shows that the late result was not handled a second time.
            for (DialogOverlay* d : c().findChildren<DialogOverlay*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (!d->closing()) notices << dialog_title(d);
            }
            EXPECT_EQ(notices, QStringList{QStringLiteral("ИГРА СОХРАНЕНА")});
        }
        // For the app ending without a close, this is where the waiting must happen: the
        // controller may not be gone before the game is in the archive and its file removed.
        destroy();

        EXPECT_FALSE(file_exists(SAVE_PATH)) << "the next start would settle the game again";
        const json archive = read_json(HISTORY_PATH);
        ASSERT_EQ(archive.size(), 3001u);
        EXPECT_EQ(archive[0]["status"], "completed");
        EXPECT_EQ(archive[0]["mode"], "kolhoz");
        // The clock's time at the press, ten minutes past midnight, and not the time the game was
        // opened.
        EXPECT_EQ(archive[0]["completed_at"], "2024-05-02T00:10:00");
        EXPECT_EQ(archive[0]["players"][0]["balance"], 100);
        EXPECT_EQ(archive[1]["players"], game_with({10, -10})["players"]) << "the games archived before must stay as they were";
        EXPECT_EQ(archive[1]["created_at"], "2024-04-01T10:00:00");
        // The last proof for both ways: a new start finds no game to settle.
        start();
        EXPECT_EQ(c().current_view(), "home");
    }
}

}  // namespace
}  // namespace zirk
