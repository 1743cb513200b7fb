// A wrapping kit label breaks its lines at word boundaries and inside a word only where that
// word alone is wider than the line, so a long name never pushes its panel past the window.
#include "ui/widgets.h"
#include "ui/wrapped_text.h"

#include <QImage>
#include <QFontMetricsF>
#include <QLabel>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <algorithm>
#include <initializer_list>

namespace zirk::ui {
namespace {

constexpr Viewport PHONE{360, 780};

// Rows and the rightmost column of the label's picture that hold ink (white on black).
struct Ink {
    int rows = 0;
    int right = -1;
};

Ink ink_of(QWidget* w, QSize size) {
    w->resize(size);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    Ink ink;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        bool any = false;
        for (int x = 0; x < img.width(); ++x) {
            if (qGray(line[x]) > 40) {
                any = true;
                ink.right = std::max(ink.right, x);
            }
        }
        if (any) ++ink.rows;
    }
    return ink;
}

TEST(LabelWrap, AWordWiderThanTheLineBreaksInsideAndStaysInTheWidth) {
    const QString long_word(60, QChar(0x0416));  // "ЖЖЖ…", one word of 60 letters
    const QString texts[] = {
        long_word,
        QStringLiteral("Иван, Пётр, ") + long_word,
        long_word + QStringLiteral(" → Пётр: 350 ₽"),
    };
    for (const QString& text : texts) {
        for (const int px : {12, 13, 15}) {
            SCOPED_TRACE(text.left(16).toStdString() + " at " + std::to_string(px) + " px");
            std::unique_ptr<KitLabel> l(label(nullptr, PHONE, text, px, Qt::white));
            ASSERT_TRUE(l->wordWrap());
            const int one_line = l->minimumSizeHint().height();
            EXPECT_LT(l->minimumSizeHint().width(), 3 * px)
                << "the label asks for the whole word's width: the panel runs off the screen";

            // In a panel of the phone window the label fits the panel's inner width.
            std::unique_ptr<PanelVBox> box(panel(nullptr, PHONE, ui::Accent::Gold));
            KitLabel* inside = label(nullptr, PHONE, text, px, Qt::white);
            box->add(inside);
            EXPECT_LE(box->minimumSizeHint().width(), 346) << "the panel is wider than the window";

            const int width = 200;
            const int height = l->heightForWidth(width);
            EXPECT_GE(height, 3 * one_line) << "the long word was not broken into lines";
            const Ink ink = ink_of(l.get(), QSize(width, height));
            EXPECT_LT(ink.right, width) << "text drawn past the label's right edge";
            EXPECT_GT(ink.rows, 2 * one_line) << "the broken lines were not drawn";
        }
    }
}

TEST(LabelWrap, WordsThatFitAreLaidOutAsTheToolkitDoes) {
    const QString texts[] = {
        QStringLiteral("Удалить всю историю завершённых игр? Это действие нельзя отменить."),
        QStringLiteral("Константин, Александра, Владимир, Екатерина, Святослав"),
        QStringLiteral("Первая строка\n\nпосле пустой строки"),
    };
    for (const QString& text : texts) {
        for (const int px : {10, 12, 15, 18}) {
            SCOPED_TRACE(text.left(16).toStdString() + " at " + std::to_string(px) + " px");
            std::unique_ptr<KitLabel> l(label(nullptr, PHONE, text, px, Qt::white, true));
            QLabel plain(text);
            plain.setTextFormat(Qt::PlainText);
            plain.setWordWrap(true);
            plain.setFont(l->font());
            const KitLabel::InkRoom room = l->ink_room();
            // Where the longest word fits, the label keeps words whole and is as high as a
            // toolkit label (plus the room for the marks over capitals).
            EXPECT_EQ(l->sizeHint().width(), plain.minimumSizeHint().width());
            for (const int width : {plain.minimumSizeHint().width(), 250, 330}) {
                EXPECT_EQ(l->heightForWidth(width), plain.heightForWidth(width) + room.above + room.below)
                    << "at width " << width;
            }
        }
    }
}

// The height of the text as the toolkit alone breaks it (word boundaries, else anywhere),
// with the lines placed as the kit places them.
int toolkit_height(const QString& text, const QFont& font, double width) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(t, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double leading = QFontMetricsF(font).leading();
    double y = 0.0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        y = std::ceil(y + leading);
        y += line.ascent() + line.descent();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(y - 1e-9));
}

// A name of thousands of letters read from a damaged file is broken quickly (the toolkit
// alone takes time that grows with the square of the word), and still exactly where the
// toolkit would break it.
TEST(LabelWrap, AVeryLongWordBreaksWhereTheToolkitBreaksIt) {
    const QString word(700, QChar(0x0416));
    QString marked;  // letters with a combining accent and letters outside the first plane
    for (int i = 0; i < 300; ++i) marked += (i % 3 == 0) ? QStringLiteral("е\u0301") : QStringLiteral("\U0001D400");
    const QString texts[] = {
        word,
        QStringLiteral("Иван, Пётр, ") + word + QStringLiteral(" и Анна"),
        word + QStringLiteral("\n\n") + word.left(333) + QStringLiteral(" конец"),
        QStringLiteral("Шар ") + marked + QStringLiteral(" шар"),
        QString(3000, QLatin1Char('x')),
    };
    for (const QString& text : texts) {
        for (const int px : {12, 16}) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(px);
            for (const double width : {37.0, 200.0, 346.5}) {
                SCOPED_TRACE(text.left(12).toStdString() + " at " + std::to_string(px) + " px, width " +
                             std::to_string(width));
                EXPECT_EQ(wrapped_text_height(text, font, width), toolkit_height(text, font, width));
            }
        }
    }
}

}  // namespace
}  // namespace zirk::ui
