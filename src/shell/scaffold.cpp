// Clearing the stage, the scaffold of a view (backdrop, shade, margins, scroll area,
// column), the header bar, the game watermark and the keyboard-safe number fields.
#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "shell/main_controller.h"
#include "screens/stage_widgets.h"

namespace zirk {

namespace {

// Whether typing brings up a keyboard over the window (a phone, a tablet) rather than coming
// from one outside it (a desktop). Without the service the device is taken to have one.
bool has_on_screen_keyboard(const Services& services) {
    return services.keyboard == nullptr || services.keyboard->present();
}

// Lets the layout requests made so far take effect, so that positions and the scroll
// range are up to date before a field is brought into view.
void settle_layouts(QScrollArea* scroll) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QWidget* content = scroll->widget()) {
        if (QLayout* layout = content->layout()) layout->activate();
    }
    // The scroll area sizes its content and its range anew on a layout request.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll, &request);
}

// Zero handling and the reveal sequence of a number field, driven by its focus changes.
class NumericFieldFilter : public QObject {
public:
    NumericFieldFilter(MainController* controller, QLineEdit* field) : QObject(field), controller_(controller) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (field == nullptr || controller_.isNull()) return false;
        if (event->type() == QEvent::FocusIn) {
            if (field->text().trimmed() == QLatin1String("0")) field->clear();
            controller_->_reveal_input(field);
        } else if (event->type() == QEvent::FocusOut) {
            if (field->text().trimmed().isEmpty()) {
                field->setText(QStringLiteral("0"));
                field->setCursorPosition(1);
            }
            controller_->_hide_keyboard_spacer(field);
        }
        return false;
    }

private:
    QPointer<MainController> controller_;
};

// Scrolls the smallest distance that brings the whole of `field` into the visible area
// (its top, when it is taller than the area).
void scroll_into_view(QScrollArea* scroll, QWidget* field) {
    QWidget* content = scroll->widget();
    if (content == nullptr || !content->isAncestorOf(field)) return;
    QScrollBar* bar = scroll->verticalScrollBar();
    const int top = field->mapTo(content, QPoint(0, 0)).y();
    const int bottom = top + field->height();
    const int shown_top = bar->value();
    const int shown_height = scroll->viewport()->height();
    if (top < shown_top) {
        bar->setValue(top);
    } else if (bottom > shown_top + shown_height) {
        bar->setValue(std::min(top, bottom - shown_height));
    }
}

struct HeaderSizes {
    int row_min_h, gap, back_h, back_min_w, back_font, logo, brand_font, title_font;
};

// The header of the game view, sideways and upright, and of the other views sideways.
constexpr HeaderSizes GAME_LANDSCAPE_HEADER{.row_min_h = 26, .gap = 5, .back_h = 26, .back_min_w = 46, .back_font = 20, .logo = 22, .brand_font = 13, .title_font = 8};
constexpr HeaderSizes GAME_HEADER{.row_min_h = 36, .gap = 5, .back_h = 34, .back_min_w = 46, .back_font = 20, .logo = 26, .brand_font = 13, .title_font = 8};
constexpr HeaderSizes COMPACT_LANDSCAPE_HEADER{.row_min_h = 34, .gap = 6, .back_h = 34, .back_min_w = 58, .back_font = 22, .logo = 26, .brand_font = 15, .title_font = 9};
constexpr HeaderSizes LANDSCAPE_HEADER{.row_min_h = 40, .gap = 6, .back_h = 34, .back_min_w = 58, .back_font = 22, .logo = 26, .brand_font = 15, .title_font = 9};

}  // namespace

void MainController::_clear() {
    current_scroll_ = nullptr;
    keyboard_spacer_ = nullptr;
    keyboard_focus_ = nullptr;
    const QObjectList kids = children();
    for (QObject* child : kids) {
        if (child == ui_audio_.data() || child == action_audio_.data()) continue;
        if (auto* w = qobject_cast<QWidget*>(child)) detach_for_deletion(w);
    }
}

