// The completed-games screen: the archive, newest first, one read-only panel per game with
// its mode, when it ended, who played and the transfers that settled it.
//
// An archive has no limit, so the panels are not all made when the screen opens. The list
// knows the height of every panel from its texts alone (measured with the same labels the
// panel will hold) and makes a panel only when it comes near the visible part of the scroll
// area. The screen therefore scrolls over its whole height from the start and looks the same
// as if every panel had been made at once.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "screens/main_controller.h"

namespace zirk {

namespace {

constexpr int TITLE_FONT = 14;
constexpr int NAMES_FONT = 13;
constexpr int LINE_FONT = 12;

// "%s → %s: %d ₽"
QString transfer_line(const json& transfer) {
    const QString from = QString::fromStdString(read_text(transfer, "from", ""));
    const QString to = QString::fromStdString(read_text(transfer, "to", ""));
    Money amount = 0;
    if (transfer.contains("amount")) {
        const json& value = transfer["amount"];
        amount = value.is_string() ? parse_whole_number(value.get_ref<const std::string&>()) : to_whole(value, 0);
    }
    return QStringLiteral("%1 → %2: %3 ₽").arg(from, to, QString::number(amount));
}

// The texts of one archived game, read with their defaults.
struct HistoryEntryTexts {
    bool zirk = true;
    QString title;
    QString names;
    QStringList lines;         // one per transfer, or "Никто никому не должен"
    bool nobody_owes = false;  // the line is the muted "nobody owes" line
};

HistoryEntryTexts history_entry_texts(const json& entry);

// The panels of the archive, one under the other with the column's gap between them. Its
// height is that of all the panels; a panel is made when it comes near the visible part of
// the scroll area and then stays. The dynamic properties "built_panels" and
// "height_mismatches" (panels whose real height differed from the one foreseen) tell how it
// went.
class HistoryList : public QWidget {
public:
    HistoryList(MainController* controller, std::vector<HistoryEntryTexts> entries, int gap, QScrollArea* scroll);
    ~HistoryList() override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Placement {
        int width = -1;
        std::vector<int> tops;
        std::vector<int> heights;
        int total = 0;
    };

    ui::KitLabel* make_label(const QString& text, int font, bool muted) const;
    static double label_slot_height(ui::KitLabel* label, double inner_w);
    double one_line_height(const QString& text, int font) const;
    double wrapped_height(const QString& text, int font, double inner_w) const;
    int panel_height(std::size_t i, int width) const;
    std::shared_ptr<const Placement> placement(int width) const;
    QWidget* build_panel(std::size_t i);
    void build_near_view();
    void place_built();
    void check_height(std::size_t i, int width, int predicted);

