// Clearing the stage, the scaffold of a view (backdrop, shade, margins, scroll area,
// column), the header bar and the game watermark.
#include "shell/scaffold.h"

#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QSize>
#include <QtGlobal>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/scheduler.h"
#include "screens/shell.h"
#include "screens/stage_widgets.h"
#include "ui/buttons.h"
#include "ui/shadow_warmup.h"

namespace zirk {

namespace {

// Marks the children that lie over the whole stage and follow its size.
constexpr const char* FULL_LAYER_PROPERTY = "zirk_full_layer";

struct HeaderSizes {
    int row_min_h, gap, back_h, back_min_w, back_font, logo, brand_font, title_font;
};

// The header of the game view, sideways and upright, and of the other views sideways.
constexpr HeaderSizes GAME_LANDSCAPE_HEADER{.row_min_h = 26, .gap = 5, .back_h = 26, .back_min_w = 46, .back_font = 20, .logo = 22, .brand_font = 13, .title_font = 8};
constexpr HeaderSizes GAME_HEADER{.row_min_h = 36, .gap = 5, .back_h = 34, .back_min_w = 46, .back_font = 20, .logo = 26, .brand_font = 13, .title_font = 8};
constexpr HeaderSizes COMPACT_LANDSCAPE_HEADER{.row_min_h = 34, .gap = 6, .back_h = 34, .back_min_w = 58, .back_font = 22, .logo = 26, .brand_font = 15, .title_font = 9};
constexpr HeaderSizes LANDSCAPE_HEADER{.row_min_h = 40, .gap = 6, .back_h = 34, .back_min_w = 58, .back_font = 22, .logo = 26, .brand_font = 15, .title_font = 9};

// The square sides the logo is drawn at: the headers (game sideways and upright, the other
// views sideways and upright), the action log, the dialogs and the setup's title card.
constexpr int LOGO_SIDES[] = {22, 26, 30, 34, 38, 44, 46, 58};

}  // namespace

void Scaffold::prepare_pictures() {
    QWidget* stage = shell_.stage();
    const qreal dpr = stage->devicePixelRatioF();
    const auto device = [dpr](int w, int h) { return QSize(qRound(w * dpr), qRound(h * dpr)); };
    // The backdrop's copy in the cache folder is the one every view at this size draws.
    prepare_picture(QStringLiteral("assets/ui/ui_bg.png"), device(stage->width(), stage->height()),
                    shell_._picture_cache_folder(), dpr);
    // The logo's sizes are made in memory only: its one copy in the cache folder stays the
    // one the start draws.
    for (const int side : LOGO_SIDES) prepare_picture(QStringLiteral("assets/zirk_logo.png"), device(side, side), QString(), dpr);
    // The buttons' icons of the other views, then, in a slice of their own, the shadows of
    // the kit's boxes.
    ui::prepare_button_icons();
    if (platform::Scheduler* scheduler = shell_.services().scheduler) {
        scheduler->after(TEXT_SLICE_SECONDS, stage, [vp = shell_._vp(), dpr] { ui::prepare_box_shadows(vp, dpr); });
    }
    if (!text_) {
        text_ = std::make_unique<ui::TextWarmup>(stage, [this](std::function<void()> slice) {
            if (platform::Scheduler* scheduler = shell_.services().scheduler)
                scheduler->after(TEXT_SLICE_SECONDS, shell_.stage(), std::move(slice));
        });
    }
    text_->start();
}

void Scaffold::clear(const QList<const QObject*>& keep) {
    scroll_ = nullptr;
    const QObjectList kids = shell_.stage()->children();
    for (QObject* child : kids) {
        if (keep.contains(child)) continue;
        if (auto* w = qobject_cast<QWidget*>(child)) detach_for_deletion(w);
    }
}

void Scaffold::add_layer(QWidget* layer) {
    if (layer == nullptr) return;
    layer->setParent(shell_.stage());
    layer->setProperty(FULL_LAYER_PROPERTY, true);
    layer->setGeometry(shell_.stage()->rect());
    layer->raise();
    layer->show();
}

void Scaffold::fit_layers() {
    QWidget* stage = shell_.stage();
    for (QObject* child : stage->children()) {
        auto* layer = qobject_cast<QWidget*>(child);
        if (layer != nullptr && layer->property(FULL_LAYER_PROPERTY).toBool()) layer->setGeometry(stage->rect());
    }
}

int view_column_width(const Shell& shell) {
    const int stage_width = shell.stage()->width();
    if (shell.current_view() == QLatin1String("game") || stage_width <= VIEW_COLUMN_WIDTH) return stage_width;
    return VIEW_COLUMN_WIDTH;
}

QVBoxLayout* Scaffold::root(bool scrollable) {
    auto* backdrop = shell_._picture(shell_.stage(), QStringLiteral("assets/ui/ui_bg.png"), ImageBox::Fit::Stretch);
    backdrop->setObjectName(QStringLiteral("Backdrop"));
    add_layer(backdrop);

    auto* shade = new ColorLayer(QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.08f));
    shade->setObjectName(QStringLiteral("Shade"));
    add_layer(shade);

