// The players' statistics over the archive of completed games.
//
// The archive is read as the completed-games screen reads it (storage/archive_games.h): it is
// walked once, of each game only the mode, the time and the players are built, and every
// game is handed to the statistics of its mode and to those of all games as it comes, so
// the three modes are known after one reading and switching between them reads nothing.
// Above the panels, a card charts the running totals of the five leading players.
// A panel per player: the first ones are made with the view, the rest as the list is
// scrolled towards them (the panels, the chart's card and their stack are in
// statistics_panels.h).
#include "screens/statistics_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QVBoxLayout>

#include "screens/box_holders.h"
#include "screens/built_out_of_sight.h"
#include "screens/statistics_panels.h"
#include "storage/archive_games.h"
#include "storage/data_files.h"
#include "ui/buttons.h"
#include "ui/labels.h"

namespace zirk {

namespace {

// Panels made with the view; more come in batches of as many as the list nears its end.
constexpr std::size_t PANEL_BATCH = 12;

// What the list of panels needs while it is being made: the panels still to come and where
// they go.
struct PanelList {
    std::vector<PlayerStats> players;
    std::size_t built = 0;
    ui::Accent accent = ui::Accent::Green;
};

// What the read of the archive hands to the screen, all of it made off the interface thread.
struct LoadedStatistics {
    bool empty = true;
    bool unreadable = false;
    std::array<Statistics, 3> by_mode;
    std::array<ChartPicture, 3> charts;
};

// What a read that failed (no memory) shows: the archive could not be read.
LoadedStatistics unreadable_statistics() {
    LoadedStatistics failed;
    failed.unreadable = true;
    return failed;
}

}  // namespace

void StatisticsScreen::show() {
    // The view is there at once, with "Загрузка истории…" until the archive, read on a
    // thread of its own, has been summed up. The read starts first, and runs while the view
    // is made.
    loading_ = true;
    const ArchiveSource folder = shell_.files().archive_source();
    read_.start<LoadedStatistics>(
        [folder](std::stop_token stop) {
            LoadedStatistics out;
            const ArchivedSummaries archive = load_archived_summaries(folder, stop);
            out.empty = archive.entries == 0;
            out.unreadable = archive.condition == ArchiveCondition::unreadable;
            std::array<StatisticsBuilder, 3> builders{StatisticsBuilder(StatsMode::All), StatisticsBuilder(StatsMode::Zirk),
                                                      StatisticsBuilder(StatsMode::Kolhoz)};
            // The archive lists the newest game first, the order the statistics take them in.
            for (const GameSummary& game : archive.games) {
                if (stop.stop_requested()) return out;
                for (StatisticsBuilder& b : builders) b.add(game);
            }
            for (std::size_t i = 0; i < builders.size(); ++i) {
                if (stop.stop_requested()) return out;  // each mode's chart takes a while
                out.by_mode[i] = builders[i].result();
                // Asked to stop, the chart ends within a game, and what was made is dropped.
                const TotalsChart chart = totals_chart(archive.games, out.by_mode[i], TOTALS_CHART_PLAYERS, stop);
                out.charts[i] = chart_picture(chart);
            }
            return out;
        },
        [this](LoadedStatistics& loaded) {
            archive_empty_ = loaded.empty;
            archive_unreadable_ = loaded.unreadable;
            by_mode_ = std::move(loaded.by_mode);
            charts_ = std::move(loaded.charts);
            loading_ = false;
            // In the place of the loading line, under the header already there; a view left
            // meanwhile stays left.
            QWidget* place = loading_place_.data();
            auto* column = place != nullptr && place->parentWidget() != nullptr
                               ? qobject_cast<QVBoxLayout*>(place->parentWidget()->layout())
                               : nullptr;
            if (column == nullptr) return;
            {
                const BuiltOutOfSight out_of_sight(stage(), column->parentWidget());
                delete place;
                add_content(column, StatsMode::All, false);
            }
            // The column takes its height, the scroll bar its range and, by a queued call of
            // the scroll area, its place, and the column the width that leaves: all before the
            // first paint, which is then the only one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (QScrollArea* scroll = shell_.current_scroll()) QCoreApplication::sendPostedEvents(scroll, QEvent::MetaCall);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        },
        unreadable_statistics());
    build(StatsMode::All);
}

void StatisticsScreen::build(StatsMode mode, bool keep_focus) {
    shell_._clear();
    QVBoxLayout* column = shell_._root(true);
    const BuiltOutOfSight out_of_sight(stage(), column->parentWidget());
    shell_._header(QStringLiteral("СТАТИСТИКА"), [this] { shell_._show_completed_history(); });
    QWidget* page = column->parentWidget();

    if (loading_) {
        auto* loading = _label(page, QStringLiteral("Загрузка истории…"), 16, ui::MUTED, true);
        loading->setObjectName(QStringLiteral("StatisticsLoading"));
        column->addWidget(loading);
        loading_place_ = loading;
        return;
    }
    add_content(column, mode, keep_focus);
}

void StatisticsScreen::add_content(QVBoxLayout* column, StatsMode mode, bool keep_focus) {
    QWidget* page = column->parentWidget();
    if (archive_unreadable_) {
        auto* unreadable = _label(page, QString::fromUtf8(HISTORY_UNREADABLE_MESSAGE), 16, ui::MUTED, true);
        unreadable->setWordWrap(true);
        unreadable->setObjectName(QStringLiteral("StatisticsUnreadable"));
        column->addWidget(unreadable);
        return;
    }
    // An archive that is not a list is no archive, as on the completed-games screen.
    if (archive_empty_) {
        auto* empty = _label(page, QStringLiteral("Сохранённых игр пока нет"), 16, ui::MUTED, true);
        empty->setObjectName(QStringLiteral("StatisticsNoArchive"));
        column->addWidget(empty);
        return;
    }
    const Statistics& stats = by_mode_[static_cast<std::size_t>(mode)];

    // The three modes, equal in width, the chosen one in the look of a primary button; as
    // tall as the share button, a finger's width on a phone.
    QWidget* modes = make_box(Qt::Horizontal, _rg(8));
    modes->setObjectName(QStringLiteral("StatisticsModes"));
    ui::KitButton* chosen_button = nullptr;
    for (StatsMode m : {StatsMode::All, StatsMode::Zirk, StatsMode::Kolhoz}) {
        const bool chosen = m == mode;
        ui::KitButton* b = _button(modes, QString::fromStdString(stats_mode_title(m)),
                                   chosen ? ui::ButtonKind::Primary : ui::ButtonKind::Secondary, 46);
        b->set_font_px(_rf(14));
        b->setProperty("selected", chosen);
        b->setSizePolicy(QSizePolicy::Ignored, b->sizePolicy().verticalPolicy());
        if (chosen) chosen_button = b;
        if (!chosen) QObject::connect(b, &QPushButton::clicked, stage(), [this, m, b] { build(m, b->shows_focus()); });
        box_of(modes)->addWidget(b, 1);
    }
    column->addWidget(modes);
    if (keep_focus && chosen_button != nullptr) {
        // Once the new view is shown (a widget that is not yet takes no focus).
        const QPointer<ui::KitButton> to(chosen_button);
        QMetaObject::invokeMethod(
            chosen_button,
            [to] {
                if (to && to->isVisible()) to->setFocus(Qt::TabFocusReason);
            },
            Qt::QueuedConnection);
    }

    const ui::Accent accent = mode == StatsMode::Zirk ? ui::Accent::Gold : ui::Accent::Green;
    if (stats.games > 0) column->addWidget(chart_card(*this, page, charts_[static_cast<std::size_t>(mode)], accent));

    ui::KitLabel* games = _label(page, QStringLiteral("Игр: ") + QString::number(static_cast<qulonglong>(stats.games)), 15, ui::GOLD);
    games->setObjectName(QStringLiteral("StatisticsGames"));
    column->addWidget(games);

    ui::KitButton* share_button = _button(page, QStringLiteral("ПОДЕЛИТЬСЯ СТАТИСТИКОЙ"), ui::ButtonKind::Secondary, 46);
    share_button->setObjectName(QStringLiteral("StatisticsShare"));
    share_button->set_font_px(_rf(14));
    QObject::connect(share_button, &QPushButton::clicked, stage(), [this, mode] {
        share(by_mode_[static_cast<std::size_t>(mode)]);
    });

    if (stats.games == 0) {
        auto* none = _label(page, QStringLiteral("Нет игр в этом режиме"), 16, ui::MUTED, true);
        none->setObjectName(QStringLiteral("StatisticsNoGames"));
        column->addWidget(none);
        column->addWidget(share_button);
        return;
    }
    column->addWidget(share_button);

    auto* stack = new PanelStack(column->spacing());
    column->insertWidget(column->indexOf(share_button), stack);
    auto list = std::make_shared<PanelList>();
    list->players = stats.players;
    list->accent = accent;
    const QPointer<PanelStack> held(stack);
    // The next batch of panels.
    const auto more = [this, list, held] {
        if (held.isNull()) return;
        const std::size_t to = std::min(list->players.size(), list->built + PANEL_BATCH);
        std::vector<QWidget*> batch;
        for (; list->built < to; ++list->built) batch.push_back(player_panel(*this, held.data(), list->players[list->built], list->accent));
        held->add(batch);
    };
    more();
    const QPointer<QScrollArea> scroll = shell_.current_scroll();
    if (scroll.isNull() || list->built == list->players.size()) return;
    // Made as the end of what is made comes within a screen of the view.
    const auto near_end = [list, scroll, held, more] {
        if (scroll.isNull() || held.isNull() || list->built >= list->players.size()) return;
        const QWidget* viewport = scroll->viewport();
        const int end = held->mapTo(viewport, QPoint(0, held->height())).y();
        if (end < 2 * viewport->height()) more();
    };
    QScrollBar* bar = scroll->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, stack, near_end);
    QObject::connect(bar, &QScrollBar::rangeChanged, stack, near_end);
}

void StatisticsScreen::share(const Statistics& stats) {
    platform::Sharer* sharer = shell_.services().sharer;
    const platform::ShareOutcome outcome = sharer != nullptr
                                               ? sharer->share(QString::fromStdString(statistics_share_text(stats)))
                                               : platform::ShareOutcome::Failed;
    switch (outcome) {
        case platform::ShareOutcome::Copied:
            shell_._toast(QStringLiteral("Статистика скопирована. Её можно вставить в сообщение."));
            break;
        case platform::ShareOutcome::Failed:
            shell_._toast(QStringLiteral("Не удалось поделиться статистикой"));
            break;
        case platform::ShareOutcome::Offered: break;  // the system's share sheet takes it from here
    }
}

}  // namespace zirk
