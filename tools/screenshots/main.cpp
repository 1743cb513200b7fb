// zirk-screenshots <out-dir> [scene...]: renders every scene (or the named ones) at the seven
// reference window sizes to <out-dir>/<scene>-<W>x<H>.png, offscreen, and puts the seven side
// by side at half size in <out-dir>/sheets/<scene>.png for a quick look.
#include <algorithm>
#include <cstdio>
#include <vector>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "tools/screenshots/scenes.h"
#include "ui/tooltip.h"

namespace {

// Pictures each chosen scene at each window size in turn: a context is prepared, started at that
// size, driven and grabbed, and the image is saved at once and kept in memory for the sheet. Once
// a scene has all its sizes, the kept images are scaled down into one row. A picture that cannot
// be saved ends the run with status 1, before that scene's sheet is made.
struct WindowSize {
    int w, h;
};

// Phone, small phone, tablet upright, phone sideways, wide sideways, tablet sideways, desktop.
constexpr WindowSize SIZES[] = {{412, 915}, {360, 780}, {600, 960}, {915, 412}, {800, 450}, {960, 600}, {1280, 800}};

}  // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen while QApplication is constructed, so this has to come first.
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setApplicationName(QStringLiteral("zirk-screenshots"));
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    zirk::ui::install_kit_tooltips();

    const QStringList args = QApplication::arguments();
    if (args.size() < 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        // "--help" and the like are asked for, never taken as the folder to write into.
        const bool asked = args.size() >= 2 && (args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h"));
        std::fputs("usage: zirk-screenshots <out-dir> [scene...]\n", asked ? stdout : stderr);
        return asked ? 0 : 2;
    }
    const QString out = args.at(1);
    const QStringList wanted = args.mid(2);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "zirk-screenshots: cannot create %s\n", qPrintable(out));
        return 1;
    }

    int written = 0;
    for (const zirk::shots::Scene& scene : zirk::shots::all_scenes()) {
        const QString name = QString::fromStdString(scene.name);
        if (!wanted.isEmpty() && !wanted.contains(name)) continue;
        std::vector<QImage> shots;
        for (const WindowSize& size : SIZES) {
            // A new context for each size, so dialogs opened or text typed at one size do not
            // carry over to the next.
            zirk::shots::SceneContext context;
            // Runs before start, which reads the notice text set here and opens on the data files
            // written here. The drive step has to wait until after it, since start creates the
            // controller that presses act on. Either step may be empty.
            if (scene.prepare) scene.prepare(context);
            context.start(size.w, size.h);
            if (scene.drive) scene.drive(context);
            const QImage image = context.grab();
            const QString path = QDir(out).filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(size.w).arg(size.h));
            if (!image.save(path, "PNG")) {
                std::fprintf(stderr, "zirk-screenshots: cannot write %s\n", qPrintable(path));
                return 1;
            }
            shots.push_back(image);
            ++written;
        }
        int sheet_w = 0, sheet_h = 0;
        for (const QImage& shot : shots) {
            // Each picture takes half its width plus a gap of 8, the last one included. With
            // pictures of exactly the window sizes the halves add up to 2663 and the gaps to 56,
            // so the sheet is 2719 wide and 480 high, the height coming from the 600x960 window.
            sheet_w += shot.width() / 2 + 8;
            sheet_h = std::max(sheet_h, shot.height() / 2);
        }
        QImage sheet(std::max(1, sheet_w), std::max(1, sheet_h), QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels; the grey stays visible in the gaps and below
        // the shorter pictures.
        sheet.fill(QColor(0x40, 0x40, 0x40));
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        int x = 0;
        for (const QImage& shot : shots) {
            // Uses the same rounded-down halves as the measuring loop, so the row fits the sheet
            // exactly.
            painter.drawImage(QRect(x, 0, shot.width() / 2, shot.height() / 2), shot);
            x += shot.width() / 2 + 8;
        }
        painter.end();
        QDir().mkpath(QDir(out).filePath(QStringLiteral("sheets")));
        sheet.save(QDir(out).filePath(QStringLiteral("sheets/%1.png").arg(name)), "PNG");
    }
    std::printf("zirk-screenshots: %d pictures in %s\n", written, qPrintable(out));
    return 0;
}
