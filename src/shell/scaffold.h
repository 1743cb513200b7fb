#pragma once
// The scaffold of a view on the stage: full-stage layers (backdrop, shade, the margins with
// the scroll area or the column), the header bar and the game watermark. It keeps the
// content column and the scroll area of the view it built last.
#include <functional>
#include <memory>

#include <QList>
#include <QPointer>
#include <QString>

#include "core/game.h"
#include "ui/text_warmup.h"

class QObject;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace zirk {

class Shell;

// The widest a view outside a game lays its content out: in a wider window, a centred column.
inline constexpr int VIEW_COLUMN_WIDTH = 600;

// The width of the view's column with its side margins, and of the room of the dialogs over
// it: the stage's, or VIEW_COLUMN_WIDTH for a view outside a game on a wider stage.
int view_column_width(const Shell& shell);

class Scaffold {
public:
    explicit Scaffold(Shell& shell) : shell_(shell) {}
    Scaffold(const Scaffold&) = delete;
    Scaffold& operator=(const Scaffold&) = delete;

    // Empties the stage but for `keep`.
    void clear(const QList<const QObject*>& keep);
    // Puts `layer` on the stage above everything there, over the whole stage, and keeps it
    // over the whole stage through later size changes (see fit_layers).
    void add_layer(QWidget* layer);
    // Lays every full-stage layer over the stage's present area.
    void fit_layers();
    QVBoxLayout* root(bool scrollable);
    // Appends the header bar to the content column and returns it.
    QWidget* header(const QString& title, std::function<void()> back_cb);
    // Lays the faint logo behind `host` (into host's parent); null when host has no parent.
    QWidget* add_game_watermark(QWidget* host, GameMode mode);

    // Seconds between two slices of the texts' warm-up, and before the shadows are made.
    static constexpr double TEXT_SLICE_SECONDS = 0.01;

    // Starts making, off the interface thread, the pictures the views draw at the stage's
    // present size (the backdrop, the logo of the headers, dialogs and cards), so that the
    // first opening of a view finds them made, and a moment later the shadows of the kit's
    // boxes (ui::prepare_box_shadows); the first time, also the texts' warm-up
    // (ui::TextWarmup), so that the first view with text finds the fonts loaded.
    void prepare_pictures();

    QPointer<QVBoxLayout> screen() const { return screen_; }  // the content column
    QPointer<QScrollArea> scroll() const { return scroll_; }

private:
    Shell& shell_;
    QPointer<QVBoxLayout> screen_;
    QPointer<QScrollArea> scroll_;
    std::unique_ptr<ui::TextWarmup> text_;
};

}  // namespace zirk
