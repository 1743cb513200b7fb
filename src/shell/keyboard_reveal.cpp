// The keyboard-safe number fields: zero handling and the reveal sequence.
#include "shell/keyboard_reveal.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "screens/shell.h"
#include "shell/scaffold.h"

namespace zirk {

namespace {

// Whether typing brings up a keyboard over the window (a phone, a tablet) rather than coming
// from one outside it (a desktop). Without the service the device is taken to have one.
bool has_on_screen_keyboard(const Services& services) {
    return services.keyboard == nullptr || services.keyboard->present();
}

// Lets the layout requests made so far take effect, so that positions and the scroll
// range are up to date before a field is brought into view.
void settle_layouts(QScrollArea* scroll) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QWidget* content = scroll->widget()) {
        if (QLayout* layout = content->layout()) layout->activate();
    }
    // The scroll area sizes its content and its range anew on a layout request.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll, &request);
}

// Zero handling and the reveal sequence of a number field, driven by its focus changes.
class NumericFieldFilter : public QObject {
public:
    NumericFieldFilter(KeyboardReveal* reveal, QLineEdit* field) : QObject(field), reveal_(reveal) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (field == nullptr || reveal_.isNull()) return false;
        if (event->type() == QEvent::FocusIn) {
            if (field->text().trimmed() == QLatin1String("0")) field->clear();
            reveal_->reveal(field);
        } else if (event->type() == QEvent::FocusOut) {
            if (field->text().trimmed().isEmpty()) {
                field->setText(QStringLiteral("0"));
                field->setCursorPosition(1);
            }
            reveal_->hide_spacer(field);
        }
        return false;
    }

private:
    QPointer<KeyboardReveal> reveal_;
};

// Scrolls the smallest distance that brings the whole of `field` into the visible area
// (its top, when it is taller than the area).
void scroll_into_view(QScrollArea* scroll, QWidget* field) {
    QWidget* content = scroll->widget();
    if (content == nullptr || !content->isAncestorOf(field)) return;
    QScrollBar* bar = scroll->verticalScrollBar();
    const int top = field->mapTo(content, QPoint(0, 0)).y();
    const int bottom = top + field->height();
    const int shown_top = bar->value();
    const int shown_height = scroll->viewport()->height();
    if (top < shown_top) {
        bar->setValue(top);
    } else if (bottom > shown_top + shown_height) {
        bar->setValue(std::min(top, bottom - shown_height));
    }
}

}  // namespace

int KeyboardReveal::reserved_height() const {
    // A keyboard outside the window (a desktop) covers nothing: no room is kept for it.
    if (!has_on_screen_keyboard(shell_.services())) return 0;
    return std::max(220, static_cast<int>(std::lround(shell_.stage()->height() * 0.44)));
}

QWidget* KeyboardReveal::ensure_spacer() {
    if (!keyboard_spacer_.isNull()) return keyboard_spacer_;
    auto* spacer = new QWidget;
    spacer->setObjectName(QStringLiteral("KeyboardSafeSpace"));
    spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
    spacer->setMinimumSize(0, 0);
    spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (QVBoxLayout* column = scaffold_.screen()) column->addWidget(spacer);
    keyboard_spacer_ = spacer;
    return spacer;
}

void KeyboardReveal::reveal(QLineEdit* field) {
    if (scaffold_.scroll().isNull() || field == nullptr) return;
    // Without a keyboard on the screen the field the player clicked stays where it is.
    if (!has_on_screen_keyboard(shell_.services())) return;
    keyboard_focus_ = field;
    ensure_spacer()->setMinimumHeight(reserved_height());
    QPointer<QLineEdit> target(field);
    if (shell_.services().scheduler == nullptr) return;
    shell_.services().scheduler->after_frame(shell_.stage(), [this, target] { run_step(target, 1); });
}

void KeyboardReveal::run_step(QPointer<QLineEdit> field, int step) {
    QScrollArea* scroll = scaffold_.scroll().data();
    const bool live = scroll != nullptr && !field.isNull();
    const auto bring_into_view = [&] {
        settle_layouts(scroll);
        scroll_into_view(scroll, field.data());
    };
    if (step == 1) {
        if (live) bring_into_view();
        shell_.services().scheduler->after(REVEAL_FIRST_WAIT_SECONDS, shell_.stage(), [this, field] { run_step(field, 2); });
    } else if (step == 2) {
        if (live && field->hasFocus()) {
            QWidget* spacer = ensure_spacer();
            spacer->setMinimumHeight(reserved_height());
            bring_into_view();
            QScrollBar* bar = scroll->verticalScrollBar();
            const int extra = static_cast<int>(std::lround(0.72 * std::max(spacer->height(), spacer->minimumHeight())));
            bar->setValue(bar->value() + extra);
        }
        shell_.services().scheduler->after(REVEAL_SECOND_WAIT_SECONDS, shell_.stage(), [this, field] { run_step(field, 3); });
    } else {
        if (live && field->hasFocus()) bring_into_view();
    }
}

void KeyboardReveal::hide_spacer(QLineEdit* field) {
    if (field != nullptr && keyboard_focus_.data() == field) keyboard_focus_ = nullptr;
    if (!keyboard_spacer_.isNull()) keyboard_spacer_->setMinimumHeight(0);
}

void KeyboardReveal::keep_in_sight(QWidget* first, QWidget* last) {
    if (!has_on_screen_keyboard(shell_.services()) || scaffold_.scroll().isNull() || first == nullptr) return;
    ensure_spacer()->setMinimumHeight(reserved_height());
    if (shell_.services().scheduler == nullptr) return;
    QPointer<QWidget> top_widget(first), bottom_widget(last != nullptr ? last : first);
    shell_.services().scheduler->after_frame(shell_.stage(), [this, top_widget, bottom_widget] {
        QScrollArea* scroll = scaffold_.scroll().data();
        if (scroll == nullptr || top_widget.isNull() || bottom_widget.isNull()) return;
        settle_layouts(scroll);
        QWidget* content = scroll->widget();
        if (content == nullptr || !content->isAncestorOf(top_widget) || !content->isAncestorOf(bottom_widget)) return;
        const int top = top_widget->mapTo(content, QPoint(0, 0)).y();
        const int bottom = bottom_widget->mapTo(content, QPoint(0, bottom_widget->height())).y();
        // The part of the scroll area the keyboard leaves in sight.
        QWidget* stage = shell_.stage();
        QWidget* viewport = scroll->viewport();
        const int keyboard_top = stage->height() - reserved_height();
        const int shown = std::clamp(keyboard_top - viewport->mapTo(stage, QPoint(0, 0)).y(), 0, viewport->height());
        QScrollBar* bar = scroll->verticalScrollBar();
        if (top < bar->value() || bottom - top > shown) {
            bar->setValue(top);  // taller than what is in sight: its top at the top
        } else if (bottom > bar->value() + shown) {
            bar->setValue(bottom - shown);
        }
    });
}

void KeyboardReveal::release_room() {
    if (keyboard_focus_.isNull() && !keyboard_spacer_.isNull()) keyboard_spacer_->setMinimumHeight(0);
}

void KeyboardReveal::prepare_numeric_input(QLineEdit* field) {
    if (field == nullptr) return;
    // The numeric on-screen keyboard, with a minus sign.
    field->setInputMethodHints(field->inputMethodHints() | Qt::ImhFormattedNumbersOnly);
    field->installEventFilter(new NumericFieldFilter(this, field));
}

void KeyboardReveal::forget() {
    keyboard_spacer_ = nullptr;
    keyboard_focus_ = nullptr;
}

}  // namespace zirk
