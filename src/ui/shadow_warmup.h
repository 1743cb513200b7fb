#pragma once
// The first box of each look that a process draws makes the picture of its shadow (kept for
// the rest of the run by the box painter), a blur worked out pixel by pixel: the first view
// with such boxes would pay for it as it opens. These are made ahead instead.
#include <QtGlobal>

#include "ui/size_classes.h"

namespace zirk::ui {

// Makes the shadows of the kit's buttons (in each of their states), cards, panels, fields
// and number badges at `vp` for a screen of pixel ratio `dpr`, those of boxes large enough
// to be drawn stretched (most are); a shadow made already costs a look-up.
void prepare_box_shadows(Viewport vp, qreal dpr);

}  // namespace zirk::ui
