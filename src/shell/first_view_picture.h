#pragma once
// The first frame of a start into a running game (its resume view) or a settlement, painted
// from a kept picture of exactly that view, as the home view's first frame is painted from
// its picture: no font is looked up before it is on screen.
//
// The picture is the stage's pixels of the live view's first frame (device pixels, at the
// window's ratio), taken from the window's backing store once that frame is on screen and
// written on a thread of its own into the cache folder, in the kept-file format of the
// pictures' copies (ui::write_kept_file: a fresh file renamed into place, refused when short,
// damaged or made for anything else). One picture per view kind is kept, each new one in
// the place of the old. Its key (first_view_key) is everything that decides those pixels;
// a picture under any other key is never shown.
//
// A start that shows the picture builds the live view at that very frame, inside the
// handling of the window-system event that painted it: no input event of the window can be
// delivered before the live view exists, and the live view's own first frame, with the same
// pixels, follows.
#include <functional>
#include <memory>
#include <thread>

#include <QByteArray>
#include <QPointer>
#include <QSize>
#include <QString>

#include "core/record.h"

class QWidget;

namespace zirk {

enum class FirstView {
    Resume,
    Settlement
};

// The object name of the picture's widget; its property FIRST_VIEW_SHOWS_PROPERTY holds the
// object name of a widget the live view paints in its first frame.
inline constexpr const char* FIRST_VIEW_PICTURE_NAME = "ViewPicture";
inline constexpr const char* FIRST_VIEW_SHOWS_PROPERTY = "zirk_shows";

// The file that holds the picture of `view` in `cache_folder`.
QString first_view_picture_file(const QString& cache_folder, FirstView view);

// Everything that decides the pixels of the first frame of `view` on `stage` (its size in
// device pixels and its ratio, the screen's logical resolution, the platform and Qt), from
// the stored game (for the resume view only its mode, the one thing of it the view shows;
// for the settlement all of it) and the stored settings, and the program itself: the
// executable's identity, the hashes of the pictures compiled into it, the application's
// font, the locale, and the font configuration's files and caches as they stand. As 64 hex
// digits of its SHA-256; empty (no picture) when the record cannot be written out.
QByteArray first_view_key(FirstView view, const json& stored, const json& settings, const QWidget& stage);

class FirstViewPicture {
public:
    explicit FirstViewPicture(QWidget& stage) : stage_(stage) {}
    // Waits for the picture being written.
    ~FirstViewPicture();
    FirstViewPicture(const FirstViewPicture&) = delete;
    FirstViewPicture& operator=(const FirstViewPicture&) = delete;

    // Puts the picture of `view` kept in `cache_folder` under `key` over the whole stage and
    // has `build` (which builds the live view) run at the frame that shows it; false, and
    // nothing shown, when no such picture is kept.
    bool show(FirstView view, const QString& cache_folder, const QByteArray& key, std::function<void()> build);
    // Whether the picture is on the stage, its live view not built yet.
    bool showing() const { return !picture_.isNull(); }
    // The stage changed its size, or anything else that the picture was not made for
    // happened: the live view is built at once.
    void build_now();

    // Keeps the pixels of the stage's next frame as the picture of `view` under `key`, when
    // `still_sure` says at that frame that it shows exactly the view and nothing else (no
    // dialog, every picture of it drawn). The pixels are copied at that frame and written
    // on a thread of their own.
    void keep_next_frame(FirstView view, const QString& cache_folder, const QByteArray& key,
                         std::function<bool()> still_sure);
    // Waits for the write of a picture begun, if any.
    void wait_for_write();

private:
    void keep(FirstView view, const QString& cache_folder, const QByteArray& key);

    QWidget& stage_;
    QPointer<QWidget> picture_;
    std::function<void()> build_;
    std::thread writer_;
};

}  // namespace zirk
