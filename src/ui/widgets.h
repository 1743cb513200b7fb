#pragma once
// The whole interface kit, family by family. Builders take the window's Viewport first and
// return a new parentless widget (callers add it to a layout or container); kit widgets paint
// themselves with box_painter, and none uses style sheets.
//
// Sizing: kit widgets report sizeHint() == their combined minimum size, so in Qt box layouts
// they get their minimum unless they expand (the same rule as PanelVBox / MarginBox).
#include "ui/buttons.h"
#include "ui/cards.h"
#include "ui/fields.h"
#include "ui/kit.h"
#include "ui/labels.h"
#include "ui/scroll_bar.h"
