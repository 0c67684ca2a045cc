// SPDX-License-Identifier: GPL-3.0-or-later
// What the viewer draws over the box outside its 3-D pass: the hint's mark
// (a ring round the cube to pick up, a ring and an arrow where it lands) and
// a cube's face as the side panel shows it. Both take their colours from
// the theme, so a theme or symbols switched on change them as they change the box.
#pragma once

#include "game/unAlgo.h"
#include "view/unStyle.h"

#include <QWidget>

class QPainter;
class QRectF;

namespace view {

class TScene;

// Laid over the scene, hidden while no hint is marked; clicks go through.
class THintMarkLayer : public QWidget {
public:
    explicit THintMarkLayer(TScene &scene);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TScene &FScene;
};

// A cube's face in the theme's colour for a stored colour, with its symbol
// when symbols are on (dark on light colours, light on dark ones, as the box
// draws them), filling rect.
void PaintCubeFace(QPainter &painter, const QRectF &rect, game::TColor stored, const TTheme &theme, bool symbols);

} // namespace view
