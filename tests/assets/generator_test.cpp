// The committed images and clips are exactly what the generator in tools/assetgen makes: nobody
// edited a file by hand, and a change to the drawing code was followed by `make assets`.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

// The generator's drawing code, built into this test so that it runs without the tool.
#include "../../tools/assetgen/assetgen.cpp"

namespace {

TEST(AssetGenerator, CommittedFilesMatchTheGenerator) {
    const QList<zirk::assetgen::Asset> assets = zirk::assetgen::generate_all();
    ASSERT_EQ(assets.size(), 30);
    const QDir root(QStringLiteral(ZIRK_SOURCE_DIR "/assets"));
    QSet<QString> made;
    for (const zirk::assetgen::Asset& a : assets) {
        SCOPED_TRACE(a.path.toStdString());
        made.insert(a.path);
        QFile f(root.filePath(a.path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing from assets/: run `make assets`";
        const QByteArray committed = f.readAll();
        if (committed == a.bytes) continue;
        // Say whether the picture itself differs or only its encoding.
        const QImage want = QImage::fromData(a.bytes), have = QImage::fromData(committed);
        const bool same_pixels = !want.isNull() && want == have;
        ADD_FAILURE() << "assets/" << a.path.toStdString() << " differs from the generator's output ("
                      << (same_pixels ? "same pixels, other encoding" : "different content")
                      << "): run `make assets` and commit the result";
    }
    // No stale file that the generator no longer makes.
    QDirIterator it(root.path(), {QStringLiteral("*.png"), QStringLiteral("*.wav")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = root.relativeFilePath(it.next());
        EXPECT_TRUE(made.contains(rel)) << "assets/" << rel.toStdString() << " is not made by the generator";
    }
}

TEST(AssetGenerator, SameSourceSameBytes) {
    // Two renders of the same pieces in one run: no time stamps, no unseeded randomness.
    const QColor red(QStringLiteral("#d64c45"));
    EXPECT_EQ(zirk::assetgen::png_bytes(zirk::assetgen::ball(red)), zirk::assetgen::png_bytes(zirk::assetgen::ball(red)));
    EXPECT_EQ(zirk::assetgen::png_bytes(zirk::assetgen::logo()), zirk::assetgen::png_bytes(zirk::assetgen::logo()));
    EXPECT_EQ(zirk::assetgen::png_bytes(zirk::assetgen::icon(QStringLiteral("reverse"))),
              zirk::assetgen::png_bytes(zirk::assetgen::icon(QStringLiteral("reverse"))));
}

}  // namespace
