#pragma once
// The size classes and the kit builders as the shell and every screen use them: each asks
// about the window now (`_vp`) and returns a fresh widget sized for it. A kit button that
// plays the interface click does so through `_play_ui_click`, before the caller's action.
#include <QColor>
#include <QSizeF>
#include <QString>

#include "core/record.h"
#include "screens/stage_widgets.h"
#include "ui/size_classes.h"
#include "ui/widgets.h"

class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace zirk {

class StageKit {
public:
    virtual ~StageKit() = default;

    // The window's size, the widget that every connection of a view is made on (the stage),
    // and the interface click.
    virtual ui::Viewport _vp() const = 0;
    virtual QWidget* stage() const = 0;
    virtual void _play_ui_click() = 0;
    // The folder the pictures keep their decoded copies in (ui/picture_cache.h); empty: none.
    virtual QString _picture_cache_folder() const = 0;

    // ---- Size classes ----
    QSizeF _viewport_size() const;
    bool _compact_phone() const;
    bool _phone_layout() const;
    bool _device_is_tablet() const;
    bool _tablet_portrait() const;
    bool _short_layout() const;
    bool _is_landscape() const;
    double _landscape_aspect() const;
    bool _landscape_compact() const;
    bool _landscape_tablet() const;
    int _rh(int v) const;
    int _rf(int v) const;
    int _rg(int v) const;
    int _game_action_h(int d) const;
    int _game_secondary_h(int d) const;

    // ---- Kit builders ----
    // Each takes the widget that owns what it makes first, as the kit's builders do.
    ui::KitLabel* _label(QWidget* parent, const QString& text, int font_size = 18, const QColor& color = ui::TEXT,
                         bool center = false);
    ui::KitButton* _button(QWidget* parent, const QString& text, ui::ButtonKind kind = ui::ButtonKind::Primary,
                           int height = 58, bool play_click = true);
    ui::Card* _premium_card(QWidget* parent, ui::Accent accent = ui::Accent::Gold, int min_h = 0, bool dense = false);
    ui::PanelVBox* _panel(QWidget* parent, ui::Accent accent = ui::Accent::Green, bool dense = false);
    ui::Divider* _premium_divider(QWidget* parent);
    // A picture that keeps its copy, decoded at the size it is drawn at, in the cache folder,
    // so that later starts read it back instead of decoding the picture.
    ImageBox* _picture(QWidget* parent, const QString& path, ImageBox::Fit fit = ImageBox::Fit::KeepAspectCentered);
    ui::KitLabel* _number_badge(QWidget* parent, int index, bool active = false);
    void _style_input(QLineEdit* edit);
    void _set_btn_icon(QPushButton* button, const QString& path);
    void _style_scrollbar(QScrollArea* scroll);
    // Detaches every widget and item of a container (a widget with a layout, or a panel
    // box): each leaves it now and is destroyed once the event being handled has finished.
    // For views that rebuild a part of themselves from a press in it.
    static void _clear_box(QWidget* box);
    // "+150 ₽", "0 ₽", "-50 ₽".
    static QString _money(Money amount);
};

// Hands the widget over for destruction at the end of the frame: it leaves its parent now
// (so it is no longer part of the view), but lives on until the event being handled is over.
void detach_for_deletion(QWidget* w);

}  // namespace zirk
