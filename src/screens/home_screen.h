#pragma once
// The home screen: one picture with six invisible touch areas over it (the two games, the
// makers' website, the donation page, the completed games and the settings), filling the
// window or, in a window of another shape, fitted whole into it.
#include <functional>

#include "screens/screen.h"

class QPushButton;

namespace zirk {

// The two web links of the home screen (values fixed when the app is built).
extern const char* const WEBSITE_URL;
extern const char* const DONATE_URL;

class HomeScreen : public Screen {
public:
    using Screen::Screen;
    // Empties the game on show, clears the stage and builds the phone or the tablet picture.
    void show();

private:
    void _show_home_tablet_portrait();
    // An invisible touch area over the fractions of the window; pressing it plays the
    // click, then runs the action (if any).
    QPushButton* _home_hotspot(double left, double top, double right, double bottom, std::function<void()> action);
    // The dark band (with its thin gold line) of the phone picture; takes no touches.
    QWidget* _home_section_overlay();
    // The full-window layer holding the six touch areas of the phone or tablet picture.
    QWidget* _home_hotspot_layer(bool tablet);
    // Puts the picture's layer on the stage: over the whole window when the window's shape is
    // within 5 % of the picture's, else fitted whole and centred over the backdrop.
    void _add_home_layer(QWidget* layer, const QString& picture_path);
};

}  // namespace zirk
