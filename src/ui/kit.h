#pragma once
// What every family of the kit shares: font sizes in logical pixels, asset paths, and the
// looks a button and a card or panel come in (their colours are tables in buttons.cpp and
// cards.cpp).
#include <QString>

class QWidget;

namespace zirk::ui {

// Sets the widget's font size in logical pixels (keeps the rest of its font).
void set_font_px(QWidget* w, int px);
// ":/assets/..." for an asset path such as "assets/ui/icon_plus.png" (":/..." paths kept).
QString asset_resource(const QString& path);

// The looks of a kit button, and the accents of cards and panels.
enum class ButtonKind {
    Primary,
    Secondary,
    Danger,
    Gold,
    Zirk,
    Next,
    Kolhoz
};
enum class Accent {
    Gold,
    Green,
    Muted,
    Red
};

}  // namespace zirk::ui
