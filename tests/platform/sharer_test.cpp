// Sharing on the desktop: the text goes on the real clipboard of the running application.
#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/desktop.h"

namespace zirk::platform {
namespace {

TEST(DesktopSharer, PutsTheWholeTextOnTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    clipboard->setText(QStringLiteral("что-то старое"));

    DesktopSharer sharer;
    const QString result = QStringLiteral(
        "ZIRK Dedora · ЗИРК · 2026-12-02 21:07\nИван: +350 ₽\nПётр: -350 ₽\nСтол: 900 ₽\nПереводы:\nИван → Пётр: 350 ₽");
    EXPECT_EQ(sharer.share(result), ShareOutcome::Copied);
    EXPECT_EQ(clipboard->text(), result) << "the pasted text would not be the result that was shared";

    // A second share replaces the first rather than adding to it.
    const QString stats = QStringLiteral("ZIRK Dedora · статистика · ВСЕ ИГРЫ · игр: 0");
    EXPECT_EQ(sharer.share(stats), ShareOutcome::Copied);
    EXPECT_EQ(clipboard->text(), stats);
}

}  // namespace
}  // namespace zirk::platform
