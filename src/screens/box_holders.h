#pragma once
// A plain widget holding a vertical or horizontal box without margins, for screens that
// assemble rows and columns of kit widgets.
#include <QBoxLayout>
#include <QWidget>

namespace zirk {

inline QWidget* make_box(Qt::Orientation direction, int spacing) {
    auto* holder = new QWidget;
    QBoxLayout* layout = direction == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(holder))
                                                   : static_cast<QBoxLayout*>(new QHBoxLayout(holder));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return holder;
}

inline QBoxLayout* box_of(QWidget* holder) {
    return holder ? qobject_cast<QBoxLayout*>(holder->layout()) : nullptr;
}

}  // namespace zirk