    int side = 12;
    if (shell_._landscape_compact())
        side = 8;
    else if (shell_._is_landscape())
        side = 10;
    else if (shell_._tablet_portrait())
        side = 10;
    else if (shell_._compact_phone())
        side = 7;
    else if (shell_._phone_layout())
        side = 10;
    int top = 12;
    if (shell_._is_landscape())
        top = 4;
    else if (shell_._tablet_portrait())
        top = 5;
    else if (shell_._short_layout())
        top = 6;
    else if (shell_._phone_layout())
        top = 8;
    const int bottom = shell_._is_landscape() ? 8 : top;

    // A view outside a game keeps to a centred column on a wider stage; the backdrop and
    // the shade still lie across the whole of it.
    const int room = shell_.stage()->width() - view_column_width(shell_);
    const int left = side + room / 2;
    const int right = side + (room - room / 2);

    auto* margins = new ui::MarginBox;
    margins->setObjectName(QStringLiteral("ScreenMargins"));
    margins->set_margins(left, top, right, bottom);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("ContentColumn"));
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(shell_._rg(9));

    if (scrollable) {
        QScrollArea* scroll = ui::vertical_scroll_area(margins, QStringLiteral("ScreenScroll"));
        column->setAutoFillBackground(false);
        // The column is as wide as the visible area and as high as its items need: they
        // stand at its top however much room is left below.
        box->setAlignment(Qt::AlignTop);
        column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        scroll->setWidget(column);
        column->setAutoFillBackground(false);  // setWidget turns it on: the backdrop shows through
        shell_._style_scrollbar(scroll);
        margins->add(scroll);
        scroll_ = scroll;
    } else {
        scroll_ = nullptr;
        column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        margins->add(column);
    }
    add_layer(margins);
    screen_ = box;
    return box;
}

QWidget* Scaffold::header(const QString& title, std::function<void()> back_cb) {
    const bool game = shell_.current_view() == QLatin1String("game");
    const bool landscape = shell_._is_landscape();
    HeaderSizes s{};
    if (game && landscape) {
        s = GAME_LANDSCAPE_HEADER;
    } else if (game) {
        s = GAME_HEADER;
    } else if (shell_._landscape_compact()) {
        s = COMPACT_LANDSCAPE_HEADER;
    } else if (landscape) {
        s = LANDSCAPE_HEADER;
    } else {
        s = {.row_min_h = shell_._rh(48), .gap = shell_._rg(8), .back_h = 42, .back_min_w = shell_._rh(42), .back_font = shell_._rf(25), .logo = shell_._phone_layout() ? 30 : 34, .brand_font = shell_._rf(18), .title_font = shell_._rf(10)};
    }

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("HeaderBar"));
    row->setMinimumHeight(s.row_min_h);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(s.gap);

    ui::KitButton* back = shell_._button(row, QStringLiteral("‹"), ui::ButtonKind::Secondary, s.back_h);
    back->setObjectName(QStringLiteral("HeaderBack"));
    back->setAccessibleName(QStringLiteral("Назад"));
    back->setMinimumWidth(s.back_min_w);
    back->set_font_px(s.back_font);
    back->setSizePolicy(QSizePolicy::Fixed, back->sizePolicy().verticalPolicy());
    if (back_cb) QObject::connect(back, &QPushButton::clicked, shell_.stage(), [cb = std::move(back_cb)] { cb(); });
    line->addWidget(back, 0, Qt::AlignVCenter);

    auto* logo = shell_._picture(row, QStringLiteral("assets/zirk_logo.png"));
    logo->setObjectName(QStringLiteral("HeaderLogo"));
    logo->setFixedSize(s.logo, s.logo);
    // An Ignored size policy would let the row lay the brand over the logo.
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(logo, 0, Qt::AlignVCenter);

    ui::PanelVBox* brand = ui::line_stack(-3);
    brand->setObjectName(QStringLiteral("HeaderBrand"));
    brand->add(shell_._label(brand, QStringLiteral("ZIRK Dedora"), s.brand_font, ui::GOLD));
    if (!title.trimmed().isEmpty()) brand->add(shell_._label(brand, title, s.title_font, QColor(0x8d, 0x96, 0x8f)));
    brand->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(brand, 1, Qt::AlignVCenter);

    if (!screen_.isNull()) screen_->addWidget(row);
    return row;
}

QWidget* Scaffold::add_game_watermark(QWidget* host, GameMode mode) {
    if (host == nullptr) return nullptr;
    QWidget* parent = host->parentWidget();
    if (parent == nullptr) return nullptr;

    auto* layer = new QWidget;
    layer->setObjectName(QStringLiteral("GameWatermark"));
    layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* logo = shell_._picture(layer, QStringLiteral("assets/zirk_logo.png"), ImageBox::Fit::KeepAspectCentered);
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

}  // namespace zirk
