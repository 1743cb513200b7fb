#include "screens/stage_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmapCache>
#include <QRect>
#include <QRectF>
#include <QRunnable>
#include <QSet>
#include <QSize>
#include <QThreadPool>
#include <QTimer>
#include <QWaitCondition>

#include "screens/freed_memory.h"
#include "ui/picture_cache.h"

namespace zirk {

namespace {

constexpr int CACHE_KB = 96 * 1024;

// Besides its newest size, a picture keeps older sizes only while they are small (a logo in
// a header, on a card, behind the game), at most this many bytes of them and this many sizes.
constexpr qint64 OLDER_SIZES_BYTES = 512 * 1024;
constexpr std::size_t MOST_SIZES = 12;

// A copy of at least this many bytes is drawn from its file rather than held in memory.
constexpr qint64 FROM_FILE_BYTES = 256 * 1024;

// A picture drawn from its file is read in bands of about this many bytes (whole rows, at
// least one): a buffer small enough to come from the heap's free space, and few calls.
constexpr std::size_t FILE_BAND_BYTES = 64 * 1024;

bool drawn_from_file(QSize device) { return qint64(device.width()) * device.height() * 4 >= FROM_FILE_BYTES; }

QString full_key(const QString& path) { return QStringLiteral("zirk-asset:") + path; }

// The picture at its full size, for a box at or above it, decoded once and shared.
QPixmap full_pixmap(const QString& path) {
    if (QPixmapCache::cacheLimit() < CACHE_KB) QPixmapCache::setCacheLimit(CACHE_KB);
    const QString key = full_key(path);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    pixmap = QPixmap::fromImage(ui::read_picture(path));
    if (!pixmap.isNull()) QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// The picture at `device` pixels, decoded straight to that size, or taken from the decoded
// copy in `cache_folder` when one is given (ui/picture_cache.h: the same pixels).
// `kept` tells whether the copy in the cache folder now holds it.
QImage decoded_at(const QString& path, QSize device, const QString& cache_folder, qreal dpr, bool& from_copy,
                  bool& kept) {
    from_copy = kept = false;
    if (cache_folder.isEmpty()) return ui::read_picture(path, device);
    ui::CachedPicture got = ui::load_scaled_picture(cache_folder, path, device, dpr);
    from_copy = got.from_cache;
    kept = got.from_cache || got.stored;
    return std::move(got.image);
}

// A copy being made off the interface thread.
struct Making {
    QString path;
    QSize device;
    QString cache_folder;
    qreal dpr = 1.0;
    QMutex mutex;
    QWaitCondition done_signal;
    bool done = false;
    QImage image;
    std::shared_ptr<const ui::KeptPictureFile> file;  // in place of the image, for a big one
    bool from_copy = false;
    bool shown_meanwhile = false;  // a box drew nothing rather than wait for it (interface thread only)
    bool kept = false;
};

struct Held {
    QSize device;
    QPixmap pixmap;  // null when drawn from `file`
    std::shared_ptr<const ui::KeptPictureFile> file;
    bool from_copy = false;
    bool kept = false;  // its copy in the cache folder reads back in a fraction of a decode
    bool shown = false;  // given to a box (a copy made ahead is kept until then)
};

struct Store {
    QHash<QString, std::vector<Held>> held;  // by path, the most recently used last
    QHash<QString, std::shared_ptr<Making>> making;  // by path@size
    QSet<QString> unreadable;  // by path@size: made off the interface thread, and could not be read
    QSet<QString> no_file;  // by path@size: its file failed while drawn from, so it is held in memory
    bool paused = false;  // no copy made for a stand-in
    QThreadPool pool;  // one thread: the copies come in the order they were asked for
    Store() {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
    }
};

// Never destroyed (a maker thread may still run while statics go at exit), and the maker
// stopped while the application object still stands.
Store& store() {
    static Store* s = [] {
        auto* made = new Store;
        qAddPostRoutine([] {
            store().pool.clear();
            store().pool.waitForDone();
        });
        return made;
    }();
    return *s;
}

QString making_key(const QString& path, QSize device) {
    return QStringLiteral("%1@%2x%3").arg(path).arg(device.width()).arg(device.height());
}

qint64 bytes_of(const Held& h) { return qint64(h.pixmap.width()) * h.pixmap.height() * 4; }

StagePicture given(Held& h) {
    h.shown = true;
    return StagePicture{h.pixmap, h.from_copy, false, h.file};
}

Held* find_held(const QString& path, QSize device) {
    auto found = store().held.find(path);
    if (found == store().held.end()) return nullptr;
    std::vector<Held>& sizes = *found;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i].device != device) continue;
        // The most recently used goes last.
        if (i + 1 != sizes.size()) {
            Held h = std::move(sizes[i]);
            sizes.erase(sizes.begin() + static_cast<std::ptrdiff_t>(i));
            sizes.push_back(std::move(h));
        }
        return &sizes.back();
    }
    return nullptr;
}

