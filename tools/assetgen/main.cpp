// zirk-assetgen <assets-dir> <preview-png>: regenerates every image and clip under the assets
// folder and writes a contact sheet of the images.
#include "assetgen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

// Makes all the assets in memory, then compares each with the file already at its path and writes
// it only when the bytes differ. The contact sheet comes last and is rewritten on each run that
// reaches it. The run stops with status 1 at the first failure it detects, leaving files already
// written in place; a wrong argument count gives 2.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zirk-assetgen <assets-dir> <preview-png>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QList<zirk::assetgen::Asset> assets = zirk::assetgen::generate_all();
    int written = 0, unchanged = 0;
    for (const zirk::assetgen::Asset& a : assets) {
        const QString path = root.filePath(a.path);
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            std::fprintf(stderr, "zirk-assetgen: cannot create the folder for %s\n", qPrintable(path));
            return 1;
        }
        QFile existing(path);
        // A missing file fails to open and so goes on to be written. Equal bytes leave the file
        // untouched, its modification time included.
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == a.bytes) {
            ++unchanged;
            continue;
        }
        // Releases the reading handle before the same path is opened for writing; closing a file
        // that never opened does nothing.
        existing.close();
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(a.bytes) != a.bytes.size()) {
            std::fprintf(stderr, "zirk-assetgen: cannot write %s\n", qPrintable(path));
            return 1;
        }
        ++written;
        std::printf("wrote %s (%lld bytes)\n", qPrintable(a.path), static_cast<long long>(a.bytes.size()));
    }
    const QString preview = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(QFileInfo(preview).absolutePath());
    QFile sheet(preview);
    // Drawn from the generated list, so unchanged assets appear on it too.
    const QByteArray sheet_bytes = zirk::assetgen::png_bytes(zirk::assetgen::contact_sheet(assets));
    if (!sheet.open(QIODevice::WriteOnly | QIODevice::Truncate) || sheet.write(sheet_bytes) != sheet_bytes.size()) {
        std::fprintf(stderr, "zirk-assetgen: cannot write %s\n", qPrintable(preview));
        return 1;
    }
    std::printf("%d assets written, %d unchanged; contact sheet %s\n", written, unchanged, qPrintable(preview));
    return 0;
}
