// Where the app finds its images and sounds: compiled into the program as a Qt resource
// (assets/CMakeLists.txt), so they are found wherever the app is started from.
#pragma once

#include <QString>
#include <QStringView>

namespace zirk {

// The resource path of an asset named the way the app names it: "assets/ui/ui_bg.png" gives
// ":/assets/ui/ui_bg.png". A path that already is a resource path is returned unchanged.
inline QString asset_path(QStringView relative) {
    if (relative.startsWith(u":/")) return relative.toString();
    while (relative.startsWith(u'/')) relative = relative.mid(1);
    return QStringLiteral(":/") + relative.toString();
}

}  // namespace zirk
