// The pictures' decoded copies in the cache folder, as the views use them (the home picture
// foremost): the first start decodes a picture and keeps the copy, later starts draw the
// copy, the frame is the same pixel for pixel either way, a spoilt copy is never drawn and
// is made again, and a cache folder that cannot be written only makes the start slower.
#include <functional>
#include <string>

#include <sys/stat.h>

#include <QDir>
#include <QSize>
#include <QFile>
#include <QTemporaryDir>

#include "core/settlement.h"
#include "screens/game_test_support.h"
#include "screens/stage_pictures.h"
#include "screens/support/controller_fixture.h"
#include "ui/picture_cache.h"

namespace zirk::testing {
namespace {

const QString PHONE = QStringLiteral("assets/ui/home_reference.png");
const QString TABLET = QStringLiteral("assets/ui/home_tablet_portrait.png");

struct Window {
    int w, h;
    const QString& picture;  // the home picture of that window
};

const Window WINDOWS[] = {{412, 915, PHONE}, {360, 780, PHONE}, {960, 600, PHONE}, {600, 960, TABLET}};

// The file's identity: a copy that is made again is a new file renamed into place.
ino_t inode_of(const QString& file) {
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray bytes_of(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put_bytes(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    f.write(bytes);
}

// Frames compared pixel for pixel; a failure says how many pixels differ.
::testing::AssertionResult same_frame(const QImage& got, const QImage& expected) {
    if (got == expected) return ::testing::AssertionSuccess();
    if (got.size() != expected.size()) {
        return ::testing::AssertionFailure() << "a frame of " << got.width() << "x" << got.height() << " instead of "
                                             << expected.width() << "x" << expected.height();
    }
    const QImage a = got.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return ::testing::AssertionFailure() << differ << " pixels differ";
}

// File contents compared without printing them.
::testing::AssertionResult same_bytes(const QByteArray& got, const QByteArray& expected) {
    if (got == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.size() << " bytes unlike the expected " << expected.size();
}

class HomePictureCopy : public ControllerTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(cache.isValid());
        cache_dir = cache.path();
    }

    // A start as of a process just begun: no picture decoded in memory yet. The frame once
    // every picture is there (a picture without its copy is made off the interface thread).
    QImage start_afresh(const Window& window) {
        destroy();
        forget_decoded_pictures();
        start(window.w, window.h);
        EXPECT_EQ(c().current_view(), "home");
        finish_stage_pictures();
        return grab();
    }

    // The home view as drawn with no cache folder at all.
    QImage without_cache(const Window& window) {
        const QString kept = cache_dir;
        cache_dir.clear();
        const QImage frame = start_afresh(window);
        cache_dir = kept;
        EXPECT_FALSE(frame.isNull());
        return frame;
    }

    ImageBox* picture() { return by_name<ImageBox>(QStringLiteral("HomePicture")); }
    bool drawn_from_copy() {
        ImageBox* box = picture();
        return box != nullptr && !box->pixmap().isNull() && box->drawn_from_copy();
    }
    QString copy_of(const QString& asset) const { return ui::picture_cache_file(cache.path(), asset); }
    QStringList kept_copies() const {
        return QDir(cache.filePath(QStringLiteral("pictures"))).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir cache;
};

TEST_F(HomePictureCopy, TheFirstStartKeepsTheCopyAndLaterStartsDrawItWithTheSamePixels) {
    for (const Window& window : WINDOWS) {
        SCOPED_TRACE(std::to_string(window.w) + "x" + std::to_string(window.h));
        const QImage expected = without_cache(window);
        QFile::remove(copy_of(window.picture));

        EXPECT_TRUE(same_frame(start_afresh(window), expected))
            << "the first start, decoding the picture, drew another frame";
        EXPECT_FALSE(drawn_from_copy());
        EXPECT_EQ(picture()->cache_folder(), cache.path());
        const QString copy = copy_of(window.picture);
        ASSERT_TRUE(QFile::exists(copy)) << "the first start kept no copy of the picture";
        const ino_t made = inode_of(copy);
        const QByteArray made_bytes = bytes_of(copy);

        for (int later = 0; later < 2; ++later) {
            EXPECT_TRUE(same_frame(start_afresh(window), expected)) << "a start from the copy drew another frame";
            EXPECT_TRUE(drawn_from_copy()) << "a later start decoded the picture again instead of taking its copy";
            EXPECT_TRUE(picture()->drawn_from_file()) << "a later start holds the whole picture in memory";
            EXPECT_EQ(inode_of(copy), made) << "a good copy was made again";
            EXPECT_TRUE(same_bytes(bytes_of(copy), made_bytes));
        }
    }
    // One copy per picture, whatever window sizes the pictures were wanted at: the two home
    // pictures, and the backdrop that a window of another shape shows around the picture.
    QStringList expected;
    for (const QString& asset : {PHONE, TABLET, QStringLiteral("assets/ui/ui_bg.png")})
        expected << QFileInfo(copy_of(asset)).fileName();
    expected.sort();
    EXPECT_EQ(kept_copies(), expected) << kept_copies().join(QStringLiteral(", ")).toStdString();
}

TEST_F(HomePictureCopy, ASpoiltCopyIsNeverDrawnAndIsMadeAgain) {
    const Window window = WINDOWS[0];
    const QSize size(window.w, window.h);
    const QString copy = copy_of(PHONE);
    const QImage expected = without_cache(window);
    ASSERT_TRUE(ui::load_scaled_picture(cache.path(), PHONE, size, 1.0).stored);
    const QByteArray good = bytes_of(copy);
    ASSERT_GT(good.size(), window.w * window.h * 4);

    struct Spoil {
        const char* what;
        std::function<void()> apply;
    };
    const Spoil spoils[] = {
        {"an empty file", [&] { put_bytes(copy, {}); }},
        {"cut short", [&] { put_bytes(copy, good.left(good.size() / 2)); }},
        {"one byte short", [&] { put_bytes(copy, good.left(good.size() - 1)); }},
        {"a byte too many", [&] { put_bytes(copy, good + 'x'); }},
        {"a pixel changed",
         [&] {
             QByteArray changed = good;
             changed[changed.size() - 4 * 200] = static_cast<char>(changed[changed.size() - 4 * 200] ^ 0x01);
             put_bytes(copy, changed);
         }},
        {"made for another window size",
         [&] { ASSERT_TRUE(ui::load_scaled_picture(cache.path(), PHONE, QSize(360, 780), 1.0).stored); }},
        {"made for another pixel ratio",
         [&] { ASSERT_TRUE(ui::load_scaled_picture(cache.path(), PHONE, size, 2.0).stored); }},
        {"made from another picture (another hash) at this size",
         [&] {
             ASSERT_TRUE(ui::load_scaled_picture(cache.path(), TABLET, size, 1.0).stored);
             QFile::remove(copy);
             ASSERT_TRUE(QFile::copy(copy_of(TABLET), copy));
             QFile::remove(copy_of(TABLET));
         }},
    };
    for (const Spoil& spoil : spoils) {
        SCOPED_TRACE(spoil.what);
        put_bytes(copy, good);
        spoil.apply();
        const ino_t spoilt = inode_of(copy);
        ASSERT_NE(spoilt, 0u);

        EXPECT_TRUE(same_frame(start_afresh(window), expected)) << "the spoilt copy was drawn";
        EXPECT_FALSE(drawn_from_copy());
        EXPECT_NE(inode_of(copy), spoilt) << "the spoilt copy was left in place";
        EXPECT_TRUE(same_bytes(bytes_of(copy), good)) << "the copy made again is not the good one";

        EXPECT_TRUE(same_frame(start_afresh(window), expected));
        EXPECT_TRUE(drawn_from_copy()) << "the copy made again was not taken by the next start";
    }
    EXPECT_EQ(kept_copies(), QStringList{QFileInfo(copy).fileName()});
}

TEST_F(HomePictureCopy, ACacheFolderThatCannotBeWrittenStillShowsThePicture) {
    // Made so that no one, not even the superuser, can write there: a file stands where a
    // folder must be made.
    const Window window = WINDOWS[0];
    const QImage expected = without_cache(window);
    const QString blocker = cache.filePath(QStringLiteral("a file"));
    put_bytes(blocker, "x");
    const struct Case {
        const char* what;
        QString folder;
    } cases[] = {
        {"the cache folder is a file", blocker},
        {"the cache folder lies below a file", blocker + QStringLiteral("/cache")},
        {"its pictures folder is a file", cache.filePath(QStringLiteral("pictures-blocked"))},
    };
    QDir().mkpath(cases[2].folder);
    put_bytes(QDir(cases[2].folder).filePath(QStringLiteral("pictures")), "x");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        cache_dir = k.folder;
        for (int run = 0; run < 2; ++run) {
            EXPECT_TRUE(same_frame(start_afresh(window), expected))
                << "start " << run + 1 << " did not show the picture";
            EXPECT_FALSE(drawn_from_copy());
            EXPECT_TRUE(dialogs().isEmpty()) << "a cache that cannot be kept is nothing to tell the user";
        }
    }
    EXPECT_EQ(bytes_of(blocker), QByteArray("x"));
}

// Every picture of every view keeps its copy: the backdrop and the logo as much as the home
// picture, one copy for each picture.
TEST_F(HomePictureCopy, EveryPictureOfTheViewsIsKept) {
    start_afresh(WINDOWS[0]);
    ASSERT_TRUE(click(QStringLiteral("Настройки")));
    ASSERT_EQ(c().current_view(), "settings");
    for (ImageBox* box : all<ImageBox>()) EXPECT_EQ(box->cache_folder(), cache.path()) << box->path().toStdString();
    c()._show_setup(GameMode::Zirk);
    pump();
    ASSERT_FALSE(all<ImageBox>().isEmpty());
    for (ImageBox* box : all<ImageBox>()) EXPECT_EQ(box->cache_folder(), cache.path()) << box->path().toStdString();
    finish_stage_pictures();
    QStringList expected;
    for (const QString& asset : {PHONE, QStringLiteral("assets/ui/ui_bg.png"), QStringLiteral("assets/zirk_logo.png")})
        expected << QFileInfo(copy_of(asset)).fileName();
    expected.sort();
    EXPECT_EQ(kept_copies(), expected) << kept_copies().join(QStringLiteral(", ")).toStdString();
}

// A picture with no copy yet is not decoded on the interface thread, whether or not it was
// asked for ahead of its view: the box gets nothing (to be asked again) while the copy is
// made on a thread of its own; once it has come in it is drawn, and the next process reads
// the copy it kept when it is wanted (asking for it ahead starts no thread for it).
TEST_F(HomePictureCopy, APictureWithoutItsCopyIsMadeOffTheInterfaceThread) {
    const QSize device(412, 915);
    const QSize source = ui::picture_size(PHONE);
    for (const bool asked_ahead : {false, true}) {
        SCOPED_TRACE(asked_ahead ? "asked for ahead of its view" : "first asked for by its view");
        forget_decoded_pictures();
        QFile::remove(copy_of(PHONE));
        const auto ask_ahead = [&] {
            if (asked_ahead) prepare_stage_picture(PHONE, source, device, cache.path(), 1.0);
        };
        ask_ahead();
        const StagePicture first = stage_picture(PHONE, source, device, true, cache.path(), 1.0);
        EXPECT_TRUE(first.pixmap.isNull() && !first.file) << "the picture was decoded on the interface thread";
        EXPECT_TRUE(first.stand_in) << "the box would not ask again";
        EXPECT_EQ(stage_pictures_in_making(), 1);
        finish_stage_pictures();
        const StagePicture made = stage_picture(PHONE, source, device, true, cache.path(), 1.0);
        // A picture this big comes in as its kept copy's file, to be drawn from.
        ASSERT_NE(made.file, nullptr);
        EXPECT_TRUE(made.pixmap.isNull()) << "the whole picture is held in memory besides its file";
        EXPECT_FALSE(made.stand_in);
        EXPECT_EQ(made.file->read_whole(), ui::picture_at_size(PHONE, device));

        forget_decoded_pictures();
        ask_ahead();
        EXPECT_EQ(stage_pictures_in_making(), 0) << "a kept copy is read on another thread and waited for";
        const StagePicture later = stage_picture(PHONE, source, device, true, cache.path(), 1.0);
        EXPECT_TRUE(later.from_copy) << "a later process decoded the picture again";
        ASSERT_NE(later.file, nullptr);
        EXPECT_EQ(later.file->read_whole(), made.file->read_whole());
    }
}

// A start into a stored game draws its backdrop and logo from their copies from the second
// start on, the frame the same pixel for pixel as with no cache folder at all: on a phone,
// and on windows wider than the backdrop, whose copy is drawn larger than the picture.
TEST_F(HomePictureCopy, AStartIntoAStoredGameDrawsItsPicturesFromTheirCopies) {
    const struct Case {
        QSize window;
        bool settling;
    } cases[] = {{{412, 915}, false}, {{412, 915}, true}, {{1280, 800}, false}, {{1920, 1080}, true}};
    for (const auto& [window, settling] : cases) {
        SCOPED_TRACE(std::to_string(window.width()) + "x" + std::to_string(window.height()) +
                     (settling ? " settling" : " running"));
        json game = new_game("kolhoz", {"Иван", "Пётр", "Анна"});
        if (settling) finish_game(game);
        const auto start_into_game = [&] {
            destroy();
            forget_decoded_pictures();
            write_state(game);
            start(window.width(), window.height());
            finish_stage_pictures();
            return grab();
        };
        const QString kept = cache_dir;
        cache_dir.clear();
        const QImage expected = start_into_game();
        cache_dir = kept;
        QDir(cache.filePath(QStringLiteral("pictures"))).removeRecursively();
        EXPECT_TRUE(same_frame(start_into_game(), expected)) << "the first start, decoding the pictures, drew another frame";
        EXPECT_TRUE(same_frame(start_into_game(), expected)) << "a start from the copies drew another frame";
        ImageBox* backdrop = by_name<ImageBox>(QStringLiteral("Backdrop"));
        ASSERT_NE(backdrop, nullptr);
        EXPECT_TRUE(!backdrop->pixmap().isNull() && backdrop->drawn_from_copy())
            << "a later start decoded the backdrop again instead of taking its copy";
    }
}

}  // namespace
}  // namespace zirk::testing
