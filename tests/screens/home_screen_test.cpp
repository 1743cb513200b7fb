// The home screen: the picture, the six touch areas over it, the band of the phone picture
// and the two web links.
#include <cmath>
#include <cstddef>
#include <vector>

#include "screens/home_screen.h"
#include "screens/setup_screen.h"
#include "screens/support/controller_fixture.h"

namespace zirk::testing {
namespace {

// Drives the home screen through the real controller at several window sizes and checks where it
// leads, what it draws and where it listens for touches. A test calls start() with a width and
// height, finds widgets by name, presses them or points of the window, then reads the current view
// and what the fixture recorded in sound.plays and links.opened. Expected places are fractions of
// the picture's rectangle, turned into pixels by expected_rect(), while fitted() gives that
// rectangle when the picture keeps its shape inside the window. Both records pile up during a
// test, so loops clear them before counting.
struct Rect {
    double left, top, right, bottom;
};

// Rounds the four edges and takes the size from their difference, so the size can differ from a
// rounded fraction. On 412 x 915 the edges 0.395 and 0.51 fall on 361 and 467, a height of 106,
// where rounding 0.115 * 915 = 105.2 would give 105.
QRect expected_rect(const Rect& f, int w, int h) {
    const int x0 = static_cast<int>(std::lround(w * f.left)), y0 = static_cast<int>(std::lround(h * f.top));
    const int x1 = static_cast<int>(std::lround(w * f.right)), y1 = static_cast<int>(std::lround(h * f.bottom));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// The fractions of the picture's rectangle, where the picture does not fill the window.
QRect expected_rect(const Rect& f, const QRect& picture) {
    // Rounding happens inside the picture, before the shift to its corner. For a picture of 360 x
    // 800 at (460, 0) the fractions 0.01, 0.27, 0.99, 0.38 give (4, 216) and 352 x 88, moved to
    // (464, 216).
    return expected_rect(f, picture.width(), picture.height()).translated(picture.topLeft());
}

// The rectangle of a picture of `aspect` (width : height) fitted whole into W x H, centred.
QRect fitted(double aspect, int W, int h_total) {
    // Tries the full width first and falls back to the full height when that is too tall. The
    // phone picture in 1280 x 800 would need a height of about 2843, so it takes height 800 and
    // width 360.2, which rounds to a rectangle of 360 x 800 at (460, 0).
    double w = W, h = W / aspect;
    if (h > h_total) {
        h = h_total;
        w = h_total * aspect;
    }
    return QRect(static_cast<int>(std::lround((W - w) / 2)), static_cast<int>(std::lround((h_total - h) / 2)),
                 static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
}

// About 0.4503. The operands must stay floating point: an integer division would give 0.
constexpr double PHONE_PICTURE = 1236.0 / 2745.0;

class HomeScreen : public ControllerTest {
protected:
    // Counts the click clip on the Ui channel only, over everything recorded since sound.plays was
    // last cleared, so other sounds do not disturb the number.
    std::size_t clicks() const {
        std::size_t n = 0;
        for (const auto& play : sound.plays) {
            if (play.channel == platform::SoundChannel::Ui && play.clip == platform::SoundClip::UiClick) ++n;
        }
        return n;
    }
    QAbstractButton* spot(const char* name) { return button(QString::fromUtf8(name)); }
    // A point given as fractions of the whole window, not of the picture, cut down to whole
    // pixels. The two agree only where the picture fills the window, as it does at 412 x 915.
    QPoint at(double fx, double fy) {
        return QPoint(static_cast<int>(c().width() * fx), static_cast<int>(c().height() * fy));
    }
};

TEST_F(HomeScreen, EveryHotSpotLeadsWhereItSays) {
    struct Case {
        const char* spot;
        const char* view;    // the view afterwards
        const char* url;     // the link asked for, or null
        std::size_t clicks;  // starts of the click
    };
    const Case cases[] = {
        {"ЗИРК", "setup", nullptr, 1},
        {"КОЛХОЗ", "setup", nullptr, 1},
        {"Сайт разработчиков", "home", WEBSITE_URL, 2},
        {"Поддержать проект", "home", DONATE_URL, 2},
        {"История игр", "history", nullptr, 1},
        {"Настройки", "settings", nullptr, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.spot);
        // A new controller for every row, because a press may have left home for another view.
        start(412, 915);
        ASSERT_EQ(c().current_view(), "home");
        // Cleared after start(), so that only what the press causes is counted.
        sound.plays.clear();
        links.opened.clear();
        ASSERT_NE(spot(k.spot), nullptr) << "no touch area named " << k.spot;
        click(spot(k.spot));
        EXPECT_EQ(c().current_view(), QString::fromUtf8(k.view));
        // A web link starts the click once for the touch area and once for the link.
        EXPECT_EQ(clicks(), k.clicks);
        if (k.url != nullptr) {
            // Stops the test here when nothing was opened, since front() on an empty list is
            // undefined.
            ASSERT_EQ(links.opened.size(), 1u);
            EXPECT_EQ(links.opened.front(), QString::fromUtf8(k.url));
            EXPECT_TRUE(dialogs().isEmpty()) << "a link that opened must not show a message";
        } else {
            EXPECT_TRUE(links.opened.empty());
        }
        destroy();
    }
    // Both game entries lead to the view "setup", so the table above cannot tell them apart; the
    // mode of the setup screen can.
    start(412, 915);
    click(spot("КОЛХОЗ"));
    EXPECT_EQ(c().setup_screen().current_mode(), "kolhoz");
    start(412, 915);
    click(spot("ЗИРК"));
    EXPECT_EQ(c().setup_screen().current_mode(), "zirk");
}

TEST_F(HomeScreen, ALinkThatCannotOpenSaysSoAndHomeStays) {
    // Makes the attempt to open a link report failure, which is what brings up the message.
    links.result = false;
    start(412, 915);
    click(spot("Поддержать проект"));
    EXPECT_EQ(c().current_view(), "home");
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialog_message(top_dialog()), "Не удалось открыть ссылку");
    ASSERT_TRUE(click(QStringLiteral("ПОНЯТНО")));
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(c().current_view(), "home");
}

TEST_F(HomeScreen, HotSpotsCoverTheirRectanglesOnPhoneAndTablet) {
    struct Layout {
        int w, h;
        const char* picture;
        bool band;
        Rect spots[6];
    };
    // Same order as the spots of each layout: index i in one belongs to index i in the other.
    const char* names[] = {"ЗИРК", "КОЛХОЗ", "Сайт разработчиков", "Поддержать проект", "История игр", "Настройки"};
    const Layout layouts[] = {
        // clang-format off
        {412, 915, "assets/ui/home_reference.png", true,
         {{0.01, 0.27, 0.99, 0.38}, {0.01, 0.395, 0.99, 0.51}, {0.085, 0.535, 0.915, 0.607},
          {0.085, 0.615, 0.915, 0.685}, {0.085, 0.7, 0.485, 0.77}, {0.515, 0.7, 0.915, 0.77}}},
        {360, 780, "assets/ui/home_reference.png", true,
         {{0.01, 0.27, 0.99, 0.38}, {0.01, 0.395, 0.99, 0.51}, {0.085, 0.535, 0.915, 0.607},
          {0.085, 0.615, 0.915, 0.685}, {0.085, 0.7, 0.485, 0.77}, {0.515, 0.7, 0.915, 0.77}}},
        // clang-format on
        // A tablet still held sideways gets the phone picture and band.
        // clang-format off
        {1280, 800, "assets/ui/home_reference.png", true,
         {{0.01, 0.27, 0.99, 0.38}, {0.01, 0.395, 0.99, 0.51}, {0.085, 0.535, 0.915, 0.607},
          {0.085, 0.615, 0.915, 0.685}, {0.085, 0.7, 0.485, 0.77}, {0.515, 0.7, 0.915, 0.77}}},
        {600, 960, "assets/ui/home_tablet_portrait.png", false,
         {{0.005, 0.3, 0.995, 0.408}, {0.005, 0.425, 0.995, 0.54}, {0.085, 0.6, 0.915, 0.678},
          {0.085, 0.687, 0.915, 0.764}, {0.085, 0.775, 0.485, 0.855}, {0.515, 0.775, 0.915, 0.855}}},
        // clang-format on
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(l.w).arg(l.h).toStdString());
        start(l.w, l.h);
        auto* picture = by_name<ImageBox>(QStringLiteral("HomePicture"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->path(), QString::fromLatin1(l.picture));
        EXPECT_EQ(picture->fit(), ImageBox::Fit::Stretch);
        // Sideways the picture keeps its shape, fitted whole into the window.
        const QRect shown = l.w > l.h ? fitted(PHONE_PICTURE, l.w, l.h) : c().rect();
        // mapTo() gives the place in the controller's coordinates, so the check holds however
        // deeply the widget is nested.
        EXPECT_EQ(QRect(picture->mapTo(&c(), QPoint(0, 0)), picture->size()), shown);
        EXPECT_EQ(by_name(QStringLiteral("HomeSectionBand")) != nullptr, l.band);
        for (int i = 0; i < 6; ++i) {
            QAbstractButton* b = spot(names[i]);
            ASSERT_NE(b, nullptr) << names[i];
            EXPECT_EQ(QRect(b->mapTo(&c(), QPoint(0, 0)), b->size()), expected_rect(l.spots[i], shown)) << names[i];
            // The name that spot() looks up is therefore not the button's text.
            EXPECT_TRUE(b->text().isEmpty());
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
            EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
        }
        if (l.band) {
            QWidget* strip = by_name(QStringLiteral("HomeSectionBandStrip"));
            QWidget* line = by_name(QStringLiteral("HomeSectionBandLine"));
            ASSERT_TRUE(strip && line);
            // On 412 x 915 the strip covers rows 464 to 485, and the line within it is a single
            // row, 475.
            EXPECT_EQ(QRect(strip->mapTo(&c(), QPoint(0, 0)), strip->size()),
                      expected_rect({0.055, 0.507, 0.945, 0.531}, shown));
            EXPECT_EQ(QRect(line->mapTo(&c(), QPoint(0, 0)), line->size()),
                      expected_rect({0.34, 0.519, 0.66, 0.5205}, shown));
        }
        destroy();
    }
}

TEST_F(HomeScreen, ThePictureIsNeverDistorted) {
    // Within 5 % of the picture's shape it fills the window as it always has; any further
    // off it is fitted whole and centred on the backdrop.
    const struct {
        // The sizes sit close to both sides of the 5 % limit: 395 x 915 is about 4.1 % too narrow
        // and 432 x 915 about 4.9 % too wide, while 380 x 915 is off by about 7.8 %.
        int w, h;
        bool fills;
    } shapes[] = {
        {412, 915, true}, {360, 780, true},   {395, 915, true},   {432, 915, true},  {380, 915, false},
        {460, 915, false}, {960, 600, false}, {800, 450, false},  {915, 412, false}, {1280, 800, false},
    };
    for (const auto& sh : shapes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(sh.w).arg(sh.h).toStdString());
        start(sh.w, sh.h);
        auto* picture = by_name<ImageBox>(QStringLiteral("HomePicture"));
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->path(), "assets/ui/home_reference.png");
        const QRect shown(picture->mapTo(&c(), QPoint(0, 0)), picture->size());
        auto* backdrop = by_name<ImageBox>(QStringLiteral("Backdrop"));
        if (sh.fills) {
            EXPECT_EQ(shown, c().rect());
            // No backdrop is built when the picture leaves nothing uncovered.
            EXPECT_EQ(backdrop, nullptr);
        } else {
            EXPECT_EQ(shown, fitted(PHONE_PICTURE, sh.w, sh.h));
            // Whole pixels shift the ratio slightly: 360 / 800 is 0.45 against 0.4503. The
            // tolerance is worth one pixel of width.
            EXPECT_NEAR(double(shown.width()) / shown.height(), PHONE_PICTURE, 1.0 / shown.height());
            ASSERT_NE(backdrop, nullptr) << "the rest of the window is left bare";
            EXPECT_EQ(backdrop->path(), "assets/ui/ui_bg.png");
            EXPECT_EQ(backdrop->geometry(), c().rect());
            // Touches follow the picture: its ZIRK choice opens the setup, the window
            // beside the picture does nothing.
            sound.plays.clear();
            const QPoint beside = sh.w > sh.h ? QPoint(shown.left() / 2, sh.h / 3) : QPoint(sh.w / 2, shown.top() / 2);
            click_at(beside);
            EXPECT_EQ(c().current_view(), "home");
            EXPECT_EQ(clicks(), 0u);
            // A third of the way down lies inside the ZIRK area, which runs from 0.27 to 0.38 of
            // the picture's height. The point is measured from the picture's corner, so it moves
            // with the picture.
            click_at(shown.topLeft() + QPoint(shown.width() / 2, static_cast<int>(shown.height() * 0.33)));
            EXPECT_EQ(c().current_view(), "setup");
        }
        destroy();
    }
}

TEST_F(HomeScreen, TouchesOnTheBandAndBesideTheSpots) {
    start(412, 915);
    // Just below the KOLHOZ block's picture, still inside its touch area: above the band.
    click_at(at(0.5, 0.508));
    EXPECT_EQ(c().current_view(), "setup");
    EXPECT_EQ(c().setup_screen().current_mode(), "kolhoz");

    struct Miss {
        const char* where;
        double fx, fy;
    };
    // Some points miss narrowly. The left edge is x = 1, where the areas start at x = 4, and x =
    // 206 lies between the lower entries, which end at 200 and begin again at 212.
    const Miss misses[] = {
        {"the band's middle", 0.5, 0.52}, {"the logo", 0.5, 0.1}, {"the left edge", 0.003, 0.3}, {"between the two lower entries", 0.5, 0.735}, {"below everything", 0.5, 0.9}};
    for (const Miss& m : misses) {
        SCOPED_TRACE(m.where);
        start(412, 915);
        sound.plays.clear();
        click_at(at(m.fx, m.fy));
        EXPECT_EQ(c().current_view(), "home");
        EXPECT_EQ(clicks(), 0u) << "a touch outside every choice must make no sound";
        EXPECT_TRUE(links.opened.empty());
        destroy();
    }
}

TEST_F(HomeScreen, WithButtonSoundsOffTheSpotsWorkSilently) {
    // Written before start(), so the controller comes up with the setting already in place.
    write_settings(json{{"ui_sounds", false}});
    start(412, 915);
    click(spot("Сайт разработчиков"));
    EXPECT_EQ(links.opened.size(), 1u);
    click(spot("Настройки"));
    EXPECT_EQ(c().current_view(), "settings");
    // With sounds on, these two presses would count three clicks: two for the link and one for the
    // settings.
    EXPECT_EQ(clicks(), 0u);
}

TEST_F(HomeScreen, ASizeChangeRebuildsWithThePictureForTheNewShape) {
    // Home built while a tablet is still sideways, with a message open over it.
    links.result = false;
    start(960, 600);
    // Puts a game in place first, so that the empty state checked below comes from showing home
    // and not from a fresh start.
    c().game_state() = json{{"mode", "zirk"}};
    c()._show_home();
    EXPECT_TRUE(c().game_state().empty()) << "home empties the game on show";
    click(spot("Сайт разработчиков"));
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_NE(by_name(QStringLiteral("HomeSectionBand")), nullptr);

    resize(600, 960);
    // Lets the work waiting after the size change run before anything is checked.
    run_due();
    auto* picture = by_name<ImageBox>(QStringLiteral("HomePicture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->path(), "assets/ui/home_tablet_portrait.png");
    EXPECT_EQ(by_name(QStringLiteral("HomeSectionBand")), nullptr);
    EXPECT_TRUE(dialogs().isEmpty()) << "the rebuild sweeps the message away";
    // The upright tablet picture fills the window, so the fractions apply to 600 x 960 with no
    // shift: (3, 288) and 594 x 104.
    EXPECT_EQ(QRect(spot("ЗИРК")->mapTo(&c(), QPoint(0, 0)), spot("ЗИРК")->size()),
              expected_rect({0.005, 0.3, 0.995, 0.408}, 600, 960));
    EXPECT_EQ(orientation.setting, platform::ScreenOrientation::SensorPortrait);
}

}  // namespace
}  // namespace zirk::testing
