// The home screen: one picture with six invisible touch areas over it (the two games, the
// makers' website, the donation page, the completed games and the settings), and on the
// phone picture a dark band across the strip between the game choices and the links. The
// picture fills the window when their shapes are alike, and is otherwise fitted whole and
// centred on the backdrop, the touch areas and the band with it.
#include <algorithm>
#include <cmath>
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSize>
#include <QSizeF>
#include <QString>

#include "screens/home_screen.h"
#include "screens/stage_widgets.h"
#include "ui/picture_cache.h"

#ifndef ZIRK_WEBSITE_URL
#define ZIRK_WEBSITE_URL "https://example.invalid/zirk-dedora-website"
#endif
#ifndef ZIRK_DONATE_URL
#define ZIRK_DONATE_URL "https://example.invalid/zirk-dedora-donate"
#endif

namespace zirk {

const char* const WEBSITE_URL = ZIRK_WEBSITE_URL;
const char* const DONATE_URL = ZIRK_DONATE_URL;

namespace {

// A rectangle given as fractions of the window: left and right of its width, top and bottom
// of its height.
struct Fractions {
    double left, top, right, bottom;
};

// A layer that keeps each of its children over a fixed fraction of its own area, whatever
// its size. The edges are rounded to whole pixels, so neighbours stay adjacent.
class FractionLayer : public QWidget {
public:
    explicit FractionLayer(QWidget* parent = nullptr) : QWidget(parent) {}

