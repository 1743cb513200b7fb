// Painting a view's worth of kit buttons (each with its shadow) from a fresh build.
#include "ui/box_painter.h"
#include "ui/widgets.h"
#include "widget_bench_main.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// The widgets are built and shown once, outside the loop, so the timed part is only the rendering
// of the finished tree into an image in memory.
void BM_PaintFiftyButtons(benchmark::State& state) {
    using namespace zirk::ui;
    const Viewport vp{412, 915};
    QWidget root;
    root.resize(412, 915);
    auto* grid = new QGridLayout(&root);
    const ButtonKind kinds[] = {ButtonKind::Primary, ButtonKind::Secondary, ButtonKind::Danger,
                                ButtonKind::Gold, ButtonKind::Zirk, ButtonKind::Next,
                                ButtonKind::Kolhoz};
    // Ten rows of five, with the seven kinds in rotation: button 7 is Primary again, at row 1,
    // column 2.
    for (int i = 0; i < 50; ++i) grid->addWidget(button(&root, vp, "КНОПКА", kinds[i % 7], 42), i / 5, i % 5);
    root.show();
    // Handles the events pending from the show before timing starts, so the first iteration does
    // not pay for them.
    QApplication::processEvents();
    QImage target(412, 915, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        root.render(&p);
        p.end();
        benchmark::DoNotOptimize(target.bits());
    }
    // Read after the loop, so it is the final count, not one per iteration.
    state.counters["cached_shadows"] = shadow_cache_count();
}
BENCHMARK(BM_PaintFiftyButtons)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv); }