void hold(const QString& path, QSize device, const QPixmap& pixmap, std::shared_ptr<const ui::KeptPictureFile> file,
          bool from_copy, bool kept) {
    std::vector<Held>& sizes = store().held[path];
    for (auto it = sizes.begin(); it != sizes.end(); ++it) {
        if (it->device == device) {
            sizes.erase(it);
            break;
        }
    }
    // The cache folder keeps one copy of a picture: the other sizes are no longer in it.
    if (kept) {
        for (Held& other : sizes) other.kept = false;
    }
    sizes.push_back(Held{device, pixmap, std::move(file), from_copy, kept});
    qint64 older = 0;
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) older += bytes_of(sizes[i]);
    while (sizes.size() > 1 && (older > OLDER_SIZES_BYTES || sizes.size() > MOST_SIZES)) {
        older -= bytes_of(sizes.front());
        sizes.erase(sizes.begin());
    }
}

// Takes in a finished making on the interface thread.
void take_in(const std::shared_ptr<Making>& m) {
    Store& s = store();
    const QString key = making_key(m->path, m->device);
    const auto found = s.making.constFind(key);
    if (found == s.making.constEnd() || *found != m) return;  // taken in already
    s.making.erase(found);
    QImage image;
    std::shared_ptr<const ui::KeptPictureFile> file;
    bool from_copy = false, kept = false;
    {
        QMutexLocker lock(&m->mutex);
        image = std::move(m->image);
        file = std::move(m->file);
        from_copy = m->from_copy;
        kept = m->kept;
    }
    if (image.isNull() && !file) s.unreadable.insert(key);
    if ((!image.isNull() || file) && find_held(m->path, m->device) == nullptr)
        hold(m->path, m->device, QPixmap::fromImage(std::move(image)), std::move(file), from_copy, kept);
    // The view that asked for it has replaced an older one, whose pictures may go now.
    release_unshown_stage_pictures();
    give_back_freed_memory();  // a copy coming in: the pictures of an older size have gone
    emit stage_picture_news().arrived(m->path);
}

class MakeCopy : public QRunnable {
public:
    explicit MakeCopy(std::shared_ptr<Making> m) : m_(std::move(m)) {}
    void run() override {
        bool from_copy = false, kept = false;
        QImage image;
        std::shared_ptr<const ui::KeptPictureFile> file;
        try {
            // A big one is drawn from its file once the copy is kept there.
            const bool big = !m_->cache_folder.isEmpty() && drawn_from_file(m_->device);
            if (big) file = ui::open_kept_picture(m_->cache_folder, m_->path, m_->device, m_->dpr);
            if (file) {
                from_copy = kept = true;
            } else {
                image = decoded_at(m_->path, m_->device, m_->cache_folder, m_->dpr, from_copy, kept);
                if (big && kept) file = ui::open_kept_picture(m_->cache_folder, m_->path, m_->device, m_->dpr);
                if (file) image = QImage();
            }
        } catch (...) {
            // No memory to decode it: it comes in as a picture that could not be read.
            image = QImage();
            file.reset();
            from_copy = kept = false;
        }
        {
            QMutexLocker lock(&m_->mutex);
            m_->image = std::move(image);
            m_->file = std::move(file);
            m_->from_copy = from_copy;
            m_->kept = kept;
            m_->done = true;
            m_->done_signal.wakeAll();
        }
        try {
            std::shared_ptr<Making> m = m_;
            QMetaObject::invokeMethod(&stage_picture_news(), [m] { take_in(m); }, Qt::QueuedConnection);
        } catch (...) {
            // No memory to hand it over; nothing thrown leaves the pool's thread.
        }
    }

private:
    std::shared_ptr<Making> m_;
};