    MainController* controller_;
    std::vector<HistoryEntryTexts> entries_;
    int gap_;
    QPointer<QScrollArea> scroll_;
    ui::PanelParams panel_params_;
    std::vector<double> fixed_heights_;  // the lines that never wrap, per entry
    // Measurements and placements, kept as they are asked for.
    mutable QHash<QString, double> one_line_cache_;
    mutable QHash<QString, double> wrapped_cache_;
    mutable std::vector<std::shared_ptr<const Placement>> placements_;
    std::vector<QWidget*> built_;
    int built_count_ = 0;
    int height_mismatches_ = 0;
};

HistoryEntryTexts history_entry_texts(const json& entry) {
    HistoryEntryTexts out;
    out.zirk = read_text(entry, "mode", "zirk") == "zirk";
    std::string when;
    if (entry.contains("completed_at")) {
        when = read_text(entry, "completed_at", "");
    } else if (entry.contains("created_at")) {
        when = read_text(entry, "created_at", "");
    }
    out.title = (out.zirk ? QStringLiteral("ЗИРК") : QStringLiteral("КОЛХОЗ")) + QStringLiteral("  •  ") +
                QString::fromStdString(when);

    QStringList names;
    for (const json& player : read_array(entry, "players")) {
        if (player.is_object()) names << QString::fromStdString(read_text(player, "name", ""));
    }
    out.names = names.join(QStringLiteral(", "));

    const json& settlement = read_array(entry, "settlement");
    if (settlement.empty()) {
        out.nobody_owes = true;
        out.lines << QStringLiteral("Никто никому не должен");
    } else {
        for (const json& transfer : settlement) {
            if (transfer.is_object()) out.lines << transfer_line(transfer);
        }
    }
    return out;
}

}  // namespace

// ---- The list ----

HistoryList::HistoryList(MainController* controller, std::vector<HistoryEntryTexts> entries, int gap,
                         QScrollArea* scroll)
    : controller_(controller), entries_(std::move(entries)), gap_(gap), scroll_(scroll) {
    setObjectName(QStringLiteral("HistoryList"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    built_.assign(entries_.size(), nullptr);
    setProperty("built_panels", 0);
    setProperty("height_mismatches", 0);

    // The insets and the gap of a panel (the same for both accents).
    ui::PanelVBox* probe = controller_->_panel(QStringLiteral("green"));
    panel_params_ = probe->params();
    delete probe;

    fixed_heights_.resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const HistoryEntryTexts& e = entries_[i];
        double sum = 0.0;
        const auto add = [&](const QString& text, int font) {
            if (!ui::label_wraps(text)) sum += one_line_height(text, font);
        };
        add(e.title, TITLE_FONT);
        add(e.names, NAMES_FONT);
        for (const QString& line : e.lines) add(line, LINE_FONT);
        fixed_heights_[i] = sum;
    }

    if (scroll_ != nullptr) {
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { build_near_view(); });
    }
}

HistoryList::~HistoryList() = default;

ui::KitLabel* HistoryList::make_label(const QString& text, int font, bool muted) const {
    return controller_->_label(text, font, muted ? ui::MUTED : (font == TITLE_FONT ? ui::GOLD : ui::TEXT));
}

// The height a label takes in a panel whose inner width is `inner_w`: the larger of its own
// minimum and what its text needs, at that width when it wraps.
double HistoryList::label_slot_height(ui::KitLabel* label, double inner_w) {
    const QSize own = label->minimumSize();
    const QSize hint = label->minimumSizeHint();
    const double min_w = std::max(own.width(), std::max(0, hint.width()));
    double h = std::max(own.height(), std::max(0, hint.height()));
    if (label->hasHeightForWidth()) {
        const int hfw = label->heightForWidth(static_cast<int>(std::lround(std::max(inner_w, min_w))));
        if (hfw >= 0) h = std::max<double>(own.height(), hfw);
    }
    return h;
}

// One line of text is as high as the fonts its characters come from make it; every digit
// comes from the same font, so texts that differ only in their digits share a height.
double HistoryList::one_line_height(const QString& text, int font) const {
    QString key = text;
    for (QChar& ch : key) {
        if (ch.isDigit()) ch = QLatin1Char('0');
    }
    key += QChar(0x1f) + QString::number(font);
    const auto found = one_line_cache_.constFind(key);
    if (found != one_line_cache_.constEnd()) return *found;
    std::unique_ptr<ui::KitLabel> label(make_label(text, font, false));
    const double h = label_slot_height(label.get(), 0.0);
    one_line_cache_.insert(key, h);
    return h;
}

double HistoryList::wrapped_height(const QString& text, int font, double inner_w) const {
    const QString key = text + QChar(0x1f) + QString::number(font) + QChar(0x1f) + QString::number(inner_w);
    const auto found = wrapped_cache_.constFind(key);
    if (found != wrapped_cache_.constEnd()) return *found;
    std::unique_ptr<ui::KitLabel> label(make_label(text, font, false));
    const double h = label_slot_height(label.get(), inner_w);
    wrapped_cache_.insert(key, h);
    return h;
}

int HistoryList::panel_height(std::size_t i, int width) const {
    const HistoryEntryTexts& e = entries_[i];
    const double inner_w =
        std::max(0.0, static_cast<double>(width) - panel_params_.padding_left - panel_params_.padding_right);
    double sum = fixed_heights_[i];
    const auto add = [&](const QString& text, int font) {
        if (ui::label_wraps(text)) sum += wrapped_height(text, font, inner_w);
    };
    add(e.title, TITLE_FONT);
    add(e.names, NAMES_FONT);
    for (const QString& line : e.lines) add(line, LINE_FONT);
    const std::size_t n = 2 + e.lines.size();
    sum += panel_params_.separation * static_cast<double>(n - 1);
    return static_cast<int>(std::ceil(sum + panel_params_.padding_top + panel_params_.padding_bottom - 1e-9));
}

std::shared_ptr<const HistoryList::Placement> HistoryList::placement(int width) const {
    for (const auto& p : placements_) {
        if (p->width == width) return p;
    }
    auto made = std::make_shared<Placement>();
    Placement& p = *made;
    p.width = width;
    p.tops.resize(entries_.size());
    p.heights.resize(entries_.size());
    int y = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) y += gap_;
        p.tops[i] = y;
        p.heights[i] = panel_height(i, width);
        y += p.heights[i];
    }
    p.total = y;
    // The few widths that the layout asks about (with and without the scroll bar).
    if (placements_.size() >= 4) placements_.erase(placements_.begin());
    placements_.push_back(made);
    return made;
}

int HistoryList::heightForWidth(int width) const { return placement(std::max(0, width))->total; }

