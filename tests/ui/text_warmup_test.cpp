// The texts' warm-up: the list of fonts read off the interface thread, a warm-up that goes
// meanwhile waited for, then one size at one quarter of a pixel per slice until every one is
// drawn, once a process.
#include <functional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "ui/text_warmup.h"

namespace zirk::ui {
namespace {

TEST(TextWarmup, ReadsTheFontListAwayThenDrawsASliceAtATimeOncePerProcess) {
    QWidget like;
    std::vector<std::function<void()>> asked;  // the slices asked for, not run yet
    const auto later = [&asked](std::function<void()> slice) { asked.push_back(std::move(slice)); };
    {
        // Gone while the list may still be read: it waits for the read, and what the read
        // would have asked of it is dropped with it.
        TextWarmup gone(&like, later);
        gone.start();
    }
    EXPECT_TRUE(TextWarmup::font_list_read());
    QApplication::processEvents();
    EXPECT_TRUE(asked.empty()) << "a warm-up that went still asked for a slice";

    TextWarmup warmup(&like, later);
    warmup.start();
    QApplication::processEvents();
    int slices = 0;
    while (!asked.empty()) {
        ASSERT_EQ(asked.size(), 1u) << "more than one slice waits at a time";
        const std::function<void()> slice = std::move(asked.front());
        asked.clear();
        slice();
        ASSERT_LT(++slices, 1000) << "the slices never end";
    }
    EXPECT_GT(slices, 1) << "every size drawn in one slice";
    EXPECT_FALSE(TextWarmup::warm_next(&like)) << "a size was left undrawn";

    TextWarmup again(&like, later);
    again.start();
    QApplication::processEvents();
    EXPECT_TRUE(asked.empty()) << "the warm-up ran again in the same process";
}

}  // namespace
}  // namespace zirk::ui