void start_making(const QString& path, QSize device, const QString& cache_folder, qreal dpr,
                  bool shown_meanwhile = false) {
    Store& s = store();
    const QString key = making_key(path, device);
    if (s.making.contains(key)) return;
    auto m = std::make_shared<Making>();
    m->path = path;
    m->device = device;
    m->cache_folder = cache_folder;
    m->dpr = dpr;
    m->shown_meanwhile = shown_meanwhile;
    s.making.insert(key, m);
    s.pool.start(new MakeCopy(m));
}

// Whether the picture is drawn from a copy at `device` pixels rather than whole: when it is
// smaller both ways, or, kept in a cache folder and over whole device pixels, at any size
// (that copy is drawn once as the painter would draw the whole picture).
bool drawn_from_copy_at(QSize source, QSize device, bool whole_pixels, const QString& cache_folder) {
    if (!source.isValid() || !device.isValid() || device.isEmpty()) return false;
    const bool smaller = device.width() < source.width() && device.height() < source.height();
    return smaller || (!cache_folder.isEmpty() && whole_pixels);
}

}  // namespace

StagePictureNews& stage_picture_news() {
    static auto* news = new StagePictureNews;  // lives as long as the pictures' maker may
    return *news;
}

StagePicture stage_picture(const QString& path, QSize source, QSize device, bool whole_pixels,
                           const QString& cache_folder, qreal dpr) {
    if (!drawn_from_copy_at(source, device, whole_pixels, cache_folder)) return StagePicture{full_pixmap(path)};
    if (Held* h = find_held(path, device)) return given(*h);
    Store& s = store();
    const auto others = s.held.constFind(path);
    if (others != s.held.constEnd() && !others->empty()) {
        // Held at another size: that copy, stretched, until this one is made.
        // A big one is stretched straight from its file, a band of rows at a time.
        if (!s.paused) start_making(path, device, cache_folder, dpr);
        const Held& other = others->back();
        return StagePicture{other.pixmap, false, true, other.file};
    }
    // The picture's first use in this run. With a cache folder it is read from its copy there;
    // with no copy yet (the very first start, a new window size, a new picture) the frame
    // does not wait for a decode: the box draws nothing until the copy is made off the
    // interface thread (or comes from the making that was asked for ahead of the view).
    const QString key = making_key(path, device);
    const auto making = s.making.constFind(key);
    const std::shared_ptr<Making> on_its_way = making != s.making.constEnd() ? *making : nullptr;
    if (on_its_way && on_its_way->shown_meanwhile) return StagePicture{QPixmap(), false, true};
    StagePicture out;
    QImage image;
    bool kept = false;
    // Drawn from its file only where a box draws it one to one (else it is held whole anyway).
    const bool by_file =
        whole_pixels && !cache_folder.isEmpty() && drawn_from_file(device) && !s.no_file.contains(key);
    // A making asked for ahead of the view that reads a copy is waited for: it ends soon, and
    // the picture is held once.
    const bool wait_for_it = on_its_way && (cache_folder.isEmpty() || s.unreadable.contains(key) ||
                                            ui::picture_seems_kept(cache_folder, path, device, dpr));
    if (!wait_for_it && !cache_folder.isEmpty() && !s.unreadable.contains(key)) {
        if (by_file) {
            out.file = ui::open_kept_picture(cache_folder, path, device, dpr);
        } else {
            image = ui::kept_picture(cache_folder, path, device, dpr);
        }
        if (image.isNull() && !out.file) {
            if (on_its_way) {
                on_its_way->shown_meanwhile = true;  // only ever looked at on this thread
            } else {
                start_making(path, device, cache_folder, dpr, true);
            }
            return StagePicture{QPixmap(), false, true};
        }
        out.from_copy = kept = true;
    } else if (wait_for_it) {
        // On its way already (asked for ahead of the view): waited for rather than made twice.
        {
            QMutexLocker lock(&on_its_way->mutex);
            while (!on_its_way->done) on_its_way->done_signal.wait(&on_its_way->mutex);
        }
        take_in(on_its_way);
        if (Held* h = find_held(path, device)) return given(*h);
        return StagePicture{full_pixmap(path)};  // it cannot be read at that size
    } else {
        image = decoded_at(path, device, cache_folder, dpr, out.from_copy, kept);
    }
    if (image.isNull() && !out.file) return StagePicture{full_pixmap(path)};
    if (!out.file) out.pixmap = QPixmap::fromImage(std::move(image));
    hold(path, device, out.pixmap, out.file, out.from_copy, kept);
    store().held[path].back().shown = true;
    return out;
}

