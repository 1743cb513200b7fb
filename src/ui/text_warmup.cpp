// The list of fonts read ahead and the kit's sizes drawn once.
#include "ui/text_warmup.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <iterator>
#include <utility>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

namespace zirk::ui {

namespace {

// The pixel sizes the kit's texts are drawn at on a phone or a tablet, and the letters they
// are written in: the Russian alphabet, the Latin one (a player's name may be written in
// it), digits and the signs the views show.
constexpr int SIZES[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 34};
const QStringList& letter_lines() {
    static const QStringList LINES = {
        QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"),
        QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
        QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
        QStringLiteral("0123456789 .,:;!?'\"()/%+−-—…‹«»·•×→↻✓₽"),
    };
    return LINES;
}

// The sizes of the buttons' texts, and the sign only buttons show, which comes from another
// font than the rest: that font is loaded at these sizes only, and found for the sign where
// the buttons show it, before a Russian word (a font is looked for by the run of letters
// of one alphabet a sign stands in).
constexpr int BUTTON_SIZES[] = {15, 16, 17};
constexpr char16_t BUTTON_SIGNS[] = u"＋  Д";

// A letter is drawn anew at each quarter of a pixel it starts at: each size is drawn at the
// four, one per slice.
constexpr int PLACES = 4;
constexpr std::size_t STEPS = std::size(SIZES) * PLACES;

std::atomic<bool> list_read{false};
std::size_t next_step = 0;  // touched on the interface thread only

}  // namespace

TextWarmup::TextWarmup(const QWidget* like, std::function<void(std::function<void()>)> later)
    : like_(like), later_(std::move(later)), receiver_(std::make_unique<QObject>()) {}

TextWarmup::~TextWarmup() {
    if (thread_.joinable()) thread_.join();
}

bool TextWarmup::font_list_read() { return list_read.load(std::memory_order_acquire); }

void TextWarmup::start() {
    if (started_ || next_step >= STEPS) return;
    started_ = true;
    if (font_list_read()) {
        next_slice();
        return;
    }
    QObject* receiver = receiver_.get();
    const auto read = [this, receiver] {
        // Reading the list is all Qt needs to answer any later question about fonts.
        (void)QFontDatabase::families();
        list_read.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(receiver, [this] { next_slice(); }, Qt::QueuedConnection);
    };
    try {
        thread_ = std::jthread(read);
    } catch (...) {
        // No thread to be had: the first view with text reads the list itself.
    }
}

void TextWarmup::next_slice() {
    if (!later_) return;
    later_([this] {
        if (warm_next(like_)) next_slice();
    });
}

bool TextWarmup::warm_next(const QWidget* like) {
    if (next_step >= STEPS) return false;
    const std::size_t step = next_step++;
    const int px = SIZES[step / PLACES];
    QStringList lines = letter_lines();
    if (std::find(std::begin(BUTTON_SIZES), std::end(BUTTON_SIZES), px) != std::end(BUTTON_SIZES)) lines << QString::fromUtf16(BUTTON_SIGNS);
    QFont font = QGuiApplication::font();
    font.setPixelSize(px);
    const qreal place = static_cast<qreal>(step % PLACES) / PLACES;
    const qreal dpr = like != nullptr ? like->devicePixelRatioF() : 1.0;
    const QFontMetrics metrics(font);
    const int line = metrics.lineSpacing();
    int width = 1;
    for (const QString& text : lines) width = qMax(width, metrics.horizontalAdvance(text) + 1);
    // Drawn for the same screen as the views' texts, so that what is loaded and drawn here
    // is what they draw from.
    QImage image(qCeil(width * dpr), qCeil(line * static_cast<int>(lines.size()) * dpr),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    if (like != nullptr) {
        image.setDotsPerMeterX(qRound(like->logicalDpiX() / 0.0254));
        image.setDotsPerMeterY(qRound(like->logicalDpiY() / 0.0254));
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(font);
    int y = metrics.ascent();
    for (const QString& text : lines) {
        painter.drawText(QPointF(place, y), text);
        y += line;
    }
    return next_step < STEPS;
}

}  // namespace zirk::ui
