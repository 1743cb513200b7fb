// The desktop file dialogs, driven as a user would: the dialog that comes up is looked at
// and then answered (a file chosen or typed, or the dialog cancelled).
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/desktop.h"

namespace zirk::platform {
namespace {

// A home folder of its own, with a documents folder in it, for the life of the object.
class ScratchHome {
public:
    ScratchHome() : old_home_(qgetenv("HOME")), old_config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/.config")).toUtf8());
        QDir(home_.path()).mkpath(QStringLiteral("Documents"));
    }
    ~ScratchHome() {
        qputenv("HOME", old_home_);
        qputenv("XDG_CONFIG_HOME", old_config_);
    }
    QString documents() const { return home_.path() + QStringLiteral("/Documents"); }

private:
    QTemporaryDir home_;
    QByteArray old_home_;
    QByteArray old_config_;
};

// Answers the next file dialog once it is up: `look` sees it, `answer` closes it.
void when_dialog_is_up(std::function<void(QFileDialog*)> look, std::function<void(QFileDialog*)> answer) {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        look(dialog);
        answer(dialog);
    });
    poll->start();
}

void type_name_and_accept(QFileDialog* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
}

TEST(DesktopFileChooser, TheOpenDialogOffersJsonFilesFirst) {
    ScratchHome home;
    QFile file(home.documents() + QStringLiteral("/копия.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[]");
    file.close();

    DesktopFileChooser chooser;
    QString filter;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    when_dialog_is_up(
        [&](QFileDialog* d) {
            filter = d->selectedNameFilter();
            mode = d->fileMode();
        },
        [](QFileDialog* d) { type_name_and_accept(d, QStringLiteral("копия.json")); });
    EXPECT_EQ(chooser.choose_open_path(), file.fileName());
    EXPECT_EQ(filter, QStringLiteral("JSON (*.json)"));
    EXPECT_EQ(mode, QFileDialog::ExistingFile) << "a file that does not exist could be chosen to restore from";
}

TEST(DesktopFileChooser, ACancelledDialogChoosesNothing) {
    ScratchHome home;
    DesktopFileChooser chooser;
    when_dialog_is_up([](QFileDialog*) {}, [](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(chooser.choose_open_path(), QString());
}

}  // namespace
}  // namespace zirk::platform
