#pragma once
// Big pictures decoded once for the size they are shown at, and kept that way on disk.
//
// The home pictures are made for three times a phone's logical size; decoding one to the
// window's size takes about a hundred milliseconds, which is most of the app's start-up.
// The raw pixels of that decoded copy, kept in a file of the cache folder, come back in a
// fraction of a millisecond. A copy is only taken when it was made at the same size, the
// same device pixel ratio and from the same picture (by the picture's own hash), and when
// its pixels are exactly those that were written; anything else about the file (missing,
// short, damaged, from an older picture) makes the picture be decoded and the copy be made
// again. One copy per picture is kept.
#include <memory>

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace zirk::ui {

// Reads a picture with its format named (taken from the file name), so that no image
// plugin is asked to recognise it first. With a valid `scaled`, the picture is decoded
// straight to that size (the reader scales while it decodes). Null when it cannot be read.
QImage read_picture(const QString& path, QSize scaled = QSize());

// The picture at `device` pixels: decoded straight to that size when it is smaller both
// ways (read_picture with `scaled`); otherwise decoded whole and drawn over that size with
// smooth filtering, which gives exactly the pixels that a painter drawing the whole picture
// over an area of that size puts there. Null when it cannot be read.
QImage picture_at_size(const QString& path, QSize device);

// The size of a picture as its file states it, read from its header with its format named
// the same way; invalid when it cannot be read.
QSize picture_size(const QString& path);

// Where the copies go when nothing else is said: the app's cache folder
// (QStandardPaths::CacheLocation).
QString default_picture_cache_folder();

struct CachedPicture {
    QImage image;             // null when the picture cannot be read at all
    bool from_cache = false;  // taken from the copy on disk
    bool stored = false;      // a new copy was written for next time
};

// The picture `asset` (an asset or resource path, ":/assets/ui/home_reference.png") decoded
// to `device` pixels for a screen of device pixel ratio `dpr`: exactly what picture_at_size
// gives for that size, taken from the copy in `cache_folder` when it holds one that is
// valid, else decoded and then stored there. Works without a usable folder, only slower.
// Pictures that are not compiled into the program are decoded and never stored.
CachedPicture load_scaled_picture(const QString& cache_folder, const QString& asset, QSize device, qreal dpr);

// Only the first half of load_scaled_picture: the copy of `asset` at `device` pixels for
// `dpr` when `cache_folder` holds one that is valid; null otherwise. Decodes nothing, so it
// costs no more than reading the copy. load_scaled_picture may then make the copy on
// another thread (it touches nothing but the picture and the folder).
QImage kept_picture(const QString& cache_folder, const QString& asset, QSize device, qreal dpr);

// Whether `cache_folder` holds a copy of `asset` made for that size, ratio and picture, by
// its header and length alone (its pixels are checked only when it is read): what tells a
// read of a fraction of a millisecond from a decode.
bool picture_seems_kept(const QString& cache_folder, const QString& asset, QSize device, qreal dpr);

// A kept copy drawn straight from its file, a band of rows at a time, instead of being held
// in memory whole: the pages it is read from are the system's file cache, which the kernel
// lets go of first when memory runs short. Its header and every pixel are checked once, as
// it is opened; the file then stays open, and the app never writes into a copy (a new copy
// is a new file renamed into its place), so what it reads later is what was checked.
class KeptPictureFile {
public:
    ~KeptPictureFile();
    KeptPictureFile(const KeptPictureFile&) = delete;
    KeptPictureFile& operator=(const KeptPictureFile&) = delete;

    QSize size() const { return size_; }
    QImage::Format format() const { return format_; }
    qsizetype bytes_per_line() const { return qsizetype(size_.width()) * 4; }
    // Rows [first, first + count) into `into`, which holds bytes_per_line() * count bytes;
    // false when they are not all in the picture or the file no longer gives them.
    bool read_rows(int first, int count, uchar* into) const;
    // The whole picture in memory; null when the file no longer gives it.
    QImage read_whole() const;

private:
    friend std::shared_ptr<const KeptPictureFile> open_kept_file(const QString&, const char*, QSize, qreal);
    KeptPictureFile(int fd, QSize size, QImage::Format format) : fd_(fd), size_(size), format_(format) {}
    int fd_;
    QSize size_;
    QImage::Format format_;
};

// The copy of `asset` at `device` pixels for `dpr` in `cache_folder`, opened to be drawn from
// its file, when the folder holds one that is valid; null otherwise. Reads the whole file
// once to check it, into a small buffer: nothing of the size of the picture is taken.
std::shared_ptr<const KeptPictureFile> open_kept_picture(const QString& cache_folder, const QString& asset,
                                                         QSize device, qreal dpr);

// The file that holds the copy of `asset` in `cache_folder`.
QString picture_cache_file(const QString& cache_folder, const QString& asset);

// The same kept-file format for pixels made by the app itself rather than decoded from an
// asset: `key_sha256` (64 hex digits) stands for whatever decided them, in the place of the
// picture's hash. write_kept_file replaces `file` by a fresh file renamed into its place
// (false when it cannot be written; the old file, if any, then stays), after removing what a
// write of it cut off before its rename left beside it; open_kept_file opens
// it to be drawn from when its header names that key, `device` and `dpr` and every pixel
// checks out, and is null otherwise.
bool write_kept_file(const QString& file, const char* key_sha256, const QImage& image, qreal dpr);
std::shared_ptr<const KeptPictureFile> open_kept_file(const QString& file, const char* key_sha256, QSize device,
                                                      qreal dpr);

}  // namespace zirk::ui
