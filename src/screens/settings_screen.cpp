// The settings screen with its switches, the copy of the archive of completed games
// (saved into the user's documents; restoring opens the list of copies), the archive as a
// table for a spreadsheet (saved there too) and the clearing of the archive.
#include "screens/settings_screen.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QHBoxLayout>
#include <QtGlobal>
#include <QVBoxLayout>

#include "shell/app_files.h"

namespace zirk {

namespace {

// What the brand card says the app is: a local build for the system it runs on.
#if defined(Q_OS_ANDROID)
constexpr const char* LOCAL_BUILD_TEXT = "Локальная Android-версия";
#elif defined(Q_OS_LINUX)
// Qt defines Q_OS_LINUX on Android as well, so the Android test has to come first. With the two
// swapped, an Android build would take this text.
constexpr const char* LOCAL_BUILD_TEXT = "Локальная Linux-версия";
#else
// Any other system, Windows and macOS among them, gets a text that names no system.
constexpr const char* LOCAL_BUILD_TEXT = "Локальная версия";
#endif

// A plain column inside a card, with the given gap between its items.
QWidget* card_column(ui::Card* card, int gap, QVBoxLayout** out) {
    // The callers ignore the returned widget and work through `out`: box->parentWidget() leads
    // back to this same column, which is how they find the parent for their labels.
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    // Qt layouts start with margins taken from the style. Zeroing them keeps the column from
    // adding an inset of its own inside the card.
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(gap);
    card->add(column);
    *out = box;
    return column;
}

}  // namespace

// Builds the row without a parent. The caller has to put it into a layout, which gives it one, as
// show() does with box->addWidget. `on` sets only the state first shown; later states reach
// `action` through the switch's signal.
QWidget* SettingsScreen::_settings_toggle_row(const QString& title, const QString& subtitle, bool on,
                                              std::function<void(bool)> action) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("SettingsToggleRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(_rg(8));

    auto* words = new QWidget;
    auto* stack = new QVBoxLayout(words);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(1);
    stack->addWidget(_label(words, title, 14, ui::TEXT));
    stack->addWidget(_label(words, subtitle, 10, ui::MUTED));
    // The words have stretch 1 and the switch 0, so the text takes all the spare width and the
    // switches of a card line up at the right edge.
    line->addWidget(words, 1, Qt::AlignVCenter);

    // The switch plays no click: only kit buttons do.
    ui::KitToggle* toggle = ui::toggle(row, on, title);
    toggle->setObjectName(QStringLiteral("SettingsToggle"));
    // An empty action leaves the switch unconnected, since calling an empty std::function throws.
    // With stage() as the context object, Qt drops the connection when either the switch or the
    // stage is destroyed.
    if (action) QObject::connect(toggle, &ui::KitToggle::flipped, stage(), [action = std::move(action)](bool state) { action(state); });
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Builds the view anew at each call and reads the settings again, so the switches start from what
// is stored at that moment and not from an earlier visit.
void SettingsScreen::show() {
    shell_._clear();
    QVBoxLayout* column = shell_._root(true);
    shell_._header(QStringLiteral("НАСТРОЙКИ"), [this] { shell_._show_home(); });

    // The widget that owns the scrolled column. Cards and buttons are created as its children and
    // then placed through `column`.
    QWidget* page = column->parentWidget();
    // One pointer serves all the cards in turn: each card_column() call points it at the new
    // card's layout. Rows must therefore be added after the call for their own card and before the
    // next one.
    QVBoxLayout* box = nullptr;

    ui::Card* brand = _premium_card(page, ui::Accent::Gold);
    brand->setObjectName(QStringLiteral("SettingsBrandCard"));
    card_column(brand, 2, &box);
    box->addWidget(_label(box->parentWidget(), QStringLiteral("ZIRK Dedora"), 22, ui::GOLD, true));
    box->addWidget(_label(box->parentWidget(), QString::fromUtf8(LOCAL_BUILD_TEXT), 12, ui::MUTED, true));
    // ZIRK_VERSION has to be a macro that expands to a string literal, because QStringLiteral
    // builds its data at compile time and takes no variable.
    auto* version = _label(box->parentWidget(), QStringLiteral("Версия %1").arg(QStringLiteral(ZIRK_VERSION)), 11, ui::MUTED, true);
    version->setObjectName(QStringLiteral("SettingsVersion"));
    box->addWidget(version);
    column->addWidget(brand);

    // One record for the whole screen: every switch changes its own key and writes all of
    // it, so each write carries the current state of every switch.
    auto cfg = std::make_shared<json>(shell_.files().load_settings());
    // Makes the handler for one key. Each handler holds a share of cfg, so the record outlives
    // show() for as long as a switch is connected. Only the pointer to the key is kept, so pass a
    // string literal and never a temporary string.
    const auto switch_action = [this, cfg](const char* key) {
        return [this, cfg, key](bool on) {
            (*cfg)[key] = on;
            // A failed write undoes nothing: the switch stays flipped and the record keeps the new
            // value, so the next flip of any switch tries to write it again. For example, if
            // turning "ui_sounds" off fails and "haptics" is then flipped, that second write
            // carries both changes.
            if (shell_.files().save_settings(*cfg)) return;
            shell_._toast(QString::fromUtf8(shell_.files().settings_file_unreadable() ? SETTINGS_KEPT_FOR_RUN_MESSAGE
                                                                                      : SETTINGS_NOT_SAVED_MESSAGE));
        };
    };

    ui::Card* sound = _premium_card(page, ui::Accent::Green);
    sound->setObjectName(QStringLiteral("SettingsSoundCard"));
    card_column(sound, 8, &box);
    box->addWidget(_label(box->parentWidget(), QStringLiteral("ЗВУК И ОТКЛИК"), 12, ui::GOLD));
    // The key is named twice, once to read the state and once to store it. The two must match, or
    // the switch would show one setting and change another. The fallback of true makes a setting
    // that is not stored yet appear as on.
    box->addWidget(_settings_toggle_row(QStringLiteral("Звук кнопок"), QStringLiteral("Короткий щелчок интерфейса"),
                                        read_bool(*cfg, "ui_sounds", true), switch_action("ui_sounds")));
    box->addWidget(_premium_divider(box->parentWidget()));
    box->addWidget(_settings_toggle_row(QStringLiteral("Звуки игровых действий"),
                                        QStringLiteral("ZIRK/цветные, белый шар, штраф и Дальше"),
                                        read_bool(*cfg, "game_sounds", true), switch_action("game_sounds")));
    box->addWidget(_premium_divider(box->parentWidget()));
    box->addWidget(_settings_toggle_row(QStringLiteral("Вибрация"), QStringLiteral("Короткий отклик телефона при нажатии"),
                                        read_bool(*cfg, "haptics", true), switch_action("haptics")));
    column->addWidget(sound);

    ui::Card* game = _premium_card(page, ui::Accent::Gold);
    game->setObjectName(QStringLiteral("SettingsGameCard"));
    card_column(game, 8, &box);
    box->addWidget(_label(box->parentWidget(), QStringLiteral("ИГРА"), 12, ui::GOLD));
    // This switch only stores "confirm_finish"; nothing on this screen acts on it.
    box->addWidget(_settings_toggle_row(QStringLiteral("Подтверждать завершение"),
                                        QStringLiteral("Защита от случайного завершения игры"),
                                        read_bool(*cfg, "confirm_finish", true), switch_action("confirm_finish")));
    column->addWidget(game);

    // The two copy buttons and the table are of one kind and of the clearing button's size.
    ui::KitButton* save_copy = _button(page, QStringLiteral("СОХРАНИТЬ КОПИЮ ИСТОРИИ"), ui::ButtonKind::Secondary, 46);
    save_copy->set_font_px(_rf(14));
    QObject::connect(save_copy, &QPushButton::clicked, stage(), [this] { _save_history_copy(); });
    column->addWidget(save_copy);
    ui::KitButton* restore = _button(page, QStringLiteral("ВОССТАНОВИТЬ ИЗ КОПИИ"), ui::ButtonKind::Secondary, 46);
    restore->set_font_px(_rf(14));
    QObject::connect(restore, &QPushButton::clicked, stage(), [this] { shell_._show_history_copies(); });
    column->addWidget(restore);
    ui::KitButton* table = _button(page, QStringLiteral("ЭКСПОРТ В ТАБЛИЦУ"), ui::ButtonKind::Secondary, 46);
    table->set_font_px(_rf(14));
    QObject::connect(table, &QPushButton::clicked, stage(), [this] { _save_games_table(); });
    column->addWidget(table);

    ui::KitButton* clear = _button(page, QStringLiteral("ОЧИСТИТЬ ИСТОРИЮ ИГР"), ui::ButtonKind::Danger, 46);
    clear->set_font_px(_rf(14));
    QObject::connect(clear, &QPushButton::clicked, stage(), [this] { _confirm_clear_history(); });
    column->addWidget(clear);
    // All four buttons are held, not just the two that start background work: restoring and
    // clearing concern the same archive that a running copy or export is working from.
    for (QWidget* b : {static_cast<QWidget*>(save_copy), static_cast<QWidget*>(restore), static_cast<QWidget*>(table),
                       static_cast<QWidget*>(clear)}) {
        copy_.hold(b);
    }
}

// The files object supplies the work and copy_ runs it. The lambda receives the finished result
// and only words it for the toast.
void SettingsScreen::_save_history_copy() {
    copy_.run<HistoryCopySaved>(shell_.files().keep_history_copy_work(), [this](HistoryCopySaved& saved) {
        QString message = QString::fromStdString(history_copy_message(saved));
        // The folder is named only when a file was really written. Any other outcome shows its
        // message alone, so the user is not sent to look for a copy that is not there.
        if (saved.outcome == HistoryCopySaved::Outcome::Written) message += QLatin1Char('\n') + shell_.files().kept_folder_line();
        shell_._toast(message);
    });
}

// Goes through the same copy_ as the history copy, so both share one set of held buttons. The type
// given to run() has to be the result type of the work passed to it.
void SettingsScreen::_save_games_table() {
    copy_.run<GamesTableSaved>(shell_.files().keep_games_table_work(), [this](GamesTableSaved& saved) {
        QString message = QString::fromStdString(games_table_message(saved));
        if (saved.outcome == GamesTableSaved::Outcome::Written) message += QLatin1Char('\n') + shell_.files().kept_folder_line();
        shell_._toast(message);
    });
}

// Nothing is deleted here. The clearing sits in the callback handed to the confirmation, behind
// its "УДАЛИТЬ" button.
void SettingsScreen::_confirm_clear_history() {
    shell_._show_premium_confirm(QStringLiteral("ОЧИСТИТЬ ИСТОРИЮ"),
                                 QStringLiteral("Удалить всю историю завершённых игр? Это действие нельзя отменить."),
                                 QStringLiteral("УДАЛИТЬ"), [this] {
                                     // A missing archive counts as cleared; one that is still there
                                     // afterwards is not reported as gone.
                                     if (shell_.files().clear_history()) {
                                         // Success is told in a dialog with a button to close it,
                                         // failure in a toast. Neither path rebuilds the settings
                                         // view.
                                         shell_._show_premium_dialog(QStringLiteral("ГОТОВО"), QStringLiteral("История игр очищена."),
                                                                     QStringLiteral("ПОНЯТНО"));
                                     } else {
                                         shell_._toast(QStringLiteral("Не удалось очистить историю игр."));
                                     }
                                 });
}

}  // namespace zirk
