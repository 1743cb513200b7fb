// The decoded copies of big pictures kept in the cache folder: a copy gives exactly the
// pixels that decoding gives, and only for the size, pixel ratio and picture it was made
// for; a damaged or foreign file is never shown and never breaks anything, it is replaced.
#include <functional>
#include <random>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "ui/picture_cache.h"

namespace zirk::ui {
namespace {

const QString PHONE = QStringLiteral("assets/ui/home_reference.png");
const QString TABLET = QStringLiteral("assets/ui/home_tablet_portrait.png");
// Small enough to decode hundreds of times.
const QString LOGO = QStringLiteral("assets/zirk_logo.png");

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// What the home screen showed before there was any cache: the picture decoded to the size
// by a reader that finds the format by itself.
QImage decoded_as_ever(const QString& asset, QSize size) {
    QImageReader reader(QStringLiteral(":/") + asset);
    reader.setScaledSize(size);
    return reader.read();
}

TEST(ReadPicture, NamingTheFormatGivesThePixelsOfARecognisingReader) {
    for (const QString& asset : {PHONE, TABLET, LOGO, QStringLiteral("assets/ui/ui_bg.png")}) {
        SCOPED_TRACE(asset.toStdString());
        for (const QSize size : {QSize(), QSize(412, 915), QSize(61, 47)}) {
            const QImage expected = decoded_as_ever(asset, size);
            ASSERT_FALSE(expected.isNull());
            EXPECT_EQ(read_picture(asset, size), expected) << size.width() << "x" << size.height();
        }
        const QSize stated = QImageReader(QStringLiteral(":/") + asset).size();
        ASSERT_TRUE(stated.isValid());
        EXPECT_EQ(picture_size(asset), stated);
        EXPECT_EQ(picture_size(QStringLiteral(":/") + asset), stated);
    }
    EXPECT_FALSE(picture_size(QStringLiteral("assets/ui/no_such.png")).isValid());
}

TEST(PictureCache, FirstUseStoresACopyThatLaterUsesTakeWithTheSamePixels) {
    QTemporaryDir cache;
    struct Case {
        QString asset;
        QSize size;
        qreal dpr;
    } cases[] = {{PHONE, {412, 915}, 1.0}, {TABLET, {800, 1280}, 1.0}, {PHONE, {1080, 2400}, 2.625}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset.toStdString() + " " + std::to_string(c.size.width()));
        const QImage expected = decoded_as_ever(c.asset, c.size);
        EXPECT_TRUE(kept_picture(cache.path(), c.asset, c.size, c.dpr).isNull()) << "a copy before any was made";
        const CachedPicture first = load_scaled_picture(cache.path(), c.asset, c.size, c.dpr);
        EXPECT_FALSE(first.from_cache);
        EXPECT_TRUE(first.stored);
        EXPECT_EQ(first.image, expected);
        const CachedPicture again = load_scaled_picture(cache.path(), c.asset, c.size, c.dpr);
        EXPECT_TRUE(again.from_cache) << "the copy made at the first use was not taken";
        EXPECT_FALSE(again.stored);
        EXPECT_EQ(again.image, expected) << "the copy does not give the decoded pixels";
        EXPECT_EQ(again.image.format(), expected.format());
        EXPECT_EQ(kept_picture(cache.path(), c.asset, c.size, c.dpr), expected) << "the copy alone is not the picture";
    }
}

TEST(PictureCache, AnotherSizeRatioOrPictureIsDecodedAnewAndReplacesTheCopy) {
    QTemporaryDir cache;
    ASSERT_TRUE(load_scaled_picture(cache.path(), LOGO, {120, 90}, 1.0).stored);
    struct Case {
        const char* what;
        QSize size;
        qreal dpr;
    } cases[] = {{"another width", {121, 90}, 1.0},
                 {"another height", {121, 91}, 1.0},
                 {"another pixel ratio", {121, 91}, 2.0},
                 {"back to the first", {120, 90}, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CachedPicture got = load_scaled_picture(cache.path(), LOGO, c.size, c.dpr);
        EXPECT_FALSE(got.from_cache);
        EXPECT_TRUE(got.stored);
        EXPECT_EQ(got.image, decoded_as_ever(LOGO, c.size));
        EXPECT_TRUE(load_scaled_picture(cache.path(), LOGO, c.size, c.dpr).from_cache);
    }
    // One copy per picture, however many sizes it was wanted at.
    EXPECT_EQ(QDir(cache.filePath(QStringLiteral("pictures"))).entryList(QDir::Files).size(), 1);
}

TEST(PictureCache, ACopyMadeFromAnotherPictureIsNotTaken) {
    // As after an update that changed the picture: a copy of the right size made from other
    // pixels lies where the copy of this picture belongs.
    QTemporaryDir cache;
    const QSize size(412, 915);
    ASSERT_TRUE(load_scaled_picture(cache.path(), PHONE, size, 1.0).stored);
    const QString tablet_copy = picture_cache_file(cache.path(), TABLET);
    QFile::remove(tablet_copy);
    ASSERT_TRUE(QFile::copy(picture_cache_file(cache.path(), PHONE), tablet_copy));
    const CachedPicture got = load_scaled_picture(cache.path(), TABLET, size, 1.0);
    EXPECT_FALSE(got.from_cache) << "a copy of the phone picture was shown for the tablet picture";
    EXPECT_EQ(got.image, decoded_as_ever(TABLET, size));
    EXPECT_TRUE(load_scaled_picture(cache.path(), TABLET, size, 1.0).from_cache);
}

// Every kind of damage to the file: the picture shown is always the decoded one, nothing
// breaks, and a good copy is in place afterwards.
TEST(PictureCache, ADamagedCopyIsNeverShownAndIsReplaced) {
    QTemporaryDir cache;
    const QSize size(97, 73);
    const QImage expected = decoded_as_ever(LOGO, size);
    ASSERT_TRUE(load_scaled_picture(cache.path(), LOGO, size, 1.0).stored);
    const QString file = picture_cache_file(cache.path(), LOGO);
    const QByteArray good = file_bytes(file);
    ASSERT_GT(good.size(), 97 * 73 * 4);

    struct Damage {
        std::string what;
        std::function<void()> apply;
    };
    std::vector<Damage> damages = {
        {"empty file", [&] { put_bytes(file, {}); }},
        {"only half the header", [&] { put_bytes(file, good.left(60)); }},
        {"the header alone", [&] { put_bytes(file, good.left(good.size() - 97 * 73 * 4)); }},
        {"the last byte missing", [&] { put_bytes(file, good.left(good.size() - 1)); }},
        {"one byte too many", [&] { put_bytes(file, good + 'x'); }},
        {"a folder in its place",
         [&] {
             QFile::remove(file);
             QDir().mkpath(file);
         }},
        {"random bytes of the same length",
         [&] {
             std::mt19937 random(7);
             QByteArray noise(good.size(), '\0');
             for (char& ch : noise) ch = static_cast<char>(random());
             put_bytes(file, noise);
         }},
        {"zeroed pixels",
         [&] {
             QByteArray zeroed = good;
             std::fill(zeroed.end() - 97 * 73 * 4, zeroed.end(), '\0');
             put_bytes(file, zeroed);
         }},
    };
    // One flipped bit at every byte of the header and at a spread of pixel bytes.
    for (int at = 0; at < good.size(); at += (at < 200 ? 1 : 997)) {
        damages.push_back({"a bit flipped at byte " + std::to_string(at), [&, at] {
                               QByteArray flipped = good;
                               flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
                               put_bytes(file, flipped);
                           }});
    }
    damages.push_back({"a bit flipped in the very last byte", [&] {
                           QByteArray flipped = good;
                           flipped[flipped.size() - 1] = static_cast<char>(flipped[flipped.size() - 1] ^ 1);
                           put_bytes(file, flipped);
                       }});

    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        d.apply();
        // Opened to be drawn from its file, it is refused or gives the good pixels.
        if (const auto opened = open_kept_picture(cache.path(), LOGO, size, 1.0)) {
            EXPECT_EQ(opened->read_whole(), expected) << "a damaged copy was opened to be drawn from";
        }
        const CachedPicture got = load_scaled_picture(cache.path(), LOGO, size, 1.0);
        ASSERT_EQ(got.image, expected) << "the damaged copy was shown";
        if (got.from_cache) {
            // Only bytes that carry nothing may change without the copy being refused.
            EXPECT_EQ(file_bytes(file).size(), good.size());
        }
        if (d.what == "a folder in its place") {
            EXPECT_FALSE(got.stored);
            QDir(file).removeRecursively();
            continue;
        }
        EXPECT_TRUE(load_scaled_picture(cache.path(), LOGO, size, 1.0).from_cache) << "no good copy afterwards";
        put_bytes(file, good);
    }
}

// A copy opened to be drawn from its file: only for its size, ratio and picture; its rows
// read in pieces are the picture; a row outside it is refused; and a new copy renamed into
// its place later does not change what the open one gives.
TEST(KeptPictureFile, GivesTheCheckedPixelsRowByRowEvenAfterANewCopyReplacesIt) {
    QTemporaryDir cache;
    const QSize size(97, 73);
    const QImage expected = load_scaled_picture(cache.path(), LOGO, size, 1.0).image;
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(open_kept_picture(cache.path(), LOGO, size, 2.0), nullptr) << "taken for another pixel ratio";
    EXPECT_EQ(open_kept_picture(cache.path(), LOGO, QSize(98, 73), 1.0), nullptr) << "taken for another size";
    EXPECT_EQ(open_kept_picture(cache.path(), PHONE, size, 1.0), nullptr) << "taken for another picture";

    const auto file = open_kept_picture(cache.path(), LOGO, size, 1.0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size(), size);
    EXPECT_EQ(file->format(), expected.format());
    QImage pieced(size, file->format());
    for (int row = 0; row < size.height(); row += 10) {
        const int rows = std::min(10, size.height() - row);
        ASSERT_TRUE(file->read_rows(row, rows, pieced.scanLine(row))) << "rows from " << row;
    }
    EXPECT_EQ(pieced, expected);
    std::vector<uchar> rows(static_cast<std::size_t>(file->bytes_per_line()) * 4);
    EXPECT_FALSE(file->read_rows(70, 4, rows.data())) << "rows past the last one";
    EXPECT_FALSE(file->read_rows(-1, 1, rows.data())) << "a row before the first one";

    ASSERT_TRUE(load_scaled_picture(cache.path(), LOGO, QSize(50, 40), 1.0).stored);
    EXPECT_EQ(file->read_whole(), expected) << "the open copy changed when a new one took its place";
    EXPECT_EQ(open_kept_picture(cache.path(), LOGO, size, 1.0), nullptr) << "the replaced copy is still taken";
}

TEST(PictureCache, WorksWithoutAUsableFolder) {
    QTemporaryDir dir;
    const QString not_a_folder = dir.filePath(QStringLiteral("a file"));
    put_bytes(not_a_folder, "x");
    const QSize size(64, 48);
    for (const QString& folder : {not_a_folder, QString()}) {
        const CachedPicture got = load_scaled_picture(folder, LOGO, size, 1.0);
        EXPECT_EQ(got.image, decoded_as_ever(LOGO, size));
        EXPECT_FALSE(got.stored);
        EXPECT_FALSE(got.from_cache);
    }
}

TEST(PictureCache, APictureThatIsNotThereGivesNothingAndKeepsNothing) {
    QTemporaryDir cache;
    const CachedPicture missing = load_scaled_picture(cache.path(), QStringLiteral("assets/ui/no_such.png"), {32, 32}, 1.0);
    EXPECT_TRUE(missing.image.isNull());
    EXPECT_FALSE(missing.stored);
    EXPECT_FALSE(QDir(cache.filePath(QStringLiteral("pictures"))).exists());
}

}  // namespace
}  // namespace zirk::ui
