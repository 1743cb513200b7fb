// The list of the kept copies of the archive, and the way to any other file.
#include "screens/history_copies_screen.h"

#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QLatin1String>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include "storage/history_copy.h"
#include "ui/buttons.h"
#include "ui/labels.h"

namespace zirk {

namespace {

const std::vector<HistoryCopyFound> NO_COPIES;

// "2024-05-01 21:30  •  Игр: 3": when the copy was saved and how many games it holds.
QString copy_title(const HistoryCopyFound& copy) {
    QString when = QString::fromStdString(copy.saved_at).left(16);
    when.replace(QLatin1Char('T'), QLatin1Char(' '));
    return QStringLiteral("%1  •  Игр: %2").arg(when).arg(copy.games);
}

}  // namespace

void HistoryCopiesScreen::show() {
    // The view is there at once, with "Загрузка копий…" in the list's place until the kept
    // copies, read on a thread of its own, have been counted; it is then made again whole,
    // as it always looks. A view left meanwhile stays left. The read starts first, and runs
    // while the view is made.
    read_while_choosing_.reset();
    read_.start<std::vector<HistoryCopyFound>>(
        // A read left (the view opened again) ends within an entry of the copy it is at.
        [work = shell_.files().kept_history_copies_work()](std::stop_token stop) { return work(std::move(stop)); },
        [this](std::vector<HistoryCopyFound>& copies) {
            if (choosing_) {
                // Not under the file dialog, whose press is still being answered: once it closes.
                read_while_choosing_ = std::move(copies);
                return;
            }
            show_read(copies);
        },
        {});
    build(nullptr);
}

void HistoryCopiesScreen::show_read(const std::vector<HistoryCopyFound>& copies) {
    if (!loading_place_ || shell_.current_view() != QLatin1String("history_copies")) return;
    // The widget of the view that had the focus (the back arrow, above all) keeps it.
    QWidget* focused = QApplication::focusWidget();
    const QString focused_name = focused != nullptr && stage()->isAncestorOf(focused) ? focused->objectName() : QString();
    build(&copies);
    if (focused_name.isEmpty()) return;
    // Once the new view is shown (a widget that is not yet takes no focus).
    const QPointer<QWidget> to(stage()->findChild<QWidget*>(focused_name));
    if (!to) return;
    QMetaObject::invokeMethod(
        to.data(),
        [to] {
            if (to && to->isVisible()) to->setFocus(Qt::TabFocusReason);
        },
        Qt::QueuedConnection);
}

void HistoryCopiesScreen::build(const std::vector<HistoryCopyFound>* copies) {
    shell_._clear();
    QVBoxLayout* column = shell_._root(true);
    QWidget* page = column->parentWidget();
    shell_._header(QStringLiteral("КОПИИ ИСТОРИИ"), [this] { shell_._show_settings(); });

    if (copies == nullptr) {
        auto* loading = _label(page, QStringLiteral("Загрузка копий…"), 16, ui::MUTED, true);
        loading->setObjectName(QStringLiteral("HistoryCopiesLoading"));
        column->addWidget(loading);
        loading_place_ = loading;
    } else if (copies->empty()) {
        auto* none = _label(page, QStringLiteral("Копий пока нет. Они появятся здесь после «СОХРАНИТЬ КОПИЮ ИСТОРИИ»."), 14,
                            ui::MUTED, true);
        none->setObjectName(QStringLiteral("HistoryCopiesEmpty"));
        column->addWidget(none);
    }
    for (const HistoryCopyFound& copy : copies != nullptr ? *copies : NO_COPIES) {
        ui::KitButton* b = _button(page, copy_title(copy), ui::ButtonKind::Secondary, 46);
        b->setObjectName(QStringLiteral("HistoryCopy"));
        b->set_font_px(_rf(14));
        const QString file = QFile::decodeName(copy.file.c_str());
        b->setToolTip(file);
        QObject::connect(b, &QPushButton::clicked, stage(), [this, file] { _restore_from(file); });
        column->addWidget(b);
        copy_.hold(b);
    }

    ui::KitButton* other = _button(page, QStringLiteral("ДРУГОЙ ФАЙЛ…"), ui::ButtonKind::Secondary, 46);
    other->setObjectName(QStringLiteral("HistoryCopyOtherFile"));
    other->set_font_px(_rf(14));
    QObject::connect(other, &QPushButton::clicked, stage(), [this] { _restore_from_other_file(); });
    column->addWidget(other);
    copy_.hold(other);
}

void HistoryCopiesScreen::_restore_from(const QString& copy) {
    copy_.run<HistoryRestored>(shell_.files().restore_history_copy_work(copy), [this](HistoryRestored& restored) {
        shell_.files().note_restored(restored);
        shell_._toast(QString::fromStdString(history_copy_message(restored)));
    });
}

void HistoryCopiesScreen::_restore_from_other_file() {
    platform::FileChooser* chooser = shell_.services().file_chooser;
    if (chooser == nullptr) return;
    choosing_ = true;
    QString copy;
    try {
        copy = chooser->choose_open_path();
    } catch (...) {
        choosing_ = false;
        throw;
    }
    choosing_ = false;
    if (std::optional<std::vector<HistoryCopyFound>> read = std::exchange(read_while_choosing_, std::nullopt)) show_read(*read);
    if (copy.isEmpty()) return;  // cancelled
    _restore_from(copy);
}

}  // namespace zirk
