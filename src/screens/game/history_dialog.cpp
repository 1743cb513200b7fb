// The action log dialog: the newest entries of the running game's log, each with its time
// of day and its text, newest first. It only shows; undo stays on the game screen.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include "screens/game/game_screen.h"
#include "screens/stage_widgets.h"
#include "ui/panel_vbox.h"
#include "ui/widgets.h"

namespace zirk {

namespace {

constexpr double OVERLAY_ALPHA = 0.8;
constexpr std::size_t SHOWN_ENTRIES = 12;
constexpr int CARD_MIN_WIDTH = 316;
constexpr int CARD_SIDE_ROOM = 12;  // kept free between the card and the window's edges
constexpr int LIST_MIN_HEIGHT = 330;
// However short the window, the list keeps at least this much, so that one or two rows
// stay readable; the card is what gives way first.
constexpr int LIST_FLOOR_HEIGHT = 96;

// "21:07" from "21:07:45"; else the UTC hours and minutes of the whole-second timestamp;
// else the stored text as it is (often empty).
QString entry_time_text(const json& entry) {
    const QString stored = QString::fromStdString(read_shown_text(entry, "time_text", ""));
    const QList<uint> chars = stored.toUcs4();
    if (chars.size() >= 5) return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 5);
    const Money seconds = read_int(entry, "timestamp", 0);
    if (seconds > 0) {
        const Money in_day = seconds % 86400;
        return QStringLiteral("%1:%2")
            .arg(in_day / 3600, 2, 10, QLatin1Char('0'))
            .arg((in_day / 60) % 60, 2, 10, QLatin1Char('0'));
    }
    return stored;
}

// A text label that always wraps at word boundaries and breaks inside a word only when
// that one word is wider than its line, rather than letting it run past the edge.
class WrappingLabel : public ui::KitLabel {
public:
    using ui::KitLabel::KitLabel;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        const QMargins m = contentsMargins();
        QTextLayout layout(text(), font());
        return lay_out(layout, w - m.left() - m.right()) + m.top() + m.bottom();
    }
    // Narrow by choice: the row hands it whatever width is left.
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(width() > 0 ? width() : 200)); }
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRect area = contentsRect();
        QTextLayout layout(text(), font());
        const int used = lay_out(layout, area.width());
        QPainter p(this);
        p.setPen(color());
        layout.draw(&p, QPointF(area.left(), area.top() + std::max(0, (area.height() - used) / 2)));
    }
    void resizeEvent(QResizeEvent* e) override {
        ui::KitLabel::resizeEvent(e);
        updateGeometry();
    }

private:
    // Breaks the text into lines of the given width; returns the height they take.
    static int lay_out(QTextLayout& layout, int width) {
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        const qreal line_width = std::max(1, width);
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(line_width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        return static_cast<int>(std::ceil(y));
    }
};

}  // namespace

