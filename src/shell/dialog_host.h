#pragma once
// The dialogs of the shell: the message dialog, the confirmation, the toast and the start-up
// notice, each a gold card on a dimmed overlay over the whole stage that holds the keyboard
// while it shows.
#include <functional>

#include <QString>

class QWidget;

namespace zirk {

class Shell;

class DialogHost {
public:
    explicit DialogHost(Shell& shell) : shell_(shell) {}
    DialogHost(const DialogHost&) = delete;
    DialogHost& operator=(const DialogHost&) = delete;

    // Each returns its overlay.
    QWidget* show_message(const QString& title_text, const QString& message, const QString& action_text);
    // The message dialog with a second choice above its button: `offer_text` runs
    // `offer_cb` (after the removal has been asked for, in the same press); the button of
    // `action_text` below it stays the cancelling one, which only closes the dialog.
    QWidget* show_offer(const QString& title_text, const QString& message, const QString& offer_text,
                        std::function<void()> offer_cb, const QString& action_text);
    // `confirmed_cb` runs at most once, after the overlay has been asked to go.
    QWidget* show_confirm(const QString& title_text, const QString& message, const QString& confirm_text,
                          std::function<void()> confirmed_cb);
    QWidget* toast(const QString& message);
    // What the window shows instead of the first view when the data folder is not fit to
    // open: the message over the backdrop, its one button focused; pressing it (or Escape)
    // closes it and then runs `then`, once.
    void show_startup_notice(const QString& message, const QString& button_text, std::function<void()> then);
    // After the first view: one toast for a game file and a settings file that are there but
    // could not be read (each left as it is), with their paths; none when both were read.
    void tell_unreadable_files();

private:
    Shell& shell_;
};

}  // namespace zirk
