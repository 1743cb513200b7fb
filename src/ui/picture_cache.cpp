#include "ui/picture_cache.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "asset_hashes.h"
#include "ui/assets.h"

namespace zirk::ui {

namespace {

// The copy's file: a header of fixed size, then the rows of pixels as QImage holds them.
// Numbers are in the machine's own byte order: the file is only ever read where it was
// written (a copy from elsewhere fails the check of its pixels at worst).
constexpr char MAGIC[8] = {'Z', 'D', 'P', 'I', 'X', 'E', 'L', 'S'};
constexpr std::uint32_t VERSION = 1;

struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t format;  // QImage::Format
    std::uint32_t bytes_per_line;
    std::uint32_t reserved;
    double dpr;
    char source_sha256[64];  // the picture it was made from
    std::uint64_t pixel_bytes;
    std::uint64_t pixel_check;  // pixel_check() of those bytes
};
static_assert(sizeof(Header) == 120, "the header's layout is part of the file format");

// The largest copy taken: a picture of 8192 × 8192 pixels. A header that claims more is
// damaged, and nothing is allocated for it.
constexpr std::uint64_t MAX_PIXEL_BYTES = 8192ull * 8192ull * 4ull;

bool format_kept(QImage::Format f) {
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// A fast 64-bit check of the pixels, four lanes of multiply-rotate rounds over eight-byte
// words and a final mix: any damage of the file's pixels (a flipped bit, a zeroed block,
// bytes from another copy) changes it, short of a deliberate forgery, which a cache need
// not withstand.
constexpr std::uint64_t K1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t K2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t K3 = 0x165667B19E3779F9ull;

inline std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
inline std::uint64_t round_of(std::uint64_t lane, std::uint64_t word) { return rotl(lane + word * K2, 31) * K1; }
inline std::uint64_t word_at(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The check taken over the pixels in pieces: add() takes whole blocks of 32 bytes, end()
// the rest after the last of them. pixel_check() over a file read in pieces is the same as
// over its bytes in one.
class PixelCheck {
public:
    static constexpr std::size_t BLOCK = 32;
    void add(const unsigned char* p, std::size_t n) {
        for (std::size_t i = 0; i + BLOCK <= n; i += BLOCK) {
            a_ = round_of(a_, word_at(p + i));
            b_ = round_of(b_, word_at(p + i + 8));
            c_ = round_of(c_, word_at(p + i + 16));
            d_ = round_of(d_, word_at(p + i + 24));
        }
        length_ += n - n % BLOCK;
    }
    std::uint64_t end(const unsigned char* p, std::size_t n) const {
        std::uint64_t h = rotl(a_, 1) + rotl(b_, 7) + rotl(c_, 12) + rotl(d_, 18) + (length_ + n);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) h = rotl(h ^ round_of(0, word_at(p + i)), 27) * K1 + K3;
        for (; i < n; ++i) h = rotl(h ^ (p[i] * K3), 11) * K1;
        h ^= h >> 33;
        h *= K2;
        h ^= h >> 29;
        h *= K3;
        h ^= h >> 32;
        return h;
    }

private:
    std::uint64_t a_ = K1 + K2, b_ = K2, c_ = 0, d_ = 0 - K1;
    std::size_t length_ = 0;
};

std::uint64_t pixel_check(const unsigned char* p, std::size_t n) {
    PixelCheck check;
    const std::size_t blocks = n - n % PixelCheck::BLOCK;
    check.add(p, blocks);
    return check.end(p + blocks, n - blocks);
}

struct Key {
    QSize size;
    qreal dpr;
    const char* source_sha256;  // 64 hex digits
};

bool write_all(int fd, const void* from, std::size_t n) {
    const auto* p = static_cast<const char*>(from);
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

// Reads `n` bytes at `offset` of `fd` (the file's position untouched); false when the file
// ends before.
bool read_all_at(int fd, void* into, std::size_t n, off_t offset) {
    auto* p = static_cast<char*>(into);
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

bool read_all(int fd, void* into, std::size_t n) {
    auto* p = static_cast<char*>(into);
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// True when `fd` is at its end.
bool at_end(int fd) {
    char more = 0;
    for (;;) {
        const ssize_t got = ::read(fd, &more, 1);
        if (got < 0 && errno == EINTR) continue;
        return got == 0;
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Opens the copy in `file` and reads its header into `h`: true when the header is made for
// `key` and the file is as long as the header says (its pixels are not looked at).
bool open_copy(const QString& file, const Key& key, int& fd, Header& h) {
    fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!read_all(fd, &h, sizeof h)) return false;
    const auto format = static_cast<QImage::Format>(h.format);
    return std::memcmp(h.magic, MAGIC, sizeof MAGIC) == 0 && h.version == VERSION &&
           h.width == static_cast<std::uint32_t>(key.size.width()) &&
           h.height == static_cast<std::uint32_t>(key.size.height()) && h.dpr == key.dpr &&
           std::memcmp(h.source_sha256, key.source_sha256, sizeof h.source_sha256) == 0 &&
           h.format < QImage::NImageFormats && format_kept(format) &&
           h.bytes_per_line == static_cast<std::uint64_t>(h.width) * 4u &&
           h.pixel_bytes == static_cast<std::uint64_t>(h.bytes_per_line) * h.height &&
           h.pixel_bytes <= MAX_PIXEL_BYTES && static_cast<std::uint64_t>(st.st_size) == sizeof h + h.pixel_bytes;
}

// The copy in `file` when it is whole and made for `key`; null otherwise. The header is
// checked before anything is taken for the pixels, which are read straight into the
// image's own memory: no other buffer holds them at any moment.
QImage read_copy(const QString& file, const Key& key) {
    int opened = -1;
    Header h{};
    const bool matches = open_copy(file, key, opened, h);
    const FileDescriptor fd(opened);
    if (!matches) return {};
    const auto format = static_cast<QImage::Format>(h.format);
    QImage image(static_cast<int>(h.width), static_cast<int>(h.height), format);
    if (image.isNull() || static_cast<std::uint64_t>(image.bytesPerLine()) != h.bytes_per_line ||
        static_cast<std::uint64_t>(image.sizeInBytes()) != h.pixel_bytes) {
        return {};
    }
    uchar* pixels = image.bits();
    const auto n = static_cast<std::size_t>(h.pixel_bytes);
    // The file may have changed since its size was looked at: it must end where the
    // pixels do.
    if (!read_all(fd.get(), pixels, n) || !at_end(fd.get())) return {};
    if (pixel_check(pixels, n) != h.pixel_check) return {};
    return image;
}

// The name a copy of `file` is written under before it is renamed into place, less the
// characters that make it unique.
QString temporary_prefix(const QString& file) {
    return QStringLiteral(".") + QFileInfo(file).fileName() + QStringLiteral(".tmp-");
}

// Replaces the copy in `file` with `image`, made for `key`; false when it cannot be written
// (the old copy, if any, then stays, and is refused next time for its other key).
bool write_copy(const QString& file, const Key& key, const QImage& image) {
    if (!format_kept(image.format()) || image.bytesPerLine() != image.width() * 4) return false;
    Header h{};
    std::memcpy(h.magic, MAGIC, sizeof MAGIC);
    h.version = VERSION;
    h.width = static_cast<std::uint32_t>(image.width());
    h.height = static_cast<std::uint32_t>(image.height());
    h.format = static_cast<std::uint32_t>(image.format());
    h.bytes_per_line = static_cast<std::uint32_t>(image.bytesPerLine());
    h.dpr = key.dpr;
    std::memcpy(h.source_sha256, key.source_sha256, sizeof h.source_sha256);
    h.pixel_bytes = static_cast<std::uint64_t>(image.sizeInBytes());
    h.pixel_check = pixel_check(image.constBits(), static_cast<std::size_t>(h.pixel_bytes));
    // Into a fresh file beside it, then renamed over it: a reader never sees half a copy.
    // It is not flushed to disk: a copy that a power cut damages fails its check and is
    // made again.
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath())) return false;
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/") + temporary_prefix(file) +
                                        QStringLiteral("XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write_all(fd, &h, sizeof h) &&
                         write_all(fd, image.constBits(), static_cast<std::size_t>(h.pixel_bytes));
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.constData(), QFile::encodeName(file).constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

}  // namespace

namespace {

// A reader of `path` told the format its name gives (no plugin is asked to recognise it).
void name_the_format(QImageReader& reader, const QString& path) {
    const QString file = asset_path(path);
    const QByteArray format = QFileInfo(file).suffix().toLower().toLatin1();
    reader.setFileName(file);
    reader.setFormat(format);
    if (!format.isEmpty()) reader.setAutoDetectImageFormat(false);
}

}  // namespace

QImage read_picture(const QString& path, QSize scaled) {
    QImageReader reader;
    name_the_format(reader, path);
    if (scaled.isValid()) reader.setScaledSize(scaled);
    return reader.read();
}

QImage picture_at_size(const QString& path, QSize device) {
    if (!device.isValid() || device.isEmpty()) return {};
    QImageReader reader;
    name_the_format(reader, path);
    const QSize source = reader.size();
    if (source.isValid() && device.width() < source.width() && device.height() < source.height()) {
        reader.setScaledSize(device);
        return reader.read();
    }
    QImage whole = reader.read();
    if (whole.isNull() || whole.size() == device) return whole;
    // Drawn as the painter of a widget draws it: over a clear area, smooth filtering, the
    // format a pixmap of the picture has.
    if (whole.format() == QImage::Format_ARGB32) whole.convertTo(QImage::Format_ARGB32_Premultiplied);
    const bool opaque = !whole.hasAlphaChannel();
    QImage drawn(device, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull()) return {};
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(device)), whole, QRectF(whole.rect()));
    painter.end();
    return drawn;
}

namespace {

// The size a PNG file states in its first chunk (which the format requires to be IHDR, at
// byte 8: its length, its type, then the width and the height as big-endian 32-bit numbers);
// invalid when the file does not begin that way.
QSize png_header_size(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = f.read(24);
    static constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (head.size() != 24 || std::memcmp(head.constData(), SIGNATURE, 8) != 0 ||
        std::memcmp(head.constData() + 8, "\0\0\0\x0dIHDR", 8) != 0) {
        return {};
    }
    const auto number_at = [&head](int at) {
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n = (n << 8) | static_cast<unsigned char>(head[at + i]);
        return n;
    };
    const std::uint32_t width = number_at(16), height = number_at(20);
    // The format allows up to 2^31 - 1 each way; zero is not a picture.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return {};
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

}  // namespace

QSize picture_size(const QString& path) {
    // A PNG's size is read straight from its first bytes: a reader for it would bring the
    // PNG decoder's code into memory (a quarter of a millisecond at start-up) for 24 bytes.
    const QString file = asset_path(path);
    if (QFileInfo(file).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
        const QSize size = png_header_size(file);
        if (size.isValid()) return size;
    }
    QImageReader reader;
    name_the_format(reader, path);
    return reader.size();
}

QString default_picture_cache_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString picture_cache_file(const QString& cache_folder, const QString& asset) {
    // ":/assets/ui/home_reference.png" -> "<folder>/pictures/assets_ui_home_reference.png.pixels"
    QString name = asset_path(asset).mid(2);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(cache_folder).filePath(QStringLiteral("pictures/") + name + QStringLiteral(".pixels"));
}

namespace {

// Where the copy of `asset` for `key` is kept, when it may be kept at all (the picture is
// compiled into the program, a folder and a size are given); empty otherwise.
QString copy_file_for(const QString& cache_folder, const QString& asset, const Key& key) {
    const bool cacheable = key.source_sha256 != nullptr && std::strlen(key.source_sha256) == 64 &&
                           !cache_folder.isEmpty() && key.size.isValid() && !key.size.isEmpty();
    return cacheable ? picture_cache_file(cache_folder, asset) : QString();
}

Key key_of(const QString& asset, QSize device, qreal dpr) {
    return Key{device, dpr, asset_sha256(asset_path(asset).toUtf8().constData())};
}

}  // namespace

bool picture_seems_kept(const QString& cache_folder, const QString& asset, QSize device, qreal dpr) {
    const Key key = key_of(asset, device, dpr);
    const QString file = copy_file_for(cache_folder, asset, key);
    if (file.isEmpty()) return false;
    int opened = -1;
    Header h{};
    const bool matches = open_copy(file, key, opened, h);
    const FileDescriptor fd(opened);
    return matches;
}

QImage kept_picture(const QString& cache_folder, const QString& asset, QSize device, qreal dpr) {
    const Key key = key_of(asset, device, dpr);
    const QString file = copy_file_for(cache_folder, asset, key);
    return file.isEmpty() ? QImage() : read_copy(file, key);
}

CachedPicture load_scaled_picture(const QString& cache_folder, const QString& asset, QSize device, qreal dpr) {
    CachedPicture out;
    const Key key = key_of(asset, device, dpr);
    const QString file = copy_file_for(cache_folder, asset, key);
    if (!file.isEmpty()) {
        out.image = read_copy(file, key);
        if (!out.image.isNull()) {
            out.from_cache = true;
            return out;
        }
    }
    out.image = picture_at_size(asset_path(asset), device);
    if (!file.isEmpty() && !out.image.isNull()) out.stored = write_copy(file, key, out.image);
    return out;
}

KeptPictureFile::~KeptPictureFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool KeptPictureFile::read_rows(int first, int count, uchar* into) const {
    if (first < 0 || count < 0 || first > size_.height() - count) return false;
    const auto line = static_cast<std::size_t>(bytes_per_line());
    return read_all_at(fd_, into, line * static_cast<std::size_t>(count),
                       static_cast<off_t>(sizeof(Header) + line * static_cast<std::size_t>(first)));
}

QImage KeptPictureFile::read_whole() const {
    QImage image(size_, format_);
    if (image.isNull() || image.bytesPerLine() != bytes_per_line()) return {};
    return read_rows(0, size_.height(), image.bits()) ? image : QImage();
}

std::shared_ptr<const KeptPictureFile> open_kept_picture(const QString& cache_folder, const QString& asset,
                                                         QSize device, qreal dpr) {
    const Key key = key_of(asset, device, dpr);
    const QString file = copy_file_for(cache_folder, asset, key);
    return file.isEmpty() ? nullptr : open_kept_file(file, key.source_sha256, device, dpr);
}

bool write_kept_file(const QString& file, const char* key_sha256, const QImage& image, qreal dpr) {
    if (file.isEmpty() || key_sha256 == nullptr || std::strlen(key_sha256) != 64 || image.isNull()) return false;
    // What a write cut off before its rename (a crash, a kill) left beside it goes first, so
    // that the folder never grows.
    QDir folder(QFileInfo(file).absolutePath());
    const QStringList left =
        folder.entryList({temporary_prefix(file) + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : left) (void)folder.remove(name);
    return write_copy(file, Key{image.size(), dpr, key_sha256}, image);
}

std::shared_ptr<const KeptPictureFile> open_kept_file(const QString& file, const char* key_sha256, QSize device,
                                                      qreal dpr) {
    if (file.isEmpty() || key_sha256 == nullptr || std::strlen(key_sha256) != 64) return nullptr;
    const Key key{device, dpr, key_sha256};
    int opened = -1;
    Header h{};
    const bool matches = open_copy(file, key, opened, h);
    // Owned from here on: closed by the picture, or on any way out before it is made.
    std::shared_ptr<const KeptPictureFile> picture(
        new KeptPictureFile(opened, QSize(int(h.width), int(h.height)), static_cast<QImage::Format>(h.format)));
    if (!matches) return nullptr;
    // Every pixel checked through a small buffer, a whole number of the check's blocks at a
    // time; the file must end where the pixels do.
    alignas(8) unsigned char buffer[64 * 1024];
    static_assert(sizeof buffer % PixelCheck::BLOCK == 0);
    PixelCheck check;
    std::uint64_t left = h.pixel_bytes;
    auto at = static_cast<off_t>(sizeof h);
    while (left > sizeof buffer) {
        if (!read_all_at(opened, buffer, sizeof buffer, at)) return nullptr;
        check.add(buffer, sizeof buffer);
        left -= sizeof buffer;
        at += static_cast<off_t>(sizeof buffer);
    }
    const auto rest = static_cast<std::size_t>(left);
    if (!read_all_at(opened, buffer, rest, at)) return nullptr;
    const std::size_t blocks = rest - rest % PixelCheck::BLOCK;
    check.add(buffer, blocks);
    if (check.end(buffer + blocks, rest - blocks) != h.pixel_check) return nullptr;
    char more = 0;
    if (::pread(opened, &more, 1, at + static_cast<off_t>(rest)) != 0) return nullptr;
    return picture;
}

}  // namespace zirk::ui