    void place(QWidget* child, Fractions f) {
        child->setParent(this);
        placed_.push_back({child, f});
        position(child, f);
        child->show();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        for (const auto& [child, f] : placed_) position(child, f);
    }

private:
    void position(QWidget* child, Fractions f) const {
        const double W = width(), H = height();
        const int x0 = static_cast<int>(std::lround(W * f.left));
        const int y0 = static_cast<int>(std::lround(H * f.top));
        const int x1 = static_cast<int>(std::lround(W * f.right));
        const int y1 = static_cast<int>(std::lround(H * f.bottom));
        child->setGeometry(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }

    std::vector<std::pair<QWidget*, Fractions>> placed_;
};

constexpr Fractions WHOLE{0.0, 0.0, 1.0, 1.0};

// The layer of the home view named `name`, with the picture at `path` across the whole of it.
FractionLayer* picture_layer(StageKit& kit, const QString& name, const QString& path) {
    auto* layer = new FractionLayer;
    layer->setObjectName(name);
    auto* picture = kit._picture(layer, path, ImageBox::Fit::Stretch);
    picture->setObjectName(QStringLiteral("HomePicture"));
    layer->place(picture, WHOLE);
    return layer;
}

// How far the window's shape (its width to its height) may be from the picture's, as a
// ratio, while the picture still fills the whole window.
constexpr double FILL_TOLERANCE = 1.05;

// The width : height of a picture of the assets, from its file's header (no image plugin is
// asked to recognise it); 0 when it cannot be read.
double picture_aspect(const QString& path) {
    const QSize size = ui::picture_size(path);
    return size.isValid() && size.height() > 0 ? double(size.width()) / size.height() : 0.0;
}

// A full-window layer that keeps its one child, the picture with everything anchored to it,
// fitted whole into its area in the picture's proportions and centred.
class FittedLayer : public QWidget {
public:
    FittedLayer(QWidget* child, double aspect) : child_(child), aspect_(aspect) {
        child->setParent(this);
        place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }

private:
    void place() {
        const double W = width(), H = height();
        double w = W, h = W / aspect_;
        if (h > H) {
            h = H;
            w = H * aspect_;
        }
        const int x0 = static_cast<int>(std::lround((W - w) / 2.0));
        const int y0 = static_cast<int>(std::lround((H - h) / 2.0));
        child_->setGeometry(x0, y0, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
    }

    QWidget* child_;
    double aspect_;
};

// An invisible touch area over a choice drawn in the picture: transparent at rest, a faint
// warm tint under the pointer and a slightly stronger one while pressed.
class HomeHotspot : public QPushButton {
public:
    HomeHotspot() {
        setObjectName(QStringLiteral("HomeHotspot"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QColor tint(0, 0, 0, 0);
        if (isDown()) {
            tint = QColor::fromRgbF(1.0f, 0.82f, 0.3f, 0.075f);
        } else if (underMouse()) {
            tint = QColor::fromRgbF(1.0f, 0.85f, 0.45f, 0.035f);
        }
        if (tint.alpha() == 0) return;
        QPainter p(this);
        p.fillRect(rect(), tint);
    }

    bool event(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QPushButton::event(e);
    }
};

struct HotspotSpec {
    const char* name;  // what a screen reader says
    Fractions phone;
    Fractions tablet;
};

// In the order in which they are created.
constexpr HotspotSpec HOTSPOTS[] = {
    {"ЗИРК", {0.01, 0.27, 0.99, 0.38}, {0.005, 0.3, 0.995, 0.408}},
    {"КОЛХОЗ", {0.01, 0.395, 0.99, 0.51}, {0.005, 0.425, 0.995, 0.54}},
    {"Сайт разработчиков", {0.085, 0.535, 0.915, 0.607}, {0.085, 0.6, 0.915, 0.678}},
    {"Поддержать проект", {0.085, 0.615, 0.915, 0.685}, {0.085, 0.687, 0.915, 0.764}},
    {"История игр", {0.085, 0.7, 0.485, 0.77}, {0.085, 0.775, 0.485, 0.855}},
    {"Настройки", {0.515, 0.7, 0.915, 0.77}, {0.515, 0.775, 0.915, 0.855}},
};

}  // namespace

QPushButton* HomeScreen::_home_hotspot(double left, double top, double right, double bottom,
                                       std::function<void()> action) {
    auto* spot = new HomeHotspot;
    spot->setProperty("zirk_fractions", QRectF(QPointF(left, top), QPointF(right, bottom)));
    QPointer<QWidget> guard(stage());
    QObject::connect(spot, &QPushButton::clicked, stage(), [this, guard, action = std::move(action)] {
        if (guard.isNull()) return;
        _play_ui_click();
        if (action) action();
    });
    return spot;
}

QWidget* HomeScreen::_home_section_overlay() {
    auto* band = new FractionLayer;
    band->setObjectName(QStringLiteral("HomeSectionBand"));
    band->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* strip = new ColorLayer(QColor::fromRgbF(0.012f, 0.028f, 0.022f, 0.94f));
    strip->setObjectName(QStringLiteral("HomeSectionBandStrip"));
    band->place(strip, {0.055, 0.507, 0.945, 0.531});
    auto* line = new ColorLayer(QColor::fromRgbF(0.76f, 0.6f, 0.25f, 0.48f));
    line->setObjectName(QStringLiteral("HomeSectionBandLine"));
    band->place(line, {0.34, 0.519, 0.66, 0.5205});
    return band;
}

QWidget* HomeScreen::_home_hotspot_layer(bool tablet) {
    auto* layer = new FractionLayer;
    layer->setObjectName(QStringLiteral("HomeHotspots"));
    const std::function<void()> actions[] = {
        [this] { shell_._show_setup(GameMode::Zirk); },
        [this] { shell_._show_setup(GameMode::Kolhoz); },
        [this] { shell_._open_external(QString::fromUtf8(WEBSITE_URL)); },
        [this] { shell_._open_external(QString::fromUtf8(DONATE_URL)); },
        [this] { shell_._show_completed_history(); },
        [this] { shell_._show_settings(); },
    };
    for (std::size_t i = 0; i < std::size(HOTSPOTS); ++i) {
        const Fractions f = tablet ? HOTSPOTS[i].tablet : HOTSPOTS[i].phone;
        QPushButton* spot = _home_hotspot(f.left, f.top, f.right, f.bottom, actions[i]);
        spot->setAccessibleName(QString::fromUtf8(HOTSPOTS[i].name));
        layer->place(spot, f);
    }
    return layer;
}

void HomeScreen::show() {
    shell_.game_state() = json::object();
    shell_._clear();
    if (_tablet_portrait()) {
        _show_home_tablet_portrait();
        return;
    }
    const QString path = QStringLiteral("assets/ui/home_reference.png");
    FractionLayer* layer = picture_layer(*this, QStringLiteral("HomePhone"), path);
    layer->place(_home_section_overlay(), WHOLE);
    layer->place(_home_hotspot_layer(false), WHOLE);
    _add_home_layer(layer, path);
}

void HomeScreen::_show_home_tablet_portrait() {
    const QString path = QStringLiteral("assets/ui/home_tablet_portrait.png");
    FractionLayer* layer = picture_layer(*this, QStringLiteral("HomeTablet"), path);
    layer->place(_home_hotspot_layer(true), WHOLE);
    _add_home_layer(layer, path);
}

void HomeScreen::_add_home_layer(QWidget* layer, const QString& picture_path) {
    const QSizeF window = _viewport_size();
    const double aspect = picture_aspect(picture_path);
    const double shape = window.height() > 0 && aspect > 0 ? (window.width() / window.height()) / aspect : 1.0;
    if (shape <= FILL_TOLERANCE && shape >= 1.0 / FILL_TOLERANCE) {
        shell_._add_layer(layer);  // close enough to the picture's shape: it fills the window
        return;
    }
    // Any other shape: the backdrop across the window, the picture whole and centred on it.
    auto* backdrop = _picture(stage(), QStringLiteral("assets/ui/ui_bg.png"), ImageBox::Fit::Stretch);
    backdrop->setObjectName(QStringLiteral("Backdrop"));
    shell_._add_layer(backdrop);
    auto* fitted = new FittedLayer(layer, aspect);
    fitted->setObjectName(QStringLiteral("HomeFitted"));
    shell_._add_layer(fitted);
}

}  // namespace zirk
