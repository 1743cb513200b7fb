// Tooltips in the app's own look: a small dark card with a gold border and light text instead
// of the platform's pale-yellow box, placed and hidden the way players expect a tooltip to be.
#include "ui/tooltip.h"

#include "ui/widgets.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <algorithm>
#include <initializer_list>
#include <string>

namespace zirk::ui {
namespace {

int distance(QRgb a, const QColor& b) {
    return std::max({std::abs(qRed(a) - b.red()), std::abs(qGreen(a) - b.green()), std::abs(qBlue(a) - b.blue())});
}

class KitTooltipTest : public ::testing::Test {
protected:
    void SetUp() override {
        tips = install_kit_tooltips();
        ASSERT_NE(tips, nullptr);
        window = std::make_unique<QWidget>();
        window->resize(412, 300);
        auto* column = new QVBoxLayout(window.get());
        add = new KitButton(QStringLiteral("＋ ИГРОК"));
        add->setMinimumHeight(50);
        add->setToolTip(QStringLiteral("Максимум 5 игроков"));
        column->addWidget(add);
        plain = new KitLabel(QStringLiteral("без подсказки"));
        column->addWidget(plain);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        if (tips) tips->hide_text();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the toolkit sends when the pointer rests over `w` at `local`.
    bool ask_tooltip(QWidget* w, QPoint local = QPoint(10, 10)) {
        QHelpEvent ev(QEvent::ToolTip, local, w->mapToGlobal(local));
        return QApplication::sendEvent(w, &ev);
    }

    KitToolTips* tips = nullptr;
    std::unique_ptr<QWidget> window;
    KitButton* add = nullptr;
    KitLabel* plain = nullptr;
};

TEST_F(KitTooltipTest, ShowsTheKitCardInsteadOfThePlatformBox) {
    for (const QString& text : {QStringLiteral("Максимум 5 игроков"), QStringLiteral("Последние действия: 20")}) {
        SCOPED_TRACE(text.toStdString());
        add->setToolTip(text);
        ASSERT_TRUE(ask_tooltip(add));
        EXPECT_FALSE(QToolTip::isVisible()) << "the platform's pale-yellow box came up";
        KitToolTip* card = tips->shown();
        ASSERT_NE(card, nullptr) << "no tooltip at all";
        EXPECT_EQ(card->text(), text);
        EXPECT_EQ(card->font().pixelSize(), 11);

        // The card as drawn on the screen.
        const QImage shot = card->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QDir().mkpath(QStringLiteral(ZIRK_BINARY_DIR "/test-shots"));
        shot.save(QStringLiteral(ZIRK_BINARY_DIR "/test-shots/tooltip-%1.png").arg(text.size()));
        const double dpr = card->devicePixelRatioF();
        const int w = shot.width(), h = shot.height();
        // Small: one line of 11-pixel text with a little room around it.
        EXPECT_LE(h / dpr, 30);
        EXPECT_LE(w / dpr, QFontMetrics(card->font()).horizontalAdvance(text) + 20);
        // Gold border all round (the middle of each side), dark fill inside, rounded corners
        // that let the view show through.
        for (QPoint p : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
            EXPECT_LE(distance(shot.pixel(p), GOLD), 40) << "border pixel " << p.x() << "," << p.y();
        EXPECT_LE(distance(shot.pixel(3, 3), QColor(0x0b, 0x0f, 0x0b)), 12) << "fill inside the border";
        EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0) << "the corner is square, not rounded";
        // The text itself in TEXT, and nothing in the platform's pale yellow.
        int text_pixels = 0, yellow_pixels = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QRgb c = shot.pixel(x, y);
                if (distance(c, TEXT) <= 24) ++text_pixels;
                if (distance(c, QColor(0xff, 0xff, 0xdc)) <= 12) ++yellow_pixels;
            }
        }
        EXPECT_GE(text_pixels, int(text.size()) * 2) << "the text is not drawn in the kit's light colour";
        EXPECT_EQ(yellow_pixels, 0);
        tips->hide_text();
    }
}

TEST_F(KitTooltipTest, TheNearestWidgetWithATextAnswersAndOthersShowNothing) {
    // A label without a tooltip passes the request on; the window has none either.
    ask_tooltip(plain);
    EXPECT_EQ(tips->shown(), nullptr);
    // A part laid over a button (its icon, a line of its text) speaks for the button.
    auto* part = new QLabel(add);
    part->setGeometry(4, 4, 20, 20);
    ASSERT_TRUE(ask_tooltip(part, QPoint(2, 2)));
    ASSERT_NE(tips->shown(), nullptr);
    EXPECT_EQ(tips->shown()->text(), QStringLiteral("Максимум 5 игроков"));
    // A button whose tooltip was taken away shows none and hides the one on show.
    add->setToolTip(QString());
    EXPECT_EQ(tips->shown(), nullptr);
    ask_tooltip(add);
    EXPECT_EQ(tips->shown(), nullptr);
}

TEST_F(KitTooltipTest, GoesAwayWhenThePlayerMovesOnPressesOrTheButtonGoes) {
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"pointer leaves the button", [this] { QEvent leave(QEvent::Leave); QApplication::sendEvent(add, &leave); }},
        {"press elsewhere", [this] { QTest::mousePress(plain, Qt::LeftButton); }},
        {"key press", [this] { QTest::keyClick(window.get(), Qt::Key_A); }},
        {"button hidden", [this] { add->hide(); }},
        {"view cleared", [this] { add->setParent(nullptr); }},
        {"button disabled", [this] { add->setEnabled(false); }},
        {"button destroyed", [this] { delete add; add = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh button in the same place for every case.
        if (add) delete add;
        add = new KitButton(QStringLiteral("＋ ИГРОК"), window.get());
        add->setGeometry(10, 10, 200, 50);
        add->setToolTip(QStringLiteral("Максимум 5 игроков"));
        add->show();
        ASSERT_TRUE(ask_tooltip(add));
        ASSERT_NE(tips->shown(), nullptr);
        c.act();
        EXPECT_EQ(tips->shown(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    delete add;
    add = nullptr;
}

TEST_F(KitTooltipTest, GoesAwayByItselfAfterAWhile) {
    EXPECT_EQ(KitToolTips::show_ms(QStringLiteral("Максимум 5 игроков")), 10000 + 40 * 18);
    ASSERT_TRUE(ask_tooltip(add));
    auto* timer = tips->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), KitToolTips::show_ms(add->toolTip()));
    // Time running out hides the card (run out at once here).
    timer->start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tips->shown() == nullptr; }));
}

