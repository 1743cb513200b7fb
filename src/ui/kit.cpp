// Font sizes and asset paths of the kit.
#include "ui/kit.h"

#include <algorithm>

#include <QFont>
#include <QWidget>

namespace zirk::ui {

void set_font_px(QWidget* w, int px) {
    if (!w) return;
    QFont f = w->font();
    f.setPixelSize(std::max(1, px));
    w->setFont(f);
}

QString asset_resource(const QString& path) {
    if (path.startsWith(QLatin1String(":/"))) return path;
    return QStringLiteral(":/") + path;
}

}  // namespace zirk::ui
