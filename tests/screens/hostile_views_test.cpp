// Every view opened over the files of the hostile corpus through the real controller, as a
// user would reach it: start-up, the game (and its log dialog and a press), the settlement,
// the completed games and the players' statistics, and the settings. Nothing may crash, no
// text from a file is shown longer than 200 characters and "…", and no view takes more than
// 100 MiB of memory beyond what the same views take over a normal file. (How long each takes is measured by
// bench/bench_hostile_views.cpp.)
#include <fstream>
#include <string>
#include <vector>

#include <QFile>

#include "screens/support/controller_fixture.h"
#include "support/hostile_files.h"

namespace zirk::testing {
namespace {

// The peak resident memory since the last reset, in MiB, and the reset.
double peak_mib() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
    }
    return 0;
}
double resident_mib() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
    }
    return 0;
}
bool reset_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear);
}

class HostileViews : public ControllerTest {
protected:
    // Opens every view the file leads to; returns the longest text on show along the way.
    int open_every_view(const std::string& file) {
        int longest = 0;
        const auto measure = [&] {
            for (QLabel* l : all<QLabel>()) longest = std::max(longest, static_cast<int>(l->text().size()));
            for (QAbstractButton* b : all<QAbstractButton>()) longest = std::max(longest, static_cast<int>(b->text().size()));
            // The panels of the completed games paint their lines themselves.
            for (QWidget* w : all<QWidget>()) {
                for (const QString& line : w->property("history_lines").toStringList()) {
                    longest = std::max(longest, static_cast<int>(line.size()));
                }
            }
        };
        start(412, 915);
        measure();
        if (file == HISTORY_PATH) {
            c()._show_completed_history();
            pump();
            measure();
            if (click(QStringLiteral("СТАТИСТИКА ИГРОКОВ"))) measure();
        } else if (file == SETTINGS_PATH) {
            c()._show_settings();
            pump();
            measure();
        } else {
            if (click(QStringLiteral("ПРОДОЛЖИТЬ"))) measure();
            if (c().current_view() == QStringLiteral("settlement") && click(QStringLiteral("‹"))) measure();
            if (c().current_view() == QStringLiteral("game")) {
                if (click(QStringLiteral("ДЕЙСТВИЯ"))) measure();
                c()._show_game(c().game_state());
                pump();
                click(QStringLiteral("ПЛЮС"));
                measure();
            }
        }
        destroy();
        return longest;
    }
};

// The cases of one wrong field each are many and small; their every-field forms stay.
std::vector<HostileFile> view_cases() {
    std::vector<HostileFile> cases;
    for (const HostileFile& h : hostile_corpus()) {
        if (h.what.find(" as a ") != std::string::npos && h.what.rfind("every", 0) != 0) continue;
        cases.push_back(h);
    }
    return cases;
}

TEST(HostileViewCases, AreManyAndReachEveryDataFile) { EXPECT_GT(view_cases().size(), 60u); }

// One file of the corpus per test, so that ctest can run shards of the table side by side.
class HostileViewCase : public HostileViews, public ::testing::WithParamInterface<HostileFile> {
protected:
    // What the views take over a normal file, measured once per test program: the floor the
    // bound is measured from.
    double normal_views_mib() {
        static double normal = -1.0;
        if (normal < 0.0) {
            write_state(hostile_base_game("zirk", "running"));
            open_every_view(SAVE_PATH);
            const double before_normal = resident_mib();
            reset_peak();
            write_state(hostile_base_game("kolhoz", "running"));
            open_every_view(SAVE_PATH);
            normal = peak_mib() - before_normal;
            for (const char* name : {SAVE_PATH, HISTORY_PATH, SETTINGS_PATH}) QFile::remove(path_of(name));
        }
        return normal;
    }
};

TEST_P(HostileViewCase, EveryViewOpensWithinTheMemoryBoundAndShowsCutTexts) {
    if (!reset_peak()) GTEST_SKIP() << "the peak memory of the process cannot be reset here";
    const double normal = normal_views_mib();
    const HostileFile& h = GetParam();
    SCOPED_TRACE(h.what);
    {
        const std::string bytes = h.bytes();
        write_file(h.file.c_str(), bytes);
    }
    QFile::remove(path_of(h.file == SAVE_PATH ? HISTORY_PATH : SAVE_PATH));
    const double base = resident_mib();
    ASSERT_TRUE(reset_peak());
    const int longest = open_every_view(h.file);
    const double used = peak_mib() - base;
#if !defined(__SANITIZE_ADDRESS__)
    // (The sanitizer build pads and quarantines every allocation: the bound is the app's.)
    EXPECT_LE(used, normal + 100.0) << "MiB over the views of a normal file: " << used - normal;
#else
    (void)used;
    (void)normal;
#endif
    EXPECT_LE(longest, 260) << "a text from the file was shown whole";
    for (const char* name : {SAVE_PATH, HISTORY_PATH, SETTINGS_PATH}) QFile::remove(path_of(name));
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileViewCase, ::testing::ValuesIn(view_cases()),
                         [](const ::testing::TestParamInfo<HostileFile>& case_info) { return hostile_case_name(case_info.index, case_info.param); });

}  // namespace
}  // namespace zirk::testing