void GameScreen::_show_history_dialog() {
    const json& log = read_array(game_state(), "history");

    auto* overlay = new DialogOverlay(OVERLAY_ALPHA);
    overlay->setObjectName(QStringLiteral("HistoryOverlay"));
    auto* centre = new QVBoxLayout(overlay);
    centre->setContentsMargins(0, 0, 0, 0);

    ui::Card* card = _premium_card(overlay, ui::Accent::Gold);
    card->setObjectName(QStringLiteral("HistoryCard"));
    card->setMinimumWidth(CARD_MIN_WIDTH);
    card->setMaximumWidth(std::max(CARD_MIN_WIDTH, stage()->width() - 2 * CARD_SIDE_ROOM));
    centre->addWidget(card, 0, Qt::AlignCenter);

    auto* inner = new QWidget;
    auto* content = new QVBoxLayout(inner);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(8);

    // The logo beside the title and its subtitle.
    auto* title_row = new QHBoxLayout;
    title_row->setContentsMargins(0, 0, 0, 0);
    title_row->setSpacing(_rg(8));
    auto* logo = _picture(inner, QStringLiteral("assets/zirk_logo.png"));
    logo->setObjectName(QStringLiteral("HistoryLogo"));
    logo->setFixedSize(38, 38);
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // its own square in the row
    title_row->addWidget(logo, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    ui::KitLabel* title = _label(inner, QStringLiteral("ПОСЛЕДНИЕ ДЕЙСТВИЯ"), 17, ui::GOLD);
    title->setObjectName(QStringLiteral("HistoryTitle"));
    titles->addWidget(title);
    titles->addWidget(_label(inner, QStringLiteral("Контроль нажатий"), 10, ui::MUTED));
    title_row->addLayout(titles, 1);
    content->addLayout(title_row);
    content->addWidget(_premium_divider(inner));

    // The entries, newest at the top.
    QScrollArea* scroll = ui::vertical_scroll_area(inner, QStringLiteral("HistoryScroll"));
    scroll->setMinimumHeight(LIST_MIN_HEIGHT);
    // A scroll area fills its list with the window colour: the Stage's dark ground, not the
    // toolkit's light default.
    QPalette ground = scroll->palette();
    ground.setColor(QPalette::Window, QColor(0x05, 0x0a, 0x08));
    scroll->setPalette(ground);

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("HistoryList"));
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    rows->setAlignment(Qt::AlignTop);
    if (log.empty()) {
        ui::KitLabel* none = _label(list, QStringLiteral("Действий пока нет"), 13, ui::MUTED, true);
        none->setObjectName(QStringLiteral("HistoryEmpty"));
        rows->addWidget(none);
    } else {
        const std::size_t shown = std::min(SHOWN_ENTRIES, log.size());
        for (std::size_t k = 0; k < shown; ++k) {
            const json& entry = log[k];
            ui::PanelVBox* panel = _panel(list, ui::Accent::Muted, false);
            panel->setObjectName(QStringLiteral("HistoryRow"));
            panel->setMinimumHeight(42);

            auto* line_box = new QWidget;
            line_box->setMinimumHeight(32);
            auto* line = new QHBoxLayout(line_box);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);

            ui::KitLabel* time = _label(line_box, entry_time_text(entry), 11, ui::GOLD, true);
            time->setObjectName(QStringLiteral("HistoryTime"));
            time->setWordWrap(false);
            time->setMinimumWidth(48);
            time->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            line->addWidget(time, 0, Qt::AlignVCenter);

            auto* text = new WrappingLabel(QString::fromStdString(read_shown_text(entry, "text", "")));
            text->setObjectName(QStringLiteral("HistoryText"));
            text->set_font_px(12);
            text->set_color(ui::TEXT);
            text->setWordWrap(true);
            QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            policy.setHeightForWidth(true);
            text->setSizePolicy(policy);
            line->addWidget(text, 1, Qt::AlignVCenter);

            panel->add(line_box);
            rows->addWidget(panel);
        }
    }
    scroll->setWidget(list);
    content->addWidget(scroll);
    content->addWidget(_premium_divider(inner));

    ui::KitButton* close = _button(inner, QStringLiteral("ЗАКРЫТЬ"), ui::ButtonKind::Gold, 48, true);
    close->setObjectName(QStringLiteral("HistoryClose"));
    QPointer<DialogOverlay> guard(overlay);
    QObject::connect(close, &QPushButton::clicked, overlay, [guard] {
        if (guard) guard->close_dialog();
    });
    content->addWidget(close);
    card->add(inner);

    // On a window too short for the whole card (a phone held sideways) the list gives up
    // height, so that ЗАКРЫТЬ always stays on the screen and the dialog can be left.
    const int room = stage()->height() - 2 * CARD_SIDE_ROOM;
    const int needed = card->minimumSizeHint().height();
    if (room > 0 && needed > room) {
        scroll->setMinimumHeight(std::max(LIST_FLOOR_HEIGHT, LIST_MIN_HEIGHT - (needed - room)));
    }
    shell_._add_layer(overlay);
    // The keyboard stays in the card (no key can score under the dim); the arrows scroll.
    overlay->take_keyboard({close}, close, scroll);
}

}  // namespace zirk
