// The command line, as a user or a script meets it: the real program, run without a display.
#include <QDir>
#include <gtest/gtest.h>
#include <string>

#include "app_process.h"

namespace {

using zirk::app_test::Outcome;
using zirk::app_test::Sandbox;

// Each case runs the real program once in a fresh Sandbox, so the check that no data folder was
// made cannot be upset by an earlier case. Passing false for with_platform is the point of the
// test: these answers must come before anything that needs a display.
TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
    const struct {
        QStringList arguments;
        // Fragments looked for one by one with contains(), so their order and the text between
        // them stay free. The version entries rely on ZIRK_VERSION being a string literal, which
        // the compiler joins to its neighbours.
        QList<QByteArray> expected;  // in the standard output
    } cases[] = {
        {{QStringLiteral("--help")}, {"Usage: zirk-dedora [options]", "--help", "--version", "--quit-after-first-frame"}},
        {{QStringLiteral("-h")}, {"Usage: zirk-dedora [options]", "--quit-after-first-frame"}},
        {{QStringLiteral("--version")}, {"zirk-dedora " ZIRK_VERSION "\n"}},
        {{QStringLiteral("-v")}, {"zirk-dedora " ZIRK_VERSION "\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Sandbox sandbox;
        const Outcome outcome = zirk::app_test::run(sandbox, c.arguments, /*with_platform=*/false);
        ASSERT_TRUE(outcome.finished);
        EXPECT_FALSE(outcome.crashed);
        EXPECT_EQ(outcome.status, 0);
        for (const QByteArray& text : c.expected) EXPECT_TRUE(outcome.out.contains(text)) << outcome.out.toStdString();
        EXPECT_EQ(outcome.err, QByteArray());
        EXPECT_FALSE(QDir(sandbox.data_dir()).exists()) << "answering the command line made the data folder";
    }
    // The version is the whole answer: one line, nothing else.
    const Sandbox sandbox;
    // The table above would let extra text through, since it only looks for fragments; this
    // comparison is exact.
    EXPECT_EQ(zirk::app_test::run(sandbox, {QStringLiteral("--version")}, false).out,
              QByteArray("zirk-dedora " ZIRK_VERSION "\n"));
}

// The cases cover unknown options, stray arguments, a value given to an option that takes none, a
// missing value, malformed or out-of-range sizes, and options that do not go together. All must
// end the same way, with status 2 and nothing on standard output.
TEST(CommandLine, AnythingElseIsOneLineOnStandardErrorAndStatusTwo) {
    const struct {
        QStringList arguments;
        // The offending part, not merely the first argument: for "--help --bogus" the line must
        // name --bogus, and the empty standard output shows that the help was not printed first.
        QByteArray named;  // what the line must point at
    } cases[] = {
        {{QStringLiteral("--frobnicate")}, "--frobnicate"},
        {{QStringLiteral("-x")}, "-x"},
        {{QStringLiteral("--help"), QStringLiteral("--bogus")}, "--bogus"},
        {{QStringLiteral("stray")}, "stray"},
        {{QStringLiteral("--quit-after-first-frame=yes")}, "--quit-after-first-frame"},
        {{QStringLiteral("--quit-after-first-frame"), QStringLiteral("game.json")}, "game.json"},
        {{QStringLiteral("--window-size")}, "--window-size"},
        {{QStringLiteral("--window-size"), QStringLiteral("big")}, "--window-size"},
        {{QStringLiteral("--window-size=0x915")}, "--window-size"},
        {{QStringLiteral("--window-size=412x-915")}, "--window-size"},
        {{QStringLiteral("--window-size=412x915x2")}, "--window-size"},
        {{QStringLiteral("--window-size=99999x915")}, "--window-size"},
        {{QStringLiteral("--window-size=+412x915")}, "--window-size"},
        {{QStringLiteral("--window-size=600x960"), QStringLiteral("--export-history=copy.json")}, "--window-size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Sandbox sandbox;
        const Outcome outcome = zirk::app_test::run(sandbox, c.arguments, /*with_platform=*/false);
        ASSERT_TRUE(outcome.finished);
        EXPECT_FALSE(outcome.crashed);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, QByteArray());
        EXPECT_TRUE(outcome.err.startsWith("zirk-dedora: ")) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.endsWith('\n'));
        // Together with the check for a final newline this proves a single line: "a\nb\n" also
        // ends in a newline but counts two.
        EXPECT_EQ(outcome.err.count('\n'), 1) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(c.named)) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains("--help")) << "the line says where the options are listed";
        EXPECT_FALSE(QDir(sandbox.data_dir()).exists()) << "a refused command line made the data folder";
    }
}

// Here run() keeps its default platform setting, because a frame has to be painted before the
// program can end.
TEST(CommandLine, QuitAfterFirstFrameStartsAndEndsCleanly) {
    // As usual, and in a window of a size asked for.
    for (const QStringList& more : {QStringList{}, QStringList{QStringLiteral("--window-size"), QStringLiteral("1920x1080")}}) {
        SCOPED_TRACE(more.join(u' ').toStdString());
        const Sandbox sandbox;
        const Outcome outcome = zirk::app_test::run(sandbox, QStringList{QStringLiteral("--quit-after-first-frame")} + more);
        // Fatal, because the exit status and output checked below mean little for a program that
        // had to be stopped.
        ASSERT_TRUE(outcome.finished) << "the app did not end after its first frame";
        EXPECT_FALSE(outcome.crashed);
        EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
        EXPECT_EQ(outcome.out, QByteArray());
        EXPECT_EQ(zirk::app_test::own_lines(outcome.err), QList<QByteArray>()) << outcome.err.toStdString();
        // It started as usual: the data folder is there, and the lock is given back on the way out.
        EXPECT_TRUE(QDir(sandbox.data_dir()).exists());
        // The check that the folder exists gives this one its meaning: without a folder the lock
        // file would be missing in any case.
        EXPECT_FALSE(QFile::exists(QDir(sandbox.data_dir()).filePath(QStringLiteral("zirk_dedora.lock"))));
    }
}

}  // namespace
