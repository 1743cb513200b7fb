#pragma once
// What the files of the game screen share besides the screen's class: the texts and values
// both a build and an update in place put into the view.
#include <initializer_list>

#include <QString>

#include "core/game.h"
#include "core/record.h"

class QWidget;

namespace zirk {

// The values of the two metric panels: the ZIRK bank and prices, or the KOLHOZ white-ball
// price and the player who pays.
struct MetricValues {
    QString left, right;
};
MetricValues metric_values(GameMode mode, const json& state, const json& target);

// A row of controls sharing its width equally, `gap` apart: at least `height` high, or, with
// `exactly`, that high with controls of a fixed height.
QWidget* controls_row(const QString& name, int height, int gap, bool exactly, std::initializer_list<QWidget*> items);

// The heights and fonts of the controls of a layout: the scoring row, ДАЛЬШЕ, РЕВЕРС and
// ОТМЕНА, and the log button with ЗАВЕРШИТЬ ИГРУ.
struct ControlSizes {
    int action_h;
    int action_font;
    int single_color_font;  // the one coloured ball's button of a KOLHOZ game
    int next_h;
    int next_font;
    int secondary_h;
    int secondary_font;
    int service_h;
    int service_font;
};

}  // namespace zirk
