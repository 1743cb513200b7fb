// The floor of the start-up benchmark: the least a Qt Widgets program does to show a window
// of the app's size. One empty 412×915 window, and the program ends right after its first
// frame. With --text the window also shows one line in the app's font, for scale: that is
// what starting the font system costs before any work of the app's own.
#include <cstring>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include "ui/first_frame.h"

int main(int argc, char** argv) {
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication app(argc, argv);
    if (text) QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    QWidget window;
    if (text) {
        auto* line = new QLabel(QStringLiteral("ТЕКУЩИЙ ИГРОК"), &window);
        line->move(20, 20);
    }
    window.resize(412, 915);
    zirk::ui::after_first_frame(&window, [] { QCoreApplication::quit(); });
    window.show();
    return app.exec();
}
