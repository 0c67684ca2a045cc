// SPDX-License-Identifier: GPL-3.0-or-later
// Picking by geometry: what the viewer shows at a pixel, found from the
// matrix the scene draws with, without drawing or reading pixels back.
//
// It answers as a depth-tested drawing of the shown objects would: a ray
// through each pixel centre meets the cubes' boxes and the arrow's triangles
// on their front faces (back faces are culled), only between the near and
// far planes; the wall lines are ribbons as wide on the screen as the line
// shader makes them (lineWidth, reaching half a width beyond each end), at
// the depth it gives them. The nearest wins; at equal depth what is drawn
// later: cubes over walls, the arrow over both. The target mark is a guide
// and is never hit.
#pragma once

#include "game/unMove.h"
#include "view/unGeometry.h"

#include <array>

namespace view {

// Column-major, the layout of OpenGL and of QMatrix4x4::constData().
using TMatrix4 = std::array<float, 16>;

// What the viewer shows, and how.
struct TPickScene {
    TMatrix4 viewProj{};                       // world to clip space
    int width = 1, height = 1;                 // the frame as drawn, in pixels
    float lineWidth = 2;                       // the wall lines' width in those pixels
    std::array<bool, game::CellCount> cubes{}; // shown cubes, by TBoard::Index
    std::array<bool, WallCount> walls{};
    bool arrow = false;
    std::array<float, 3> arrowAt{}; // the arrow's position
};

struct TPickResult {
    enum TKind { Nothing, Cube, Wall, Arrow } Kind = Nothing;
    game::TCellRef Cell;         // Kind == Cube
    TWall WallHit = TWall::Down; // Kind == Wall
};

// The nearest shown object at the pixels within one pixel of (x, y), pixel
// indices of the frame (width x height) with y down; pixels outside the frame
// are left out.
TPickResult Pick(const TPickScene &scene, int x, int y);
// The same over the pixels from (left, top) to (right, bottom), both included.
TPickResult Pick(const TPickScene &scene, int left, int top, int right, int bottom);

} // namespace view
