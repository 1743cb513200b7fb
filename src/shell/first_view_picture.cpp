#include "shell/first_view_picture.h"

#include <span>
#include <string>
#include <utility>

#include <sys/stat.h>

#include <QBackingStore>
#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QtGlobal>

#include "asset_hashes.h"
#include "core/game.h"
#include "screens/stage_pictures.h"
#include "ui/first_frame.h"
#include "ui/picture_cache.h"

namespace zirk {

namespace {

// Raised when anything the key is made of changes its meaning.
constexpr const char* KEY_FORMAT = "zirk first view picture 1";

const char* view_word(FirstView view) { return view == FirstView::Resume ? "resume" : "settlement"; }

// The widget the live view paints in its first frame, which the picture stands for.
const char* shown_widget(FirstView view) {
    return view == FirstView::Resume ? "ResumeLogo" : "SettlementResults";
}

QSize device_size(const QWidget& stage) {
    const qreal dpr = stage.devicePixelRatioF();
    return QSize(qRound(stage.width() * dpr), qRound(stage.height() * dpr));
}

// A file's or folder's identity and last change, or that it is missing.
void add_stat(QByteArray& key, const QByteArray& path) {
    struct stat st {};
    key += path;
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0) {
        key += " -\n";
        return;
    }
    key += ' ' + QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino)) + ' ' +
           QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec)) + '\n';
}

QByteArray environment(const char* name) { return qgetenv(name); }

// The font configuration as it stands, without asking it: its files and folders, the
// folders of fonts, and its caches, which it brings up to date whenever fonts change.
void add_font_configuration(QByteArray& key) {
    const QByteArray home = environment("HOME");
    QByteArray config = environment("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = home + "/.config";
    QByteArray cache = environment("XDG_CACHE_HOME");
    if (cache.isEmpty()) cache = home + "/.cache";
    QByteArray data = environment("XDG_DATA_HOME");
    if (data.isEmpty()) data = home + "/.local/share";
    key += "FONTCONFIG_FILE=" + environment("FONTCONFIG_FILE") + " FONTCONFIG_PATH=" +
           environment("FONTCONFIG_PATH") + " FONTCONFIG_SYSROOT=" + environment("FONTCONFIG_SYSROOT") + '\n';
    for (const QByteArray& path :
         {QByteArray("/etc/fonts"), QByteArray("/etc/fonts/fonts.conf"), QByteArray("/etc/fonts/conf.d"),
          QByteArray("/etc/fonts/local.conf"), config + "/fontconfig", config + "/fontconfig/fonts.conf",
          config + "/fontconfig/conf.d", QByteArray("/usr/share/fonts"), QByteArray("/usr/local/share/fonts"),
          data + "/fonts", home + "/.fonts", QByteArray("/var/cache/fontconfig"), cache + "/fontconfig",
          environment("FONTCONFIG_FILE")}) {
        if (!path.isEmpty()) add_stat(key, path);
    }
}

// Draws the kept picture over the whole stage, one to one in device pixels.
class ViewPictureLayer : public QWidget {
public:
    ViewPictureLayer(QWidget* stage, FirstView view, std::shared_ptr<const ui::KeptPictureFile> file)
        : QWidget(stage), file_(std::move(file)) {
        setObjectName(QString::fromLatin1(FIRST_VIEW_PICTURE_NAME));
        setProperty(FIRST_VIEW_SHOWS_PROPERTY, QString::fromLatin1(shown_widget(view)));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(stage->rect());
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        // What is not the picture (the stage's size or ratio changed, the file cut short from
        // outside) shows the stage's dark ground; the live view follows at once.
        if (device_size(*this) == file_->size()) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            if (draw_picture_file(p, QRectF(rect()), *file_, event->rect(), devicePixelRatioF())) return;
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillRect(event->rect(), QColor(0x05, 0x0a, 0x08));
    }

private:
    std::shared_ptr<const ui::KeptPictureFile> file_;
};

}  // namespace

QString first_view_picture_file(const QString& cache_folder, FirstView view) {
    if (cache_folder.isEmpty()) return {};
    return QDir(cache_folder).filePath(QStringLiteral("views/") + QString::fromLatin1(view_word(view)) + QStringLiteral(".pixels"));
}

