// Laying out and painting a kit label over a text far longer than the app ever writes (a
// name read from a damaged file): the time must grow in proportion to the length (see the
// fitted complexity), and stay within a small multiple of the floor, one measurement of the
// text's width, which shapes every character once.
#include "ui/widgets.h"
#include "widget_bench_main.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace zirk::ui;

enum Shape {
    OneWord = 0,
    Words = 1,
    Lines = 2
};

QString long_text(qsizetype n, int shape) {
    QString text;
    text.reserve(n);
    const QString letters = QStringLiteral("Жёлтыйшар");
    for (qsizetype i = 0; i < n; ++i) {
        if (shape == Words && i % 9 == 8)
            text += QLatin1Char(' ');
        else if (shape == Lines && i % 41 == 40)
            text += QLatin1Char('\n');
        else
            text += letters.at(i % letters.size());
    }
    return text;
}

// The floor: the width of the whole text, measured once.
void BM_Floor_MeasureOnce(benchmark::State& state) {
    const QString text = long_text(state.range(0), static_cast<int>(state.range(1)));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    for (auto _ : state) benchmark::DoNotOptimize(QFontMetricsF(font).horizontalAdvance(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Floor_MeasureOnce)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {OneWord, Words, Lines}})
    ->Unit(benchmark::kMillisecond);

// What a view does with a label once: measures it, lays it out `width` wide and `height` high
// (with `height_for_width`, as high as its text needs at that width, at most `height`), paints
// it into `target`, and lets it go.
void paint_once(KitLabel* l, QImage& target, int width, int height, bool height_for_width) {
    const QSize hint = l->minimumSizeHint();
    if (height_for_width) height = std::min(l->heightForWidth(width), height);
    l->resize(width, height);
    QPainter p(&target);
    l->render(&p);
    p.end();
    benchmark::DoNotOptimize(hint);
    delete l;
}

// A wrapping label as a view builds it: made, measured by its layout at the width of a
// phone panel, and painted.
void BM_WrappedLabel(benchmark::State& state) {
    const QString text = long_text(state.range(0), static_cast<int>(state.range(1)));
    QImage target(380, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) paint_once(label(nullptr, Viewport{412, 915}, text, 16, TEXT), target, 380, 400, true);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WrappedLabel)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {OneWord, Words, Lines}})
    ->Unit(benchmark::kMillisecond);

// A one-line label cut at its end, as the game roster shows a name.
void BM_CutLabel(benchmark::State& state) {
    const QString text = long_text(state.range(0), Words);
    QImage target(200, 40, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        paint_once(cut_at_end(label(nullptr, Viewport{412, 915}, text, 16, TEXT)), target, 200, 40, false);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CutLabel)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv); }
