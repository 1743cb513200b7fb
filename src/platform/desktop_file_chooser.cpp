// The file dialogs of a desktop system (QFileDialog); apart from the rest of the desktop
// services because only they need the widgets module.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "platform/desktop.h"

namespace zirk::platform {

namespace {

// The folder a file dialog opens in: the user's documents, else the home folder.
QString starting_folder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) return documents;
    return QDir::homePath();
}

QString run_file_dialog(QFileDialog& dialog) {
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

const QString JSON_FILTER = QStringLiteral("JSON (*.json)");

}  // namespace

QString DesktopFileChooser::choose_open_path() {
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Восстановить из копии"), starting_folder());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({JSON_FILTER, QStringLiteral("Все файлы (*)")});
    return run_file_dialog(dialog);
}

}  // namespace zirk::platform