QVBoxLayout* MainController::_root(bool scrollable) {
    auto* backdrop = new ImageBox(QStringLiteral("assets/ui/ui_bg.png"), ImageBox::Fit::Stretch);
    backdrop->setObjectName(QStringLiteral("Backdrop"));
    _add_layer(backdrop);

    auto* shade = new ColorLayer(QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.08f));
    shade->setObjectName(QStringLiteral("Shade"));
    _add_layer(shade);

    int side = 12;
    if (_landscape_compact())
        side = 8;
    else if (_is_landscape())
        side = 10;
    else if (_tablet_portrait())
        side = 10;
    else if (_compact_phone())
        side = 7;
    else if (_phone_layout())
        side = 10;
    int top = 12;
    if (_is_landscape())
        top = 4;
    else if (_tablet_portrait())
        top = 5;
    else if (_short_layout())
        top = 6;
    else if (_phone_layout())
        top = 8;
    const int bottom = _is_landscape() ? 8 : top;

    auto* margins = new ui::MarginBox;
    margins->setObjectName(QStringLiteral("ScreenMargins"));
    margins->set_margins(side, top, side, bottom);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("ContentColumn"));
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(_rg(9));

    if (scrollable) {
        QScrollArea* scroll = ui::vertical_scroll_area(QStringLiteral("ScreenScroll"));
        column->setAutoFillBackground(false);
        // The column is as wide as the visible area and as high as its items need: they
        // stand at its top however much room is left below.
        box->setAlignment(Qt::AlignTop);
        column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        scroll->setWidget(column);
        column->setAutoFillBackground(false);  // setWidget turns it on: the backdrop shows through
        _style_scrollbar(scroll);
        margins->add(scroll);
        current_scroll_ = scroll;
    } else {
        current_scroll_ = nullptr;
        column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        margins->add(column);
    }
    _add_layer(margins);
    screen_ = box;
    return box;
}

QWidget* MainController::_header(const QString& title, std::function<void()> back_cb) {
    const bool game = current_view_ == QLatin1String("game");
    const bool landscape = _is_landscape();
    HeaderSizes s{};
    if (game && landscape) {
        s = GAME_LANDSCAPE_HEADER;
    } else if (game) {
        s = GAME_HEADER;
    } else if (_landscape_compact()) {
        s = COMPACT_LANDSCAPE_HEADER;
    } else if (landscape) {
        s = LANDSCAPE_HEADER;
    } else {
        s = {.row_min_h = _rh(48), .gap = _rg(8), .back_h = 42, .back_min_w = _rh(42), .back_font = _rf(25), .logo = _phone_layout() ? 30 : 34, .brand_font = _rf(18), .title_font = _rf(10)};
    }

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("HeaderBar"));
    row->setMinimumHeight(s.row_min_h);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(s.gap);

    ui::KitButton* back = _button(QStringLiteral("‹"), ui::ButtonKind::Secondary, s.back_h);
    back->setObjectName(QStringLiteral("HeaderBack"));
    back->setAccessibleName(QStringLiteral("Назад"));
    back->setMinimumWidth(s.back_min_w);
    back->set_font_px(s.back_font);
    back->setSizePolicy(QSizePolicy::Fixed, back->sizePolicy().verticalPolicy());
    if (back_cb) connect(back, &QPushButton::clicked, this, [cb = std::move(back_cb)] { cb(); });
    line->addWidget(back, 0, Qt::AlignVCenter);

    auto* logo = new ImageBox(QStringLiteral("assets/zirk_logo.png"));
    logo->setObjectName(QStringLiteral("HeaderLogo"));
    logo->setFixedSize(s.logo, s.logo);
    // An Ignored size policy would let the row lay the brand over the logo.
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(logo, 0, Qt::AlignVCenter);

    ui::PanelVBox* brand = ui::line_stack(-3);
    brand->setObjectName(QStringLiteral("HeaderBrand"));
    brand->add(_label(QStringLiteral("ZIRK Dedora"), s.brand_font, ui::GOLD));
    if (!title.trimmed().isEmpty()) brand->add(_label(title, s.title_font, QColor(0x8d, 0x96, 0x8f)));
    brand->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(brand, 1, Qt::AlignVCenter);

    if (!screen_.isNull()) screen_->addWidget(row);
    return row;
}

