// Labels that fit a fixed space: a name that fits its line looks exactly as before; a longer
// one wraps, then steps its font down to no less than 8 until it fits, and is cut off at its
// end only when even that is not enough. The label never asks its row for width.
#include "ui/widgets.h"
#include "ui/wrapped_text.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <initializer_list>
#include <string>

namespace zirk::ui {
namespace {

constexpr Viewport kPhoneSideways{800, 450};

std::unique_ptr<KitLabel> fitting(const QString& text, int font, int max_h) {
    std::unique_ptr<KitLabel> l(label(nullptr, kPhoneSideways, text, font, TEXT, true));
    l->set_fit_space(max_h);
    return l;
}

QImage picture(KitLabel& l, QSize size) {
    l.resize(size);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    l.render(&img);
    return img;
}

// Rows of the picture with any light pixel in them: where text was drawn.
int inked_rows(const QImage& img) {
    int rows = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qGreen(img.pixel(x, y)) > 96) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

TEST(FittingLabel, AShortTextLooksAndMeasuresAsAPlainLabel) {
    for (const QString& text : {QStringLiteral("Я"), QStringLiteral("Миша"), QStringLiteral("Гоша Петров")}) {
        SCOPED_TRACE(text.toStdString());
        auto fit = fitting(text, 20, 40);
        std::unique_ptr<KitLabel> plain(label(nullptr, kPhoneSideways, text, 20, TEXT, true));
        EXPECT_EQ(fit->minimumSizeHint().width(), 0) << "a fitting label must never widen its row";
        EXPECT_EQ(fit->sizeHint(), plain->sizeHint());
        EXPECT_EQ(fit->heightForWidth(300), plain->sizeHint().height());
        EXPECT_EQ(fit->fit(300), (KitLabel::Fit{20, 1, false}));
        const QSize size(300, plain->sizeHint().height());
        EXPECT_EQ(picture(*fit, size), picture(*plain, size)) << "a name that fits its line must look as it did";
    }
}

TEST(FittingLabel, WrapsThenStepsTheFontDownUntilItFits) {
    struct Case {
        const char* what;
        QString text;
        int width;
    };
    const Case cases[] = {
        {"30 characters, several words", QStringLiteral("Александр Сергеевич Пушкин-мл"), 200},
        {"34 characters, several words", QStringLiteral("Константин Константинопольский Ян"), 200},
        {"35 characters, one word", QString(35, QChar(0x0416)), 200},
        {"60 characters, several words", QStringLiteral("Александр Сергеевич Пушкин-Ганнибал младший из Петербурга и"), 300},
    };
    const int max_h = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto l = fitting(c.text, 20, max_h);
        const KitLabel::Fit f = l->fit(c.width);
        EXPECT_FALSE(f.cut) << "there is a size at which it fits";
        EXPECT_GE(f.font_px, 8);
        EXPECT_LE(f.font_px, 20);
        EXPECT_GE(f.lines, 2) << "a text wider than its line wraps";
        QFont chosen = l->font();
        chosen.setPixelSize(f.font_px);
        EXPECT_LE(wrapped_text_height(c.text, chosen, c.width), max_h);
        // It took the largest size that fits: started one size larger, it steps down to the same.
        if (f.font_px < 20) {
            EXPECT_EQ(fitting(c.text, f.font_px + 1, max_h)->fit(c.width).font_px, f.font_px);
        }
        const int h = l->heightForWidth(c.width);
        EXPECT_LE(h, max_h) << "the label grows past its space";
        EXPECT_GE(h, l->sizeHint().height());
        // Everything drawn lies inside the label, on as many lines as it says.
        const QImage img = picture(*l, QSize(c.width, h));
        EXPECT_GE(inked_rows(img), f.lines * f.font_px / 2);
    }
}

TEST(FittingLabel, CutsOffAtItsEndOnlyAtTheSmallestSize) {
    QString many;
    for (int i = 0; i < 20; ++i) many += QStringLiteral("слово ");
    auto l = fitting(many.trimmed(), 20, 24);
    const KitLabel::Fit f = l->fit(120);
    EXPECT_TRUE(f.cut);
    EXPECT_EQ(f.font_px, 8);
    EXPECT_GE(f.lines, 1);
    EXPECT_LE(l->heightForWidth(120), 24);
    // The last line shown runs to the right edge: it loses its end, not its start.
    const QImage img = picture(*l, QSize(120, 24));
    bool ink_at_right_edge = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 112; x < 120; ++x) ink_at_right_edge |= qGreen(img.pixel(x, y)) > 96;
    EXPECT_TRUE(ink_at_right_edge);
}

}  // namespace
}  // namespace zirk::ui