// The height at the width the list has now; a change of width that changes it tells the
// column (see resizeEvent), since a column that keeps its items at the top sizes them by
// their hints.
QSize HistoryList::sizeHint() const { return QSize(0, heightForWidth(width() > 0 ? width() : 360)); }

QSize HistoryList::minimumSizeHint() const { return sizeHint(); }

QWidget* HistoryList::build_panel(std::size_t i) {
    const HistoryEntryTexts& e = entries_[i];
    ui::PanelVBox* panel = controller_->_panel(e.zirk ? QStringLiteral("gold") : QStringLiteral("green"));
    panel->setObjectName(QStringLiteral("HistoryPanel"));
    panel->setProperty("zirk_history_index", static_cast<qulonglong>(i));
    ui::KitLabel* title = make_label(e.title, TITLE_FONT, false);
    title->setObjectName(QStringLiteral("HistoryTitle"));
    panel->add(title);
    ui::KitLabel* names = make_label(e.names, NAMES_FONT, false);
    names->setObjectName(QStringLiteral("HistoryNames"));
    panel->add(names);
    for (const QString& line : e.lines) {
        ui::KitLabel* label = make_label(line, LINE_FONT, e.nobody_owes);
        label->setObjectName(QStringLiteral("HistoryLine"));
        panel->add(label);
    }
    panel->setParent(this);
    return panel;
}

void HistoryList::build_near_view() {
    if (entries_.empty() || width() <= 0) return;
    const std::shared_ptr<const Placement> held = placement(width());
    const Placement& p = *held;
    int from = 0, to = p.total;
    if (scroll_ != nullptr && scroll_->viewport() != nullptr && scroll_->viewport()->isAncestorOf(this)) {
        const QWidget* viewport = scroll_->viewport();
        const int top = mapFrom(viewport, QPoint(0, 0)).y();
        const int h = viewport->height();
        // Half a viewport's worth above and below, so that a scroll step never uncovers an
        // empty slot (every step makes what it is about to show).
        from = top - h / 2;
        to = top + h + h / 2;
    }
    // The first panel whose bottom lies below `from`.
    const auto first = std::lower_bound(p.tops.begin(), p.tops.end(), from);
    std::size_t i = static_cast<std::size_t>(std::distance(p.tops.begin(), first));
    if (i > 0) --i;
    for (; i < entries_.size() && p.tops[i] < to; ++i) {
        if (p.tops[i] + p.heights[i] < from) continue;
        if (built_[i] == nullptr) {
            built_[i] = build_panel(i);
            ++built_count_;
            setProperty("built_panels", built_count_);
            built_[i]->setGeometry(0, p.tops[i], width(), p.heights[i]);
            built_[i]->show();
            check_height(i, width(), p.heights[i]);
        }
    }
}

void HistoryList::check_height(std::size_t i, int width, int predicted) {
    QWidget* panel = built_[i];
    const int real = panel->hasHeightForWidth() ? panel->heightForWidth(width) : panel->minimumSizeHint().height();
    if (real != predicted) setProperty("height_mismatches", ++height_mismatches_);
}

void HistoryList::place_built() {
    if (width() <= 0) return;
    const std::shared_ptr<const Placement> held = placement(width());
    const Placement& p = *held;
    for (std::size_t i = 0; i < built_.size(); ++i) {
        if (built_[i] != nullptr) {
            built_[i]->setGeometry(0, p.tops[i], width(), p.heights[i]);
            check_height(i, width(), p.heights[i]);
        }
    }
}

void HistoryList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width()) updateGeometry();
    place_built();
    build_near_view();
}

void HistoryList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    build_near_view();
}

// ---- The screen ----

void MainController::_show_completed_history() {
    current_view = QStringLiteral("history");
    _set_dedora_orientation(false);
    _clear();
    QVBoxLayout* column = _root(true);
    _header(QStringLiteral("ИСТОРИЯ ИГР"), [this] { _show_home(); });

    const json archive = _load_completed_history();
    if (archive.empty()) {
        auto* empty = _label(QStringLiteral("Сохранённых игр пока нет"), 16, ui::MUTED, true);
        empty->setObjectName(QStringLiteral("HistoryEmpty"));
        column->addWidget(empty);
        return;
    }

    std::vector<HistoryEntryTexts> entries;
    entries.reserve(archive.size());
    for (const json& entry : archive) {
        if (entry.is_object()) entries.push_back(history_entry_texts(entry));
    }
    // An archive of nothing but foreign entries shows the header alone.
    if (entries.empty()) return;
    column->addWidget(new HistoryList(this, std::move(entries), column->spacing(), current_scroll.data()));
}

}  // namespace zirk
