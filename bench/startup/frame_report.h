#pragma once
// What the frame probe (frame_probe.cpp) sends to the start-up benchmark.
namespace zirk_bench {

struct FrameReport {
    double qapp_at = 0;    // CLOCK_MONOTONIC when the program made its QApplication
    double frame_at = 0;   // CLOCK_MONOTONIC when its first frame was on screen
    double peak_mib = 0;   // VmHWM at that moment
    int expected = 0;      // the frame painted the view asked for (its widget, or its kept picture)
    double view_at = 0;    // CLOCK_MONOTONIC when the first frame that painted the live view itself was on screen
    double view_mib = 0;   // VmHWM at that moment
    int view_painted = 0;  // the live view's widget named in ZIRK_FRAME_PROBE_EXPECT was painted
    int from_picture = 0;  // the first frame was painted from the view's kept picture
    int ok = 0;
};

}  // namespace zirk_bench
