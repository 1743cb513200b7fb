// The completed-games screen: the archive, newest first, one read-only panel per game with
// its mode, when it ended, who played and the transfers that settled it (the list of panels
// is in history_list.h).
#include "screens/completed_history_screen.h"

#include <filesystem>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include <QLatin1String>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSizePolicy>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include "screens/history_list.h"
#include "storage/archive_games.h"
#include "storage/data_files.h"
#include "ui/buttons.h"
#include "ui/labels.h"

namespace zirk {

// ---- The screen ----

namespace {

// A wrapped label whose height follows its width. A column aligned to its top gives each
// item the height of its size hint, which for a wrapped label is that of some other width:
// this one's hint is its height at its own width, so that the list under it gets its own.
class Notice : public QWidget {
public:
    explicit Notice(ui::KitLabel* label) : label_(label) {
        label_->setParent(this);
        label_->setWordWrap(true);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return label_->heightForWidth(width); }
    QSize sizeHint() const override { return QSize(0, heightForWidth(width() > 0 ? width() : 360)); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        label_->setGeometry(rect());
        if (event->oldSize().width() != width()) updateGeometry();
    }

private:
    ui::KitLabel* label_;
};

// What the read of the archive hands to the screen: the archive as the views read it and the
// texts of every panel, both made off the interface thread.
struct LoadedHistory {
    ArchivedGames archive;
    HistoryEntries entries;
};

// What a read that failed (no memory) shows: the archive could not be read.
LoadedHistory unreadable_history() {
    LoadedHistory failed;
    failed.archive.condition = ArchiveCondition::unreadable;
    return failed;
}

}  // namespace

void CompletedHistoryScreen::show() {
    shell_._clear();
    QVBoxLayout* column = shell_._root(true);
    shell_._header(QStringLiteral("ИСТОРИЯ ИГР"), [this] { shell_._show_home(); });

    // The archive is read on a thread of its own, entry by entry, of each game only what its
    // panel shows; meanwhile the list's place says so and the view stays live.
    auto* loading = _label(column->parentWidget(), QStringLiteral("Загрузка истории…"), 16, ui::MUTED, true);
    loading->setObjectName(QStringLiteral("HistoryLoading"));
    column->addWidget(loading);
    const QPointer<QWidget> place(loading);
    const ArchiveSource folder = shell_.files().archive_source();
    read_.start<LoadedHistory>(
        [folder](std::stop_token stop) {
            // Of each game only its panel's texts are kept, made as soon as it is read.
            LoadedHistory loaded;
            loaded.archive = load_archived_games(folder, stop, [&loaded](const ArchivedGame& game) {
                loaded.entries.add(history_entry_texts(game));
            });
            return loaded;
        },
        [this, place](LoadedHistory& loaded) {
            if (place) fill(place, loaded.archive, std::move(loaded.entries));
        },
        unreadable_history());
}

template <class Archive, class Entries>
void CompletedHistoryScreen::fill(QWidget* place, const Archive& archive, Entries entries) {
    auto* column = qobject_cast<QVBoxLayout*>(place->parentWidget() != nullptr ? place->parentWidget()->layout() : nullptr);
    if (column == nullptr) return;
    QWidget* page = place->parentWidget();
    int at = column->indexOf(place);
    place->hide();
    place->deleteLater();
    const auto add = [column, &at](QWidget* w) { column->insertWidget(at++, w); };
    const auto notice = [this, page, &add](const QString& text, const char* name) {
        auto* label = _label(page, text, 14, ui::MUTED, true);
        label->setObjectName(QLatin1String(name));
        add(new Notice(label));
    };
    if (archive.condition == ArchiveCondition::unreadable) {
        notice(QString::fromUtf8(HISTORY_UNREADABLE_MESSAGE), "HistoryUnreadable");
        return;
    }
    const std::string& aside = shell_.files().history_set_aside();
    if (!aside.empty()) notice(QString::fromStdString(set_aside_message(aside)), "HistorySetAside");
    if (archive.entries == 0) {
        auto* empty = _label(page, QStringLiteral("Сохранённых игр пока нет"), 16, ui::MUTED, true);
        empty->setObjectName(QStringLiteral("HistoryEmpty"));
        add(empty);
        return;
    }
    if (archive.unread > 0) {
        notice(QStringLiteral("Не удалось прочитать игр: %1. Они сохранены в файле без изменений.").arg(archive.unread),
               "HistoryUnread");
    }
    // An archive of nothing but entries that are not games shows no panel.
    if (entries.texts.empty()) return;
    ui::KitButton* statistics = _button(page, QStringLiteral("СТАТИСТИКА ИГРОКОВ"), ui::ButtonKind::Secondary, 46);
    statistics->setObjectName(QStringLiteral("HistoryStatistics"));
    statistics->set_font_px(_rf(14));
    QObject::connect(statistics, &QPushButton::clicked, stage(), [this] { shell_._show_statistics(); });
    add(statistics);
    add(history_list(this, std::move(entries), column->spacing(), shell_.current_scroll().data()));
}

}  // namespace zirk

