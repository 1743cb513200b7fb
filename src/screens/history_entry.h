#pragma once
// The panel of one archived game on the completed-games screen: its texts, made off the
// interface thread as the archive is read, and the measures of its lines, which make a
// panel exactly as high as a kit panel holding one kit label per line would be.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>

#include "storage/archive_games.h"
#include "ui/panel_vbox.h"

namespace zirk {

class StageKit;

// The kinds of line of a panel, each with its font and colour.
enum class HistoryLineKind {
    Title,
    Names,
    Transfer,
    Nobody
};

struct HistoryLine {
    QString text;
    HistoryLineKind kind = HistoryLineKind::Transfer;
    bool wraps = false;
};

// The texts of one archived game, read with their defaults.
struct HistoryEntryTexts {
    bool zirk = true;
    std::vector<HistoryLine> lines;  // title, names, then one per transfer or "Никто никому не должен"
    bool wraps = false;              // a line of it wraps, so that its height depends on the width
    double fixed_height = -1.0;      // of the lines that never wrap; below zero until measured
};

HistoryEntryTexts history_entry_texts(const ArchivedGame& game);

// The texts of the panels of an archive, in its order, and beside them what the list takes
// of every panel at once, packed close: how many lines it has and whether one of them wraps.
struct HistoryEntries {
    static constexpr std::uint8_t WRAPS = 0x80;
    static constexpr std::uint8_t LINES = 0x7f;
    std::vector<HistoryEntryTexts> texts;
    std::vector<std::uint8_t> shapes;  // lines | WRAPS

    void add(HistoryEntryTexts entry);
    std::size_t size() const { return texts.size(); }
    bool empty() const { return texts.empty(); }
    bool wraps(std::size_t i) const { return (shapes[i] & WRAPS) != 0; }
    std::size_t lines(std::size_t i) const { return shapes[i] & LINES; }
};

// How one line of a panel is drawn and how much room it takes.
struct HistoryLineMetrics {
    double height = 0.0;
    int ink_above = 0;  // see KitLabel::ink_room
    int ink_below = 0;
};

// The measures of the lines of panels, as the kit's labels take them, each kept once per
// text shape and font (the whole font) for the life of the list.
class HistoryMeasure {
public:
    explicit HistoryMeasure(StageKit* kit);

    const QFont& font(HistoryLineKind kind) const { return fonts_[index_of(kind)]; }
    static int font_px(HistoryLineKind kind);
    static QColor color(HistoryLineKind kind);
    const ui::PanelParams& params() const { return params_; }

    HistoryLineMetrics line(const HistoryLine& line, double inner_w) const;
    // The width the lines of a panel `width` wide have.
    double inner_width(int width) const;
    // The height of the panel of `entry` at `width` (its fixed height measured on the way).
    int panel_height(HistoryEntryTexts& entry, int width) const;
    // Near that height without measuring a text: every line one plain line of its font
    // (the title's, the names', then the transfers').
    int estimated_height(std::size_t lines) const;

private:
    static constexpr std::size_t KINDS = 4;
    static constexpr std::size_t index_of(HistoryLineKind kind) { return static_cast<std::size_t>(kind); }
    HistoryLineMetrics one_line(const QString& text, HistoryLineKind kind) const;
    HistoryLineMetrics wrapped(const QString& text, HistoryLineKind kind, double inner_w) const;
    int panel_height_of(double lines_height, std::size_t lines) const;

    StageKit* kit_;
    ui::PanelParams params_;
    std::array<QFont, KINDS> fonts_;
    std::array<double, KINDS> line_height_{};  // a one-line label of the font without marks beyond its line
    // A wrapped text at an inner width.
    struct WrapKey {
        QString text;
        QFont font;
        double width = 0.0;
        bool operator==(const WrapKey&) const = default;
    };
    friend std::size_t qHash(const WrapKey& k, std::size_t seed) { return qHashMulti(seed, k.text, k.font, k.width); }

    mutable QHash<std::pair<QString, QFont>, HistoryLineMetrics> one_line_known_;
    mutable QHash<WrapKey, HistoryLineMetrics> wrapped_known_;
};

}  // namespace zirk
