// The marks over Russian capitals ("Й", "Ё") stay inside a kit label drawn at its own
// height: at small pixel sizes they rise above the font's ascent.
#include "ui/panel_vbox.h"
#include "ui/widgets.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <cstddef>
#include <initializer_list>

namespace zirk::ui {
namespace {

// Rows of the label's picture that hold any ink (white text on black).
// Which rows of `size` hold any ink once `w` is drawn at that size (white text on black).
std::vector<bool> ink_by_row(QWidget* w, QSize size) {
    w->resize(size);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);  // the text only, no window backdrop
    std::vector<bool> inked(static_cast<std::size_t>(img.height()), false);
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qGray(line[x]) > 40) {
                inked[static_cast<std::size_t>(y)] = true;
                break;
            }
        }
    }
    return inked;
}

int inked_rows(QWidget* w, QSize size) {
    const std::vector<bool> inked = ink_by_row(w, size);
    return static_cast<int>(std::count(inked.begin(), inked.end(), true));
}

TEST(LabelMarks, BreveAndDiaeresisAreNotCutOffAtTheLabelsOwnHeight) {
    const QString texts[] = {QStringLiteral("ТЕКУЩИЙ ИГРОК"), QStringLiteral("ЖЕРЕБЬЁВКА"), QStringLiteral("ЖЁЛТЫЙ")};
    for (const int px : {7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 21, 34}) {
        for (const QString& text : texts) {
            for (const bool wrap : {false, true}) {
                std::unique_ptr<KitLabel> l(label(nullptr, Viewport{412, 915}, text, px, Qt::white, true));
                l->setWordWrap(wrap);
                // A wrapping label at its narrowest (one word a line) and the height it asks for there.
                const int width = l->sizeHint().width();
                const QSize own(width, wrap ? l->heightForWidth(width) : l->sizeHint().height());
                // The same label with room to spare shows every mark in full.
                const int whole = inked_rows(l.get(), own + QSize(0, 40));
                EXPECT_EQ(inked_rows(l.get(), own), whole)
                    << "the top of \"" << text.toStdString() << "\" at " << px << " px"
                    << (wrap ? " (wrapping)" : "") << " is cut off: the player reads \"Й\" as \"И\"";
            }
        }
    }
}

// The game cards stack the small caption over the player's name drawn 2 closer than touching,
// each line at its own height: the name's strip over the caption's bottom rows must not hide
// any of the caption's ink, and the caption's marks must survive the tight fit.
TEST(LabelMarks, SmallCaptionKeepsItsMarksInATightStackAboveANameLine) {
    for (const int px : {7, 8}) {
        for (const int name_px : {17, 21}) {
            ui::PanelVBox stack;
            stack.padding_left = stack.padding_right = stack.padding_top = stack.padding_bottom = 0;
            stack.set_separation(-2);
            stack.relayout();
            auto* caption = label(nullptr, Viewport{600, 960}, QStringLiteral("ТЕКУЩИЙ ИГРОК"), px, Qt::white, true);
            auto* name = label(nullptr, Viewport{600, 960}, QStringLiteral("Миша"), name_px, Qt::white, true);
            stack.add(caption);
            stack.add(name);
            const QSize tight = stack.minimumSizeHint();
            const std::vector<bool> together = ink_by_row(&stack, tight);
            ASSERT_EQ(caption->geometry().bottom() + 1 - 2, name->geometry().top()) << "the lines do not overlap by 2";

            std::unique_ptr<KitLabel> alone(label(nullptr, Viewport{600, 960}, caption->text(), px, Qt::white, true));
            const std::vector<bool> own = ink_by_row(alone.get(), QSize(tight.width(), caption->height()));
            ASSERT_EQ(inked_rows(alone.get(), QSize(tight.width(), caption->height() + 40)),
                      static_cast<int>(std::count(own.begin(), own.end(), true)))
                << "the caption at " << px << " px loses ink at its own height";
            for (int y = 0; y < caption->height(); ++y) {
                EXPECT_EQ(together[static_cast<std::size_t>(caption->y() + y)], own[static_cast<std::size_t>(y)])
                    << "row " << y << " of the " << px << " px caption over a " << name_px
                    << " px name differs from the caption alone: its marks are cut or covered";
            }
        }
    }
}

}  // namespace
}  // namespace zirk::ui