namespace {

// The band's first `rows` rows as the painter draws them: those of a copy kept with its alpha
// not premultiplied are premultiplied, as they are in a pixmap made of the whole picture.
QImage band_image(std::vector<uchar>& band, const ui::KeptPictureFile& file, int rows) {
    const QImage image(band.data(), file.size().width(), rows, static_cast<qsizetype>(file.bytes_per_line()),
                       file.format());
    if (file.format() != QImage::Format_ARGB32) return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The rows of `file` under `area` drawn one to one into `target`, in bands of whole rows.
bool draw_one_to_one(QPainter& p, const QRectF& target, const ui::KeptPictureFile& file, const QRectF& area,
                     qreal dpr, std::vector<uchar>& band) {
    const QSize size = file.size();
    const int first = std::max(0, static_cast<int>(std::floor((area.top() - target.top()) * dpr)));
    const int end = std::min(size.height(), static_cast<int>(std::ceil((area.bottom() - target.top()) * dpr)));
    const auto line = static_cast<std::size_t>(file.bytes_per_line());
    const int band_rows = static_cast<int>(std::max<std::size_t>(1, FILE_BAND_BYTES / line));
    band.resize(std::max(band.size(), line * static_cast<std::size_t>(band_rows)));
    for (int row = first; row < end; row += band_rows) {
        const int rows = std::min(band_rows, end - row);
        if (!file.read_rows(row, rows, band.data())) return false;
        const QImage image = band_image(band, file, rows);
        p.drawImage(QRectF(target.x(), target.y() + row / dpr, target.width(), rows / dpr), image,
                    QRectF(0, 0, size.width(), rows));
    }
    return true;
}

// The device rows of the frame under `area` drawn from `file` stretched over `target`. The
// smooth filter reads, for each row, the two rows of the picture about that row's centre
// mapped back into it: each band of the frame's rows reads those rows of the picture, and
// one more on each side, and its picture is drawn with the same mapping as the whole one,
// clipped to the band's own rows. A band's picture ends where the whole picture ends only at
// the picture's own top and bottom, so no row of the frame meets the edge of a band.
bool draw_stretched(QPainter& p, const QRectF& target, const ui::KeptPictureFile& file, const QRectF& area,
                    qreal dpr, std::vector<uchar>& band) {
    const QSize size = file.size();
    const qreal top = target.top() * dpr;
    const qreal scale = target.height() * dpr / size.height();  // the frame's rows per row of the picture
    const qreal row_height = target.height() / size.height();   // a row of the picture, in logical pixels
    const auto line = static_cast<std::size_t>(file.bytes_per_line());
    const int band_rows = static_cast<int>(std::max<std::size_t>(1, FILE_BAND_BYTES / line));
    // The frame's rows per band: their rows of the picture fit the band, and the painter
    // blends them on this thread (it hands a blend of more than about a hundred rows to a
    // pool of threads).
    constexpr int MOST_FRAME_ROWS = 64;
    const int per_band = std::clamp(static_cast<int>((band_rows - 3) * scale), 1, MOST_FRAME_ROWS);
    // The picture's row whose lower neighbour the filter blends in at the centre of frame row `r`.
    const auto source_row = [&](int r) { return static_cast<int>(std::floor((r + 0.5 - top) / scale - 0.5)); };
    const int from = static_cast<int>(std::floor(area.top() * dpr));
    const int to = static_cast<int>(std::ceil(area.bottom() * dpr));
    for (int r = from; r < to; r += per_band) {
        const int r_end = std::min(to, r + per_band);
        const int first = std::clamp(source_row(r) - 1, 0, size.height() - 1);
        const int end = std::clamp(source_row(r_end - 1) + 3, first + 1, size.height());
        const int rows = end - first;
        band.resize(std::max(band.size(), line * static_cast<std::size_t>(rows)));
        if (!file.read_rows(first, rows, band.data())) return false;
        const QImage image = band_image(band, file, rows);
        p.save();
        p.setClipRect(QRectF(target.left() - 1, r / dpr, target.width() + 2, (r_end - r) / dpr), Qt::IntersectClip);
        p.drawImage(QRectF(target.x(), target.y() + first * row_height, target.width(), rows * row_height), image,
                    QRectF(0, 0, size.width(), rows));
        p.restore();
    }
    return true;
}

}  // namespace

bool draw_picture_file(QPainter& p, const QRectF& target, const ui::KeptPictureFile& file, const QRect& dirty,
                       qreal dpr) {
    const QSize size = file.size();
    const QRectF area = QRectF(dirty) & target;
    if (area.isEmpty() || size.isEmpty() || file.bytes_per_line() == 0) return true;
    // One buffer for the bands, kept from one paint to the next (only the interface thread
    // paints).
    static std::vector<uchar> band;
    // Over whole device pixels at the file's size, its rows go to the frame's as they are.
    const QRectF in_device(target.x() * dpr, target.y() * dpr, target.width() * dpr, target.height() * dpr);
    const bool one_to_one = in_device == QRectF(in_device.toRect()) && in_device.toRect().size() == size;
    return one_to_one ? draw_one_to_one(p, target, file, area, dpr, band)
                      : draw_stretched(p, target, file, area, dpr, band);
}

void prepare_stage_picture(const QString& path, QSize source, QSize device, const QString& cache_folder, qreal dpr) {
    if (!drawn_from_copy_at(source, device, true, cache_folder) || find_held(path, device) != nullptr) return;
    // A kept copy is read when it is wanted, in a fraction of a millisecond: only a decode is
    // worth a thread (and the wait for it).
    if (!cache_folder.isEmpty() && ui::picture_seems_kept(cache_folder, path, device, dpr)) return;
    start_making(path, device, cache_folder, dpr);
}

void pause_stage_picture_making(bool paused) {
    Store& s = store();
    const bool resumed = s.paused && !paused;
    s.paused = paused;
    // The burst of size changes is followed without a copy being made (a home built anew from
    // the copies held): no copy comes in to give back the memory the burst freed (the
    // window's frames at the sizes it went through), so it is given back once the new view has
    // been painted, on the pictures' thread.
    if (resumed && s.making.isEmpty()) {
        QTimer::singleShot(0, &stage_picture_news(), [] { store().pool.start([] { give_back_freed_memory(); }); });
    }
}

int stage_pictures_in_making() { return static_cast<int>(store().making.size()); }

void finish_stage_pictures() {
    Store& s = store();
    s.pool.waitForDone();
    const QList<std::shared_ptr<Making>> pending = s.making.values();
    for (const std::shared_ptr<Making>& m : pending) take_in(m);
}

void release_unshown_stage_pictures() {
    for (auto it = store().held.begin(); it != store().held.end();) {
        std::vector<Held>& sizes = *it;
        // A pixmap (or file) no box shares any more is the store's alone.
        std::erase_if(sizes, [](const Held& h) {
            return h.kept && h.shown && (h.file ? h.file.use_count() == 1 : h.pixmap.isDetached());
        });
        it = sizes.empty() ? store().held.erase(it) : std::next(it);
    }
}

void stage_picture_file_failed(const QString& path, QSize device) {
    Store& s = store();
    s.no_file.insert(making_key(path, device));
    const auto found = s.held.find(path);
    if (found == s.held.end()) return;
    std::erase_if(*found, [device](const Held& h) { return h.device == device && h.file; });
    if (found->empty()) s.held.erase(found);
}

void forget_stage_pictures() {
    finish_stage_pictures();
    store().held.clear();
    store().unreadable.clear();
    store().no_file.clear();
    QPixmapCache::clear();
}

}  // namespace zirk
