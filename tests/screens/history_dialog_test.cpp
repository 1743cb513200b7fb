// The action log dialog opened from a real game view: what it lists and in which order,
// the time shown for each entry, long texts, closing it, and that nothing beneath it can
// be pressed while it is open.
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "screens/game/game_screen.h"
#include "screens/game_test_support.h"

namespace zirk::testing {
namespace {

// A null argument leaves its key out of the entry altogether, while an empty string or a zero is
// stored. That is how the time cases below tell a missing field from an empty one.
json log_entry(const std::string& text, const json& time_text, const json& timestamp) {
    json e = {{"type", "next"}, {"text", text}, {"before", json::object()}};
    if (!time_text.is_null()) e["time_text"] = time_text;
    if (!timestamp.is_null()) e["timestamp"] = timestamp;
    return e;
}

// A ZIRK game whose log holds `entries` (stored newest first).
json game_with_log(const json& entries) {
    // The entries replace the log as given, with no sorting here, so the caller must put the
    // newest at index 0.
    json game = new_game("zirk", first_names(3));
    game["history"] = entries;
    return game;
}

// Sets the process time zone for the life of the value.
class TimeZone {
public:
    // Takes effect at once for the whole process, so two of these must end in the reverse order of
    // their making, as scoped locals do.
    explicit TimeZone(const char* zone) {
        // The text is copied because the pointer from getenv may not outlive the setenv below.
        if (const char* old = std::getenv("TZ")) old_ = old;
        // Kept apart from the text so that a TZ set to an empty string is put back as empty and
        // not removed.
        had_ = std::getenv("TZ") != nullptr;
        setenv("TZ", zone, 1);
        // Makes the C library read the changed TZ; setenv alone need not alter its local time
        // conversion.
        tzset();
    }
    // Runs also when a failed ASSERT leaves the test early, so a test zone does not leak into
    // later tests.
    ~TimeZone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    bool had_ = false;
};

// A test calls open_game, then open_log, and only then reads the rows; the readers return empty
// lists when no row is there.
class HistoryDialogTest : public ControllerTest {
public:
    void open_game(const json& record, int w = 412, int h = 915) {
        // The state is written before the start so that there is a stored game to continue. A
        // failed ASSERT in this helper returns from the helper only, and the calling test runs on.
        write_state(record);
        start(w, h);
        ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
        ASSERT_EQ(c().current_view(), "game");
    }
    // Opens the dialog with the game's own log button, as a player would.
    void open_log() {
        QAbstractButton* log = button(QStringLiteral("ДЕЙСТВИЯ"));
        // The button has one of two captions, so the second is looked for when the first is not
        // found.
        if (log == nullptr) log = button(QStringLiteral("СОВЕРШЁННЫЕ ДЕЙСТВИЯ"));
        ASSERT_NE(log, nullptr) << "the game view has no log button";
        click(log);
        ASSERT_NE(by_name(QStringLiteral("HistoryOverlay")), nullptr) << "the log button opened no log dialog";
        // Forgets the sounds made so far, among them any from opening the log, so that a test
        // counts only what follows.
        sound.plays.clear();
    }
    QList<QLabel*> in_dialog(const char* name) {
        QList<QLabel*> out;
        for (QLabel* l : all<QLabel>()) {
            // Labels are picked by object name alone, and nothing here checks that they lie within
            // the overlay. Row k of the texts is matched with row k of the times by position.
            if (l->objectName() == QLatin1String(name)) out.push_back(l);
        }
        return out;
    }
    QStringList row_texts() {
        QStringList out;
        for (QLabel* l : in_dialog("HistoryText")) out << l->text();
        return out;
    }
    QStringList row_times() {
        QStringList out;
        for (QLabel* l : in_dialog("HistoryTime")) out << l->text();
        return out;
    }
};

TEST_F(HistoryDialogTest, NewGameShowsOnlyTheEmptyLine) {
    open_game(new_game("kolhoz", first_names(2)));
    open_log();
    auto* overlay = qobject_cast<DialogOverlay*>(by_name(QStringLiteral("HistoryOverlay")));
    ASSERT_NE(overlay, nullptr);
    EXPECT_DOUBLE_EQ(overlay->alpha(), 0.8);
    // The geometry is relative to the parent and the controller's rect starts at 0,0, so equality
    // checks the position as well as the size.
    EXPECT_EQ(overlay->geometry(), c().rect()) << "the dimmed layer does not cover the whole window";
    QLabel* empty = label(QStringLiteral("Действий пока нет"));
    ASSERT_NE(empty, nullptr) << "an empty log shows no notice";
    EXPECT_EQ(empty->font().pixelSize(), 13);
    // The notice must not be built as a log row, or a reader of rows would count it as an action.
    EXPECT_TRUE(row_texts().isEmpty());
    EXPECT_NE(label(QStringLiteral("ПОСЛЕДНИЕ ДЕЙСТВИЯ")), nullptr);
    EXPECT_NE(label(QStringLiteral("Контроль нажатий")), nullptr);
}

TEST_F(HistoryDialogTest, TwentyEntriesShowTheTwelveNewestFirst) {
    json entries = json::array();
    // Counts down so that "Ход 20", the newest, lands at index 0.
    for (int k = 20; k >= 1; --k) entries.push_back(log_entry("Ход " + std::to_string(k), "12:00:00", 1714564800));
    for (auto [w, h] : {std::pair{412, 915}, std::pair{600, 960}}) {
        open_game(game_with_log(entries), w, h);
        open_log();
        QStringList expected;
        // Runs from 20 down to 9, which is twelve texts; "Ход 8" and older must be left out.
        for (int k = 20; k > 8; --k) expected << QStringLiteral("Ход %1").arg(k);
        EXPECT_EQ(row_texts(), expected) << "at " << w << "x" << h << ": not the 12 newest, newest first";
        EXPECT_EQ(in_dialog("HistoryTime").size(), 12);
        destroy();
    }
}

TEST_F(HistoryDialogTest, TimeTextRules) {
    struct Case {
        json time_text;
        json timestamp;
        const char* shown;
        // Serves twice: as the entry's text in the log and as the message when its time is wrong.
        const char* why;
    };
    // In the row with Cyrillic letters each letter takes two bytes in UTF-8, so a cut after five
    // bytes would leave "ЧЧ:" where five characters give "ЧЧ:ММ". These eight entries fit within
    // the twelve rows the dialog lists; with more than twelve, the size check below would fail.
    const Case CASES[] = {
        {"21:07:45", 1714564800.0, "21:07", "the stored local time shows hours and minutes"},
        {"", 3600.5, "01:00", "an hour and half a second after the epoch is 01:00 in UTC"},
        {nullptr, 90061.9, "01:01", "a day, an hour, a minute and a second past the epoch"},
        {"9:05", 3600, "01:00", "a time text under five characters gives way to the timestamp"},
        {"9:05", 0, "9:05", "with no timestamp the short text shows as it is"},
        {"", nullptr, "", "with neither, the time column stays empty"},
        {"ЧЧ:ММ:СС", 0, "ЧЧ:ММ", "five characters, not five bytes"},
        {"", -7200, "", "a timestamp before the epoch is not a time"},
    };
    json entries = json::array();
    for (const Case& k : CASES) entries.push_back(log_entry(k.why, k.time_text, k.timestamp));
    // The expected times are the same in each zone. Neither of the last two lies a whole number of
    // hours from UTC, so a conversion to local time would show in the minutes too: 3600 seconds
    // would read 21:30 in St. John's, not 01:00.
    for (const char* zone : {"UTC", "Asia/Kathmandu", "America/St_Johns"}) {
        // Set before the game opens, so that the zone is already in force when the times are made
        // into text.
        TimeZone tz(zone);
        open_game(game_with_log(entries));
        open_log();
        const QStringList times = row_times();
        // Stops here on a wrong count, since the loop below indexes the times by case number.
        ASSERT_EQ(times.size(), static_cast<qsizetype>(std::size(CASES)));
        for (std::size_t k = 0; k < std::size(CASES); ++k) {
            EXPECT_EQ(times[static_cast<qsizetype>(k)].toStdString(), CASES[k].shown)
                << CASES[k].why << " (time zone " << zone << ")";
        }
        destroy();
    }
}

TEST_F(HistoryDialogTest, LongTextsWrapInsideTheirRowWithTheTimeCentredBeside) {
    const std::string long_text = "Константин ZIRK +300 / Александра −200 • банк +1000 и ещё немного слов сверху";
    // Seventy letters without a space give word wrapping no place to break.
    const std::string one_word(70, 'W');
    const json entries = json::array(
        {log_entry("Аня → ход передан", "12:00:00", 0), log_entry(long_text, "12:01:00", 0),
         log_entry(one_word, "12:02:00", 0)});
    open_game(game_with_log(entries), 360, 780);
    open_log();
    const QList<QLabel*> texts = in_dialog("HistoryText");
    const QList<QLabel*> times = in_dialog("HistoryTime");
    ASSERT_EQ(texts.size(), 3);
    // Row 0 is short and stays on one line, which makes its font height the measure for the
    // wrapped rows.
    const int line = texts[0]->fontMetrics().height();
    EXPECT_LT(texts[0]->height(), 2 * line);
    for (int k : {1, 2}) {
        QLabel* text = texts[k];
        EXPECT_GE(text->height(), 2 * line) << "row " << k << " did not wrap onto more lines";
        // The row is taken as the text's grandparent; the name check after it stops the test if a
        // change of nesting makes that untrue.
        QWidget* row = text->parentWidget()->parentWidget();
        ASSERT_EQ(row->objectName(), QStringLiteral("HistoryRow"));
        const QRect in_row(text->mapTo(row, QPoint(0, 0)), text->size());
        EXPECT_TRUE(row->rect().contains(in_row)) << "row " << k << " text runs out of its row";
        EXPECT_GT(row->height(), 42) << "row " << k << " did not grow with its text";
        // Both centres are mapped to the controller, because the two labels' own coordinates
        // cannot be compared. One pixel of difference is allowed for rounding when a height is
        // even.
        const int text_mid = text->mapTo(&c(), text->rect().center()).y();
        const int time_mid = times[k]->mapTo(&c(), times[k]->rect().center()).y();
        EXPECT_LE(std::abs(text_mid - time_mid), 1) << "row " << k << ": the time is not centred beside the text";
        EXPECT_GE(times[k]->width(), 48);
    }
    // The unbroken word is broken where it must be: it stays inside the card.
    auto* scroll = by_name<QScrollArea>(QStringLiteral("HistoryScroll"));
    ASSERT_NE(scroll, nullptr);
    // Maps the text's right edge into the scroll area. With the horizontal bar off, anything past
    // that edge would be cut with no way to scroll to it.
    EXPECT_LE(texts[2]->mapTo(scroll, QPoint(texts[2]->width(), 0)).x(), scroll->width());
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(HistoryDialogTest, CloseClicksAndLeavesTheGameAsItWas) {
    open_game(game_with_log(json::array({log_entry("Аня ПЛЮС +100 / Вика −100", "12:00:00", 0)})));
    // State and file are both taken before the log opens, so a change made by opening it is caught
    // as well as one made by closing it.
    const json before = c().game_state();
    const auto file_before = read_file(SAVE_PATH);
    open_log();
    ASSERT_TRUE(click(QStringLiteral("ЗАКРЫТЬ")));
    EXPECT_EQ(take_sounds(*this), std::vector<std::string>{"ui"}) << "ЗАКРЫТЬ gave no click";
    EXPECT_EQ(by_name(QStringLiteral("HistoryOverlay")), nullptr) << "the dialog is still there";
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(c().current_view(), "game");
    EXPECT_EQ(c().game_state(), before);
    EXPECT_EQ(read_file(SAVE_PATH), file_before);
}

TEST_F(HistoryDialogTest, PressesOnTheOverlayReachNothing) {
    open_game(new_game("zirk", first_names(3)));
    const json before = c().game_state();
    // Where the game's buttons lie, under the dimmed layer.
    QList<QPoint> spots;
    // The spots are measured before the log opens and kept in controller coordinates, so the later
    // presses land where the buttons lie beneath the layer.
    for (const char* key : {"next", "finish", "undo", "plus"}) {
        ui::KitButton* b = game_control(*this, key);
        ASSERT_NE(b, nullptr) << key;
        spots << b->mapTo(&c(), b->rect().center());
    }
    // Two opposite corners, four pixels inside the window, try the layer's edges as well.
    spots << QPoint(4, 4) << QPoint(c().width() - 4, c().height() - 4);
    open_log();
    QWidget* card = by_name(QStringLiteral("HistoryCard"));
    ASSERT_NE(card, nullptr);
    const QRect card_area(card->mapTo(&c(), QPoint(0, 0)), card->size());
    for (const QPoint& at : spots) {
        // Spots under the card are skipped, since a press there would go to the card and its own
        // controls and not to the dimmed layer.
        if (!card_area.contains(at)) click_at(at);
    }
    EXPECT_TRUE(take_sounds(*this).empty()) << "a press on the dimmed layer made a sound";
    EXPECT_EQ(c().game_state(), before) << "a press on the dimmed layer reached the game";
    ASSERT_EQ(dialogs().size(), 1) << "a press on the dimmed layer closed or opened a dialog";
    EXPECT_EQ(top_dialog()->objectName(), QStringLiteral("HistoryOverlay"));
}

// A phone held sideways is lower than the whole card: the list gives up height so that
// ЗАКРЫТЬ stays on the screen.
TEST_F(HistoryDialogTest, CloseStaysReachableOnLowWindows) {
    json entries = json::array();
    // Twenty entries are more than the dialog lists, so the list is at its fullest and presses
    // hardest for height.
    for (int k = 0; k < 20; ++k) entries.push_back(log_entry("Ход", "12:00:00", 0));
    for (auto [w, h] : {std::pair{915, 412}, std::pair{780, 360}, std::pair{412, 915}}) {
        open_game(game_with_log(entries), w, h);
        c().game_screen()._show_history_dialog();  // the log button may lie in a scrolled-away part here
        pump();
        QAbstractButton* close = button(QStringLiteral("ЗАКРЫТЬ"));
        ASSERT_NE(close, nullptr);
        const QRect on_stage(close->mapTo(&c(), QPoint(0, 0)), close->size());
        // The whole button must lie within the window, not just a part of it that could still be
        // pressed.
        EXPECT_TRUE(c().rect().contains(on_stage)) << "ЗАКРЫТЬ is off the " << w << "x" << h << " window";
        auto* scroll = by_name<QScrollArea>(QStringLiteral("HistoryScroll"));
        ASSERT_NE(scroll, nullptr);
        // Of the three windows only 412x915 is this tall; at heights of 412 and 360 the list may
        // shrink below 330.
        if (h >= 800) {
            EXPECT_GE(scroll->height(), 330) << "the list is lower than it should be on a tall window";
        }
        click(close);
        EXPECT_TRUE(dialogs().isEmpty()) << "ЗАКРЫТЬ did not close the dialog at " << w << "x" << h;
        destroy();
    }
}

}  // namespace
}  // namespace zirk::testing
