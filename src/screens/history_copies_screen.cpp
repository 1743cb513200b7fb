// The list of the kept copies of the archive, and the way to any other file.
#include "screens/history_copies_screen.h"

#include <vector>

#include <QFile>
#include <QVBoxLayout>

namespace zirk {

namespace {

// "2024-05-01 21:30  •  Игр: 3": when the copy was saved and how many games it holds.
QString copy_title(const HistoryCopyFound& copy) {
    QString when = QString::fromStdString(copy.saved_at).left(16);
    when.replace(QLatin1Char('T'), QLatin1Char(' '));
    return QStringLiteral("%1  •  Игр: %2").arg(when).arg(copy.games);
}

}  // namespace

void HistoryCopiesScreen::show() {
    shell_._clear();
    QVBoxLayout* column = shell_._root(true);
    QWidget* page = column->parentWidget();
    shell_._header(QStringLiteral("КОПИИ ИСТОРИИ"), [this] { shell_._show_settings(); });

    const std::vector<HistoryCopyFound> copies = shell_.files().kept_history_copies();
    if (copies.empty()) {
        auto* none = _label(page, QStringLiteral("Копий пока нет. Они появятся здесь после «СОХРАНИТЬ КОПИЮ ИСТОРИИ»."), 14,
                            ui::MUTED, true);
        none->setObjectName(QStringLiteral("HistoryCopiesEmpty"));
        column->addWidget(none);
    }
    for (const HistoryCopyFound& copy : copies) {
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
    const QString copy = chooser->choose_open_path();
    if (copy.isEmpty()) return;  // cancelled
    _restore_from(copy);
}

}  // namespace zirk
