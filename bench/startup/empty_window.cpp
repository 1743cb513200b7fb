// The floor of the start-up benchmark: the least a Qt Widgets program does to show a window
// of the app's size. One empty window, 412×915 or as large as --window-size WxH says, and the
// program ends right after its first frame. With --text the window also shows one line in the
// app's font, for scale: that is what starting the font system costs before any work of the
// app's own.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include "ui/first_frame.h"

int main(int argc, char** argv) {
    bool text = false;
    int width = 412, height = 915;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--text") == 0) {
            text = true;
        } else if (std::strcmp(argv[i], "--window-size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return 2;
        }
    }
    QApplication app(argc, argv);
    if (text) QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    QWidget window;
    if (text) {
        auto* line = new QLabel(QStringLiteral("ТЕКУЩИЙ ИГРОК"), &window);
        line->move(20, 20);
    }
    window.resize(width, height);
    zirk::ui::after_first_frame(&window, [] { QCoreApplication::quit(); });
    window.show();
    return app.exec();
}
