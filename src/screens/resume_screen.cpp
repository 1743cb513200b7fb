// The resume screen that greets a still running game at start-up.
#include "screens/resume_screen.h"

#include <QVBoxLayout>
#include <QWidget>

#include "screens/stage_widgets.h"

namespace zirk {

void ResumeScreen::show(const json& state) {
    shell_._clear();
    QVBoxLayout* column = shell_._root(false);
    QWidget* page = column->parentWidget();

    // The three stretches share the free height equally: the words stand as one block in
    // the upper part, the two buttons as one block below them.
    column->addStretch(1);

    auto* logo = _picture(page, QStringLiteral("assets/zirk_logo.png"));
    logo->setObjectName(QStringLiteral("ResumeLogo"));
    logo->setFixedHeight(140);
    logo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(logo);

    column->addWidget(_label(page, QStringLiteral("ZIRK Dedora"), 32, ui::GOLD, true));
    column->addWidget(_label(page, QStringLiteral("Есть незавершённая игра"), 22, ui::TEXT, true));
    const bool zirk = is_zirk(state);
    auto* mode = _label(page, zirk ? QStringLiteral("ЗИРК") : QStringLiteral("КОЛХОЗ"), 18, ui::GOLD, true);
    mode->setObjectName(QStringLiteral("ResumeMode"));
    column->addWidget(mode);

    column->addStretch(1);

    ui::KitButton* resume = _button(page, QStringLiteral("ПРОДОЛЖИТЬ"), ui::ButtonKind::Primary, 64);
    resume->set_font_px(_rf(17));
    const json stored = state;
    QObject::connect(resume, &QPushButton::clicked, stage(), [this, stored] { shell_._show_game(stored); });
    column->addWidget(resume);

    ui::KitButton* fresh = _button(page, QStringLiteral("НАЧАТЬ НОВУЮ"), ui::ButtonKind::Secondary, 50);
    fresh->set_font_px(_rf(17));
    QObject::connect(fresh, &QPushButton::clicked, stage(), [this] { _confirm_start_new_game(); });
    column->addWidget(fresh);

    column->addStretch(1);
}

void ResumeScreen::_confirm_start_new_game() {
    shell_._show_premium_confirm(QStringLiteral("НОВАЯ ИГРА"),
                                 QStringLiteral("Незавершённая игра будет удалена. Начать новую игру?"),
                                 QStringLiteral("НАЧАТЬ НОВУЮ"), [this] {
                                     // The thrown-away game is not archived.
                                     shell_.files().delete_state();
                                     shell_._show_home();
                                 });
}

}  // namespace zirk