QByteArray first_view_key(FirstView view, const json& stored, const json& settings, const QWidget& stage) {
    // A record that cannot be written out as it is read (it never is, being read as JSON)
    // has no key, and so no picture.
    std::string stored_text, settings_text;
    try {
        stored_text = view == FirstView::Resume ? std::string(is_zirk(stored) ? "mode zirk" : "mode kolhoz")
                                                : stored.dump();
        settings_text = settings.dump();
    } catch (const json::exception&) {
        return {};
    }
    QByteArray key(KEY_FORMAT);
    key += '\n';
    key += view_word(view);
    key += '\n';
    key += QByteArray::fromStdString(stored_text) + '\n';
    key += QByteArray::fromStdString(settings_text) + '\n';
    const QSize device = device_size(stage);
    key += QByteArray::number(stage.width()) + 'x' + QByteArray::number(stage.height()) + ' ' +
           QByteArray::number(device.width()) + 'x' + QByteArray::number(device.height()) + " ratio " +
           QByteArray::number(stage.devicePixelRatioF(), 'g', 17) + '\n';
    const QScreen* screen = stage.screen();
    key += "dpi " + QByteArray::number(screen != nullptr ? screen->logicalDotsPerInch() : 0.0, 'g', 17) + '\n';
    key += "platform " + QGuiApplication::platformName().toUtf8() + " qt " + QByteArray(qVersion()) + '\n';
    add_stat(key, QByteArray("/proc/self/exe"));
    for (const AssetHash& asset : asset_hashes()) key += QByteArray(asset.path) + ' ' + asset.sha256 + '\n';
    key += "font " + QGuiApplication::font().toString().toUtf8() + '\n';
    key += "locale " + QLocale().name().toUtf8() + '\n';
    add_font_configuration(key);
    return QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
}

FirstViewPicture::~FirstViewPicture() { wait_for_write(); }

void FirstViewPicture::wait_for_write() {
    if (writer_.joinable()) writer_.join();
}

bool FirstViewPicture::show(FirstView view, const QString& cache_folder, const QByteArray& key,
                            std::function<void()> build) {
    const QString file = first_view_picture_file(cache_folder, view);
    if (file.isEmpty() || key.size() != 64 || showing()) return false;
    std::shared_ptr<const ui::KeptPictureFile> picture =
        ui::open_kept_file(file, key.constData(), device_size(stage_), stage_.devicePixelRatioF());
    if (!picture) return false;
    build_ = std::move(build);
    picture_ = new ViewPictureLayer(&stage_, view, std::move(picture));
    picture_->show();
    ui::at_first_frame(&stage_, [this] { build_now(); });
    return true;
}

void FirstViewPicture::build_now() {
    if (!showing()) return;
    // The picture goes before the live view is built, so that nothing of it is left behind.
    delete picture_.data();
    std::function<void()> build = std::move(build_);
    build_ = nullptr;
    if (build) build();
    // Its layouts placed at once, before any input of the window is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void FirstViewPicture::keep_next_frame(FirstView view, const QString& cache_folder, const QByteArray& key,
                                       std::function<bool()> still_sure) {
    if (cache_folder.isEmpty() || key.size() != 64) return;
    QPointer<QWidget> stage(&stage_);
    ui::at_first_frame(&stage_, [this, stage, view, cache_folder, key, still_sure = std::move(still_sure)] {
        if (stage.isNull() || (still_sure && !still_sure())) return;
        keep(view, cache_folder, key);
    });
}

void FirstViewPicture::keep(FirstView view, const QString& cache_folder, const QByteArray& key) {
    // The frame just put on screen, as the window's backing store holds it.
    QBackingStore* store = stage_.backingStore();
    QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image || writer_.joinable()) return;
    const auto* frame = static_cast<const QImage*>(device);
    const QSize size = device_size(stage_);
    if (frame->size() != size) return;
    // A copy of its own: the backing store is painted into again by the next frame.
    QImage pixels = frame->copy(QRect(QPoint(0, 0), size));
    if (pixels.isNull()) return;
    const qreal dpr = stage_.devicePixelRatioF();
    writer_ = std::thread([file = first_view_picture_file(cache_folder, view), key, pixels = std::move(pixels), dpr] {
        (void)ui::write_kept_file(file, key.constData(), pixels, dpr);
    });
}

}  // namespace zirk
