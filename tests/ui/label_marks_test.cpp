// The marks over Russian capitals ("Й", "Ё") stay inside a kit label drawn at its own
// height: at small pixel sizes they rise above the font's ascent.
#include "ui/widgets.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace zirk::ui {
namespace {

// Rows of the label's picture that hold any ink (white text on black).
int inked_rows(QWidget* w, QSize size) {
    w->resize(size);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);  // the text only, no window backdrop
    int rows = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qGray(line[x]) > 40) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

TEST(LabelMarks, BreveAndDiaeresisAreNotCutOffAtTheLabelsOwnHeight) {
    const QString texts[] = {QStringLiteral("ТЕКУЩИЙ ИГРОК"), QStringLiteral("ЖЕРЕБЬЁВКА"), QStringLiteral("ЖЁЛТЫЙ")};
    for (const int px : {7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 21, 34}) {
        for (const QString& text : texts) {
            for (const bool wrap : {false, true}) {
                std::unique_ptr<KitLabel> l(label(Viewport{412, 915}, text, px, Qt::white, true));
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

}  // namespace
}  // namespace zirk::ui