QWidget* MainController::_add_game_watermark(QWidget* host, GameMode mode) {
    if (host == nullptr) return nullptr;
    QWidget* parent = host->parentWidget();
    if (parent == nullptr) return nullptr;

    auto* layer = new QWidget;
    layer->setObjectName(QStringLiteral("GameWatermark"));
    layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* logo = new ImageBox(QStringLiteral("assets/zirk_logo.png"), ImageBox::Fit::KeepAspectCentered, layer);
    logo->setObjectName(QStringLiteral("GameWatermarkLogo"));
    const double alpha = mode == GameMode::Kolhoz ? 0.05 : 0.055;
    logo->set_modulate(QColor::fromRgbF(1.0f, 1.0f, 1.0f, static_cast<float>(alpha)));

    // The logo keeps to the box from 15 % to 85 % of the width and 16 % to 84 % of the height.
    class WatermarkPlacer : public QObject {
    public:
        WatermarkPlacer(QWidget* layer, QWidget* logo) : QObject(layer), logo_(logo) { layer->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
                auto* w = static_cast<QWidget*>(watched);
                const double W = w->width(), H = w->height();
                const int x0 = int(std::lround(W * 0.15)), y0 = int(std::lround(H * 0.16));
                const int x1 = int(std::lround(W * 0.85)), y1 = int(std::lround(H * 0.84));
                logo_->setGeometry(x0, y0, x1 - x0, y1 - y0);
            }
            return false;
        }

    private:
        QWidget* logo_;
    };
    new WatermarkPlacer(layer, logo);

    if (auto* margin_box = qobject_cast<ui::MarginBox*>(parent)) {
        margin_box->add(layer);
    } else if (QLayout* layout = parent->layout()) {
        layer->setParent(parent);
        layout->addWidget(layer);
    } else {
        // A parent that does not lay out its children (a scroll area's viewport) gives the
        // layer no area: it asks for none.
        layer->setParent(parent);
        layer->setGeometry(0, 0, 0, 0);
    }
    layer->lower();
    layer->show();
    return layer;
}

int MainController::_keyboard_reserved_height() const {
    // A keyboard outside the window (a desktop) covers nothing: no room is kept for it.
    if (!has_on_screen_keyboard(services_)) return 0;
    return std::max(220, static_cast<int>(std::lround(height() * 0.44)));
}

QWidget* MainController::_ensure_keyboard_spacer() {
    if (!keyboard_spacer_.isNull()) return keyboard_spacer_;
    auto* spacer = new QWidget;
    spacer->setObjectName(QStringLiteral("KeyboardSafeSpace"));
    spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
    spacer->setMinimumSize(0, 0);
    spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!screen_.isNull()) screen_->addWidget(spacer);
    keyboard_spacer_ = spacer;
    return spacer;
}

void MainController::_reveal_input(QLineEdit* field) {
    if (current_scroll_.isNull() || field == nullptr) return;
    // Without a keyboard on the screen the field the player clicked stays where it is.
    if (!has_on_screen_keyboard(services_)) return;
    keyboard_focus_ = field;
    _ensure_keyboard_spacer()->setMinimumHeight(_keyboard_reserved_height());
    QPointer<QLineEdit> target(field);
    if (services_.scheduler == nullptr) return;
    services_.scheduler->after_frame(this, [this, target] { _run_reveal_step(target, 1); });
}

void MainController::_run_reveal_step(QPointer<QLineEdit> field, int step) {
    QScrollArea* scroll = current_scroll_.data();
    const bool live = scroll != nullptr && !field.isNull();
    const auto bring_into_view = [&] {
        settle_layouts(scroll);
        scroll_into_view(scroll, field.data());
    };
    if (step == 1) {
        if (live) bring_into_view();
        services_.scheduler->after(REVEAL_FIRST_WAIT_SECONDS, this, [this, field] { _run_reveal_step(field, 2); });
    } else if (step == 2) {
        if (live && field->hasFocus()) {
            QWidget* spacer = _ensure_keyboard_spacer();
            spacer->setMinimumHeight(_keyboard_reserved_height());
            bring_into_view();
            QScrollBar* bar = scroll->verticalScrollBar();
            const int extra = static_cast<int>(std::lround(0.72 * std::max(spacer->height(), spacer->minimumHeight())));
            bar->setValue(bar->value() + extra);
        }
        services_.scheduler->after(REVEAL_SECOND_WAIT_SECONDS, this, [this, field] { _run_reveal_step(field, 3); });
    } else {
        if (live && field->hasFocus()) bring_into_view();
    }
}

void MainController::_hide_keyboard_spacer(QLineEdit* field) {
    if (field != nullptr && keyboard_focus_.data() == field) keyboard_focus_ = nullptr;
    if (!keyboard_spacer_.isNull()) keyboard_spacer_->setMinimumHeight(0);
}

void MainController::_prepare_numeric_input(QLineEdit* field) {
    if (field == nullptr) return;
    // The numeric on-screen keyboard, with a minus sign.
    field->setInputMethodHints(field->inputMethodHints() | Qt::ImhFormattedNumbersOnly);
    field->installEventFilter(new NumericFieldFilter(this, field));
}

}  // namespace zirk
