#pragma once
// The stage's pictures in memory, each kept at the sizes it is drawn at.
//
// A picture's first use is read back from its copy in the cache folder, on the interface
// thread: the first frame shows it. With no copy there yet (the very first start, a size
// never drawn before), the copy is made on a thread of its own and the box draws nothing
// until it comes: the first frame does not wait for a decode. With no cache folder at all,
// it is decoded straight to the size it is drawn at, on the interface thread. A
// picture wanted at a size not held yet while it is held at another (the window changed its
// size) is drawn from that other copy, stretched, while the copy at the new size is made on
// a thread of its own, the same way; the boxes that show the picture are then painted again
// with the same pixels a fresh start at that size shows. No picture is ever decoded whole to
// be drawn smaller, and a big picture is held at one size once its new copy has come in.
// A big picture whose copy is kept is not held in memory at all: it is drawn from the file
// of its copy, a band of rows at a time (ui::KeptPictureFile), and so is its stand-in,
// stretched.
#include <memory>

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include "ui/picture_cache.h"

class QPainter;

namespace zirk {

struct StagePicture {
    QPixmap pixmap;          // null when the picture cannot be read or is drawn from `file`
    bool from_copy = false;  // read from the copy in the cache folder
    bool stand_in = false;   // held at another size, to be drawn stretched until the right one comes
    // The kept copy to draw from, in place of `pixmap`, for a big picture.
    std::shared_ptr<const ui::KeptPictureFile> file = nullptr;
};

// The picture `path` (whose file states `source`) for drawing into `device` pixels on a
// screen of device pixel ratio `dpr`, its copies kept in `cache_folder` (none when empty).
// A box at or above the picture's own size gets the whole picture, unless the picture is
// kept in a cache folder and the box lies over whole device pixels (`whole_pixels`): then a
// copy at that size is drawn once as the painter would draw the whole picture, and kept.
StagePicture stage_picture(const QString& path, QSize source, QSize device, bool whole_pixels,
                           const QString& cache_folder, qreal dpr);

// Draws the rows of `file` under `dirty` (in the painter's coordinates) into `target`, a band
// of rows at a time through one small buffer. Where `target` lies over whole device pixels
// at `dpr` at the file's size, these are the pixels of the whole picture drawn into it;
// stretched over any other `target`, they are within a step or two of each channel of the
// whole picture drawn there with smooth filtering, with no seam between the bands. False
// when the file no longer gives the rows.
bool draw_picture_file(QPainter& p, const QRectF& target, const ui::KeptPictureFile& file, const QRect& dirty,
                       qreal dpr);

// Starts making `path` at `device` pixels off the interface thread, unless it is held at that
// size, on its way there or kept in the cache folder at that size (a kept copy is read when
// it is wanted): the pictures of a view the user is likely to open next.
void prepare_stage_picture(const QString& path, QSize source, QSize device, const QString& cache_folder, qreal dpr);

// Tells on the interface thread that a copy made off it has come in (or was given up for a
// newer size): boxes drawing a stand-in of `path` ask again.
class StagePictureNews : public QObject {
    Q_OBJECT
signals:
    void arrived(const QString& path);
};
StagePictureNews& stage_picture_news();

// While paused, a picture wanted at a new size is drawn stretched from its copy at another
// size and no copy is made for it: for a view about to be built anew for that size, so that
// no copy is made (and kept in the cache folder) for a view that goes.
void pause_stage_picture_making(bool paused);

// How many copies are being made off the interface thread.
int stage_pictures_in_making();
// Waits for every copy being made and takes it in (the boxes asked to paint again); before
// the app ends, so that every copy begun is kept.
void finish_stage_pictures();
// Lets go of the copies no box is showing whose copy in the cache folder reads them back
// quickly: after a size change, the pictures of the sizes left behind.
void release_unshown_stage_pictures();
// The file of a big picture at `device` pixels no longer gave its rows (it was cut short
// from outside): its next use decodes it anew rather than opening that file again.
void stage_picture_file_failed(const QString& path, QSize device);
// Lets go of every picture held, as in a process that has just started.
void forget_stage_pictures();

}  // namespace zirk