TEST_F(KitTooltipTest, StaysOnTheScreenAndWrapsALongText) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect room = screen->availableGeometry();
    // The pointer in the bottom-right corner: the card moves left and above the pointer.
    const QPoint corner = room.bottomRight() - QPoint(3, 3);
    tips->show_text(corner, QStringLiteral("Последние действия: 20"), add);
    ASSERT_NE(tips->shown(), nullptr);
    const QRect g = tips->shown()->geometry();
    EXPECT_TRUE(room.contains(g)) << "card at " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
    EXPECT_LT(g.bottom(), corner.y()) << "the card covers the pointer";
    // Anywhere else it sits just below and right of the pointer.
    const QPoint middle = room.center();
    tips->show_text(middle, QStringLiteral("Последние действия: 20"), add);
    EXPECT_EQ(tips->shown()->geometry().topLeft(), middle + QPoint(2, 16));
    // A text longer than the card may be wide wraps at word boundaries.
    QString longer;
    for (int i = 0; i < 12; ++i) longer += QStringLiteral("слово%1 ").arg(i);
    tips->show_text(middle, longer.trimmed(), add);
    const QSize s = tips->shown()->size();
    EXPECT_LE(s.width(), KitToolTip::MAX_TEXT_W + 16);
    EXPECT_GE(s.height(), 2 * QFontMetrics(tips->shown()->font()).lineSpacing());
}

}  // namespace
}  // namespace zirk::ui
