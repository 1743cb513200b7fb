#pragma once
// The main() of a benchmark program that needs widgets: a QApplication on the offscreen
// platform (unless another is asked for) in the app's font, then the benchmarks.
#include <QApplication>
#include <QFont>
#include <benchmark/benchmark.h>

namespace zirk::bench {

// `register_benchmarks` runs once the application exists, for benchmarks registered at run time.
inline int run_widget_benchmarks(int argc, char** argv, void (*register_benchmarks)() = nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    if (register_benchmarks != nullptr) register_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace zirk::bench
