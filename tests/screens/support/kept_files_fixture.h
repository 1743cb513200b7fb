#pragma once
// The settings screen over the user's documents, where the app keeps the copies of the
// history and the spreadsheet tables it saves: for the tests of those files, on the
// controller fixture.
#include <filesystem>
#include <initializer_list>
#include <string>

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "screens/support/controller_fixture.h"
#include "storage/data_files.h"

namespace zirk::testing {

class KeptFilesTest : public ControllerTest {
protected:
    void open() {
        start(412, 915);
        c()._show_settings();
        pump();
    }
    // The folder the files are kept in, and a file of it.
    QString kept(const QString& name = {}) const {
        const QString folder = QDir(folders.documents_folder).filePath(QStringLiteral("ZIRK Dedora"));
        return name.isEmpty() ? folder : QDir(folder).filePath(name);
    }
    QStringList kept_names() const { return QDir(kept()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    static std::string bytes_of(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return "(missing)";
        return f.readAll().toStdString();
    }
    // Completes the games into the archive as the settlement screen does.
    void archive(std::initializer_list<json> games) {
        for (json g : games) ASSERT_TRUE(append_history(std::filesystem::path(data_dir().toStdString()), g));
    }
};

}  // namespace zirk::testing
