// The first window is upright and whole on the screen: 412 x 915 where there is room, the
// same shape smaller where there is not.
#include <gtest/gtest.h>

#include "first_window.h"

namespace {

using zirk::app::first_window_size;

TEST(FirstWindow, FitsTheScreensFreeAreaInThePhoneShape) {
    const struct {
        QSize available;
        QSize window;
    } cases[] = {
        {{1920, 1080 - 48}, {412, 915}},              // a full HD desktop: room for all of it
        {{1280, 800 - 32}, {345, 768}},                // a laptop: shrunk to the height
        {{1280, 800}, {360, 800}},
        {{412, 915}, {412, 915}},                      // a phone's screen, exactly
        {{1080, 2340}, {412, 915}},                    // more room: never larger
        {{360, 780}, {351, 780}},                      // a small phone: shrunk to the height
        {{300, 915}, {300, 666}},                      // narrow: shrunk to the width
        {{915, 412}, {185, 412}},                      // a phone held sideways
        {{0, 0}, {412, 915}},                          // no screen known
        {{-1, 600}, {412, 915}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.available.width() << "x" << c.available.height());
        const QSize got = first_window_size(c.available);
        EXPECT_EQ(got, c.window) << got.width() << "x" << got.height();
        if (c.available.width() > 0 && c.available.height() > 0) {
            EXPECT_LE(got.width(), c.available.width());
            EXPECT_LE(got.height(), c.available.height());
            // The phone's proportions, to the pixel.
            EXPECT_NEAR(double(got.width()) / got.height(), 412.0 / 915.0, 1.0 / got.height());
        }
    }
}

}  // namespace
