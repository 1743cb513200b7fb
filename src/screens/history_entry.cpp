// The texts of an archived game's panel and the measures of its lines.
//
// An archive has no limit, so the list knows the height of a panel from its texts alone: a
// line that does not wrap is as high as its font's line and the marks of its characters make
// it, worked out from the characters where the font holds them all (ink_by_character), and
// measured with a kit label, once per distinct text shape, where it does not; a wrapped line
// is broken as a kit label breaks it, once per text and width.
#include "screens/history_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include <QChar>
#include <QColor>
#include <QFont>
#include <QString>
#include <QLatin1Char>
#include <QSize>
#include <QStringList>

#include "core/name_key.h"
#include "core/record.h"
#include "screens/stage_kit.h"
#include "ui/labels.h"
#include "ui/wrapped_text.h"

namespace zirk {

namespace {

constexpr int TITLE_FONT = 14;
constexpr int NAMES_FONT = 13;
constexpr int LINE_FONT = 12;

// "%s → %s: %d ₽"
QString transfer_line(const ArchivedTransfer& transfer) {
    return QStringLiteral("%1 → %2: %3 ₽")
        .arg(QString::fromStdString(name_in_line(shown_name(transfer.from))),
             QString::fromStdString(name_in_line(shown_name(transfer.to))),
             QString::number(transfer.amount));
}

// The height a label takes in a panel whose inner width is `inner_w`: the larger of its own
// minimum and what its text needs, at that width when it wraps (the kit panel's rule).
double label_slot_height(ui::KitLabel* label, double inner_w) {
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

}  // namespace

HistoryEntryTexts history_entry_texts(const ArchivedGame& game) {
    HistoryEntryTexts out;
    out.zirk = game.mode == GameMode::Zirk;
    const auto add = [&out](QString text, HistoryLineKind kind) {
        const bool wraps = ui::label_wraps(text);
        out.wraps = out.wraps || wraps;
        out.lines.push_back(HistoryLine{std::move(text), kind, wraps});
    };
    add((out.zirk ? QStringLiteral("ЗИРК") : QStringLiteral("КОЛХОЗ")) + QStringLiteral("  •  ") +
            QString::fromStdString(shown_text(game.ended_at)),
        HistoryLineKind::Title);

    // No game of the app has more than MAX_PLAYERS players: of a longer list in a damaged
    // file the line names the first ones and ends in "…", as a long text is cut.
    QStringList names;
    for (const PlayerResult& player : game.players) {
        if (static_cast<std::size_t>(names.size()) == MAX_PLAYERS) {
            names << QStringLiteral("…");
            break;
        }
        names << QString::fromStdString(name_in_line(shown_name(player.name)));
    }
    add(names.join(QStringLiteral(", ")), HistoryLineKind::Names);

    if (game.settlement_empty) {
        add(QStringLiteral("Никто никому не должен"), HistoryLineKind::Nobody);
    } else {
        // A settlement among MAX_PLAYERS players never needs more transfers than there are
        // ordered pairs of them; a damaged file's longer list is shown that far, then "…".
        constexpr std::size_t MOST_TRANSFERS = MAX_PLAYERS * (MAX_PLAYERS - 1);
        for (std::size_t i = 0; i < game.transfers.size(); ++i) {
            if (i == MOST_TRANSFERS) {
                add(QStringLiteral("…"), HistoryLineKind::Transfer);
                break;
            }
            add(transfer_line(game.transfers[i]), HistoryLineKind::Transfer);
        }
    }
    return out;
}

void HistoryEntries::add(HistoryEntryTexts entry) {
    // No panel has more lines than the title, the names and a cut-off list of transfers.
    const auto lines = static_cast<std::uint8_t>(std::min<std::size_t>(entry.lines.size(), LINES));
    shapes.push_back(static_cast<std::uint8_t>(lines | (entry.wraps ? WRAPS : 0)));
    texts.push_back(std::move(entry));
}

int HistoryMeasure::font_px(HistoryLineKind kind) {
    switch (kind) {
        case HistoryLineKind::Title: return TITLE_FONT;
        case HistoryLineKind::Names: return NAMES_FONT;
        default: return LINE_FONT;
    }
}

QColor HistoryMeasure::color(HistoryLineKind kind) {
    switch (kind) {
        case HistoryLineKind::Title: return ui::GOLD;
        case HistoryLineKind::Nobody: return ui::MUTED;
        default: return ui::TEXT;
    }
}

HistoryMeasure::HistoryMeasure(StageKit* kit) : kit_(kit) {
    // The insets and the gap of a kit panel, and the fonts of kit labels.
    {
        std::unique_ptr<ui::PanelVBox> panel(kit_->_panel(nullptr, ui::Accent::Green));
        params_ = panel->params();
    }
    for (HistoryLineKind kind :
         {HistoryLineKind::Title, HistoryLineKind::Names, HistoryLineKind::Transfer, HistoryLineKind::Nobody}) {
        std::unique_ptr<ui::KitLabel> probe(kit_->_label(nullptr, QString(), font_px(kind), color(kind)));
        fonts_[index_of(kind)] = probe->font();
        std::unique_ptr<ui::KitLabel> zero(kit_->_label(nullptr, QStringLiteral("0"), font_px(kind), color(kind)));
        const ui::KitLabel::InkRoom room = zero->ink_room();
        line_height_[index_of(kind)] = label_slot_height(zero.get(), 0.0) - room.above - room.below;
    }
}

// A line that does not wrap is as high as the fonts of its characters make it and as the
// marks of its characters reach: its height depends on which characters it holds, not on
// their order or count, and every digit comes from the same font.
HistoryLineMetrics HistoryMeasure::one_line(const QString& text, HistoryLineKind kind) const {
    const QFont& f = font(kind);
    HistoryLineMetrics m;
    if (!text.isEmpty() && ui::ink_by_character(text, f, m.ink_above, m.ink_below)) {
        // One font: the line box of that font and the marks of the characters.
        m.height = line_height_[index_of(kind)] + m.ink_above + m.ink_below;
        return m;
    }
    QString shape = text;
    for (QChar& ch : shape) {
        if (ch.isDigit()) ch = QLatin1Char('0');
    }
    std::sort(shape.begin(), shape.end());
    shape.erase(std::unique(shape.begin(), shape.end()), shape.end());
    std::pair<QString, QFont> key(std::move(shape), f);
    const auto found = one_line_known_.constFind(key);
    if (found != one_line_known_.constEnd()) return *found;
    std::unique_ptr<ui::KitLabel> label(kit_->_label(nullptr, text, font_px(kind), color(kind)));
    m.height = label_slot_height(label.get(), 0.0);
    const ui::KitLabel::InkRoom room = label->ink_room();
    m.ink_above = room.above;
    m.ink_below = room.below;
    one_line_known_.insert(std::move(key), m);
    return m;
}

HistoryLineMetrics HistoryMeasure::wrapped(const QString& text, HistoryLineKind kind, double inner_w) const {
    const QFont& f = font(kind);
    WrapKey key{text, f, inner_w};
    const auto found = wrapped_known_.constFind(key);
    if (found != wrapped_known_.constEnd()) return *found;
    HistoryLineMetrics m;
    // Lines far wider than any character of the font: broken as the label breaks them.
    if (inner_w >= 8.0 * font_px(kind) && ui::ink_by_character(text, f, m.ink_above, m.ink_below)) {
        m.height = ui::wrapped_text_height(text, f, static_cast<double>(std::lround(inner_w))) + m.ink_above + m.ink_below;
    } else {
        std::unique_ptr<ui::KitLabel> label(kit_->_label(nullptr, text, font_px(kind), color(kind)));
        m.height = label_slot_height(label.get(), inner_w);
        const ui::KitLabel::InkRoom room = label->ink_room();
        m.ink_above = room.above;
        m.ink_below = room.below;
    }
    wrapped_known_.insert(std::move(key), m);
    return m;
}

HistoryLineMetrics HistoryMeasure::line(const HistoryLine& line, double inner_w) const {
    return line.wraps ? wrapped(line.text, line.kind, inner_w) : one_line(line.text, line.kind);
}

double HistoryMeasure::inner_width(int width) const {
    return std::max(0.0, static_cast<double>(width) - params_.padding_left - params_.padding_right);
}

int HistoryMeasure::panel_height_of(double lines_height, std::size_t lines) const {
    const double sum = lines_height + params_.separation * static_cast<double>(lines - 1);
    return static_cast<int>(std::ceil(sum + params_.padding_top + params_.padding_bottom - 1e-9));
}

int HistoryMeasure::panel_height(HistoryEntryTexts& entry, int width) const {
    if (entry.fixed_height < 0.0) {
        double fixed = 0.0;
        for (const HistoryLine& l : entry.lines) {
            if (!l.wraps) fixed += one_line(l.text, l.kind).height;
        }
        entry.fixed_height = fixed;
    }
    double sum = entry.fixed_height;
    if (entry.wraps) {
        const double inner_w = inner_width(width);
        for (const HistoryLine& l : entry.lines) {
            if (l.wraps) sum += wrapped(l.text, l.kind, inner_w).height;
        }
    }
    return panel_height_of(sum, entry.lines.size());
}

int HistoryMeasure::estimated_height(std::size_t lines) const {
    if (lines == 0) return panel_height_of(0.0, 1);
    double sum = line_height_[index_of(HistoryLineKind::Title)];
    if (lines > 1) sum += line_height_[index_of(HistoryLineKind::Names)];
    if (lines > 2) sum += line_height_[index_of(HistoryLineKind::Transfer)] * static_cast<double>(lines - 2);
    return panel_height_of(sum, lines);
}

}  // namespace zirk
