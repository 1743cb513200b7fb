// Long names on the phone held sideways. The board's two columns keep their 1 : 1 share
// whatever the names, so the action buttons keep their widths and whole texts; the current
// player's name, the next player's name in the meta line and the KOLHOZ target's name are not
// cut off at once: they wrap, then step their font down to 8 inside their fixed space, and only
// then lose their end.
#include <QFontMetricsF>

#include "screens/game_layout_probe.h"

namespace zirk::testing {
namespace {

// Three different names of `length` characters: one word, or words of a few letters.
std::vector<std::string> names_of(int length, bool one_word) {
    const QString word = QStringLiteral(
        "Константинопольскийвеликолепнейшийнаилучшийпревосходнейшийзамечательный");
    const QString words = QStringLiteral(
        "Александр Сергеевич Пушкин Ганнибал младший из Петербурга и Москвы родом");
    const QString base = one_word ? word : words;
    const QString firsts = QStringLiteral("АБВ");
    std::vector<std::string> out;
    for (int k = 0; k < 3; ++k) {
        // QString::mid gives back fewer characters when the source runs out, so both source texts
        // must stay longer than the longest length asked for; they have 71 and 72 characters
        // against 60. For length 1 the middle part is empty and the name is just its own first
        // letter.
        QString name = firsts.at(k) + base.mid(1, length - 1);
        // The space is replaced and not trimmed, so the name keeps exactly the length asked for.
        // With several words and length 20, the twentieth character is the space after the second
        // word, and it turns into a letter here; length 60 ends on a space in the same way.
        if (name.endsWith(QLatin1Char(' '))) name[name.size() - 1] = QChar(0x044F);  // "я": no trailing space
        out.push_back(name.toStdString());
    }
    return out;
}

json game_of(bool zirk, const std::vector<std::string>& names) {
    return zirk ? new_game("zirk", names, 100) : new_game("kolhoz", names, 100, {{2, 300}});
}

// Plain numbers copied out of the widgets, so the measurements taken with short names outlive
// destroy() and can be compared with every later run. Button widths are kept by object name
// because the buttons themselves are new in each run.
struct Board {
    int info_w = 0, action_w = 0;
    std::map<std::string, int> button_w;
    int card_h = 0, metrics_h = 0, meta_h = 0;
};

class GameLongNamesTest : public ControllerTest {
public:
    QWidget* named(const char* name) {
        QWidget* w = by_name(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no " << name << " on the game screen";
        return w;
    }
    // The buttons on show in the given mode, eight in either: KOLHOZ has SingleColorButton where
    // ZIRK has its own pot button. A button that is not found stays in the list as null, so the
    // caller can fail on it.
    QList<ui::KitButton*> action_buttons(bool zirk) {
        QList<ui::KitButton*> out;
        if (!zirk) out << by_name<ui::KitButton>(QStringLiteral("SingleColorButton"));
        for (const char* key : {"zirk", "plus", "penalty", "next", "reverse", "undo", "log", "finish"}) {
            if (!zirk && std::string(key) == "zirk") continue;
            out << game_control(*this, key);
        }
        return out;
    }
    // The short-name run and each long-name run go through this same function, so their sizes are
    // compared like with like. A missing button is left out of the map here and reported by the
    // loop in the test.
    Board measure(bool zirk) {
        Board b;
        b.info_w = named("GameInfoColumn")->width();
        b.action_w = named("GameActionColumn")->width();
        for (ui::KitButton* button : action_buttons(zirk)) {
            if (button != nullptr) b.button_w[button->objectName().toStdString()] = button->width();
        }
        b.card_h = named("CurrentPlayerCard")->height();
        b.metrics_h = named("GameMetrics")->height();
        b.meta_h = named("GameMeta")->height();
        return b;
    }
    // The three texts that carry a player's name on the board.
    QList<ui::KitLabel*> name_texts(bool zirk) {
        QList<ui::KitLabel*> out{by_name<ui::KitLabel>(QStringLiteral("CurrentPlayerName")),
                                 by_name<ui::KitLabel>(QStringLiteral("GameMetaText"))};
        if (!zirk) {
            QWidget* panel = named("GameMetricRight");
            // The target's name is the second label of the panel. value(1) yields null when there
            // are fewer labels, which the test then reports, where an index out of range would
            // stop the whole run.
            if (panel != nullptr) out << panel->findChildren<ui::KitLabel*>().value(1);
        }
        return out;
    }
};

TEST_F(GameLongNamesTest, ButtonsKeepTheirWidthsAndWholeTextsAndNamesFitTheirSpace) {
    const QSize windows[] = {{915, 412}, {800, 450}};
    for (const bool zirk : {true, false}) {
        for (const QSize window : windows) {
            const std::string where = std::string(zirk ? "ZIRK" : "KOLHOZ") + " at " + std::to_string(window.width()) +
                                      "x" + std::to_string(window.height());
            SCOPED_TRACE(where);
            // The baseline for this mode and window. It must be measured before the long names and
            // then destroyed, since each later run starts the app anew from a stored game.
            open_stored_game(*this, game_of(zirk, first_names(3)), window.width(), window.height());
            const Board short_names = measure(zirk);
            destroy();
            for (const int length : {1, 20, 30, 34, 35, 60}) {
                for (const bool one_word : {true, false}) {
                    // A single character cannot be several words: names_of would return the same
                    // three names as in the one-word pass.
                    if (length == 1 && !one_word) continue;
                    const std::vector<std::string> names = names_of(length, one_word);
                    SCOPED_TRACE(std::to_string(length) + (one_word ? " characters, one word" : " characters, several words"));
                    open_stored_game(*this, game_of(zirk, names), window.width(), window.height());
                    const Board b = measure(zirk);
                    // One pixel of difference is allowed because an odd width cannot be halved
                    // evenly.
                    EXPECT_NEAR(b.info_w, b.action_w, 1) << "the columns lost their 1 : 1 share";
                    EXPECT_EQ(b.info_w, short_names.info_w);
                    EXPECT_EQ(b.card_h, short_names.card_h) << "the current player's card grew";
                    EXPECT_EQ(b.metrics_h, short_names.metrics_h);
                    EXPECT_EQ(b.meta_h, short_names.meta_h);
                    for (ui::KitButton* button : action_buttons(zirk)) {
                        ASSERT_NE(button, nullptr);
                        const std::string key = button->objectName().toStdString();
                        EXPECT_EQ(button->width(), short_names.button_w.at(key)) << key << " changed its width";
                        const QFontMetricsF fm(button->font());
                        // The button texts hold their own line breaks, so each line is measured by
                        // itself against the text area. The extra half pixel allows for the
                        // fractional widths that QFontMetricsF returns.
                        for (const QString& line : button->text().split(QLatin1Char('\n'))) {
                            EXPECT_LE(fm.horizontalAdvance(line), button->text_rect().width() + 0.5)
                                << key << " shows only part of \"" << line.toStdString() << "\"";
                        }
                    }
                    for (ui::KitLabel* text : name_texts(zirk)) {
                        ASSERT_NE(text, nullptr);
                        const std::string what = text->objectName().isEmpty() ? "target name" : text->objectName().toStdString();
                        const ui::KitLabel::Fit fit = text->fit();
                        EXPECT_GT(text->fit_max_height(), 0) << what << " does not fit its space";
                        EXPECT_GE(fit.font_px, 8) << what;
                        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << what << " is higher than its room";
                        if (fit.cut) {
                            EXPECT_EQ(fit.font_px, 8) << what << " was cut off before its font reached 8";
                        }
                        // font() keeps the label's nominal font, while the size really used after
                        // stepping down is in fit.font_px. This is therefore the width the name
                        // would need on one line at full size, and it decides which of the two
                        // rules below applies.
                        const double one_line = QFontMetricsF(text->font()).horizontalAdvance(text->text());
                        if (one_line > text->width()) {
                            EXPECT_TRUE(fit.lines > 1 || fit.font_px < text->font().pixelSize() || fit.cut)
                                << what << " neither wraps, nor gets smaller, nor is cut off at its end";
                        } else {
                            // The parentheses around the braced value are needed: the preprocessor
                            // would otherwise take its commas as separators between macro
                            // arguments.
                            EXPECT_EQ(fit, (ui::KitLabel::Fit{text->font().pixelSize(), 1, false}))
                                << what << " fits its line and must look as it did";
                        }
                    }
                    // The current player's name stays whole up to the lengths a player types.
                    if (length <= 35) {
                        // Only the first label of the list, the name on the card, is held to this.
                        // The meta line and the target name may already be cut at these lengths,
                        // as long as their font has reached 8.
                        EXPECT_FALSE(name_texts(zirk).front()->fit().cut) << "the current player's name is cut off";
                    }
                    destroy();
                }
            }
        }
    }
}

}  // namespace
}  // namespace zirk::testing
