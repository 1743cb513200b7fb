// The real program on the settlement view (which keeps the screen on) after its first frame,
// where the session bus cannot help: no bus at all, or a bus without a screen saver and
// without the feedback service. It says nothing and goes on as usual.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../tools/screenshots/sample_games.h"
#include "app_process.h"
#include "core/settlement.h"
#include "storage/data_files.h"

namespace {

using zirk::app_test::Outcome;
using zirk::app_test::Sandbox;

void write_settlement(const Sandbox& sandbox) {
    zirk::json game = zirk::samples::running_game("zirk", {"Иван", "Пётр", "Сергей"}, 9);
    for (int guard = 0; guard < 8 && zirk::read_int(game, "bank", 0) != 0; ++guard)
        zirk::apply_action(game, "zirk", 0, zirk::samples::sample_now("2024-05-01T21:00:00"));
    zirk::finish_game(game);
    game["app_data_id"] = zirk::APP_DATA_ID;
    ASSERT_TRUE(QDir().mkpath(sandbox.data_dir()));
    QFile file(QDir(sandbox.data_dir()).filePath(QString::fromUtf8(zirk::SAVE_PATH)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(game.dump(2)));
}

TEST(SessionBusQuiet, NoBusOrNoServicesMeansNothingSaid) {
    QProcess empty_bus;
    empty_bus.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(empty_bus.waitForStarted(10000) && empty_bus.waitForReadyRead(10000)) << "dbus-daemon did not start";
    const QString empty_bus_address = QString::fromUtf8(empty_bus.readLine()).trimmed();

    const struct {
        const char* what;
        QString address;
    } cases[] = {
        {"no session bus", QStringLiteral("unix:path=/nonexistent/zirk-test-bus")},
        {"a bus without the services", empty_bus_address},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Sandbox sandbox;
        write_settlement(sandbox);
        QProcess app;
        QProcessEnvironment env = sandbox.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), c.address);
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(ZIRK_APP_BINARY), QStringList());
        ASSERT_TRUE(app.waitForStarted(10000));
        // Well past the first frame, when the session module is loaded and asked to hold.
        QTest::qWait(1500);
        EXPECT_EQ(app.state(), QProcess::Running) << "the app ended by itself";
        app.terminate();
        const Outcome outcome = zirk::app_test::wait_for(app);
        ASSERT_TRUE(outcome.finished);
        // The one line of a machine without sound (the test machines have none) aside.
        QList<QByteArray> said = zirk::app_test::own_lines(outcome.err);
        said.removeAll(QByteArray("ZIRK Dedora: no sound device, playing silently"));
        EXPECT_EQ(said, QList<QByteArray>()) << outcome.err.toStdString();
    }
    empty_bus.terminate();
    empty_bus.waitForFinished(5000);
}

}  // namespace
