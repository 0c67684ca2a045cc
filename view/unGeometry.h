// SPDX-License-Identifier: GPL-3.0-or-later
// Vertex data of the scene, free of any GL call: the five wall grids, the cube
// and the target arrow.
//
// World coordinates: right-handed, y up, the box spans -1..1 on every axis and
// the camera starts on the +z side. Cell n (1..6) of any axis is centred at
// CellPos(n); the cube of Board[X, Y, Z] stands at (CellPos(X), CellPos(Y),
// CellPos(Z)). The cells' pitch is 0.33, so the cubes sit slightly off the
// grid lines (pitch 1/3) and off the box's centre.
#pragma once

#include <array>
#include <vector>

namespace view {

// The scene's positions are single precision; computing in long double first
// gives the same floats as the cubes' stored positions everywhere.
inline float CellPos(int n)
{
    return static_cast<float>((n - 1) * 0.165L * 2 - 0.84L);
}

// Nearest cell index of a position along one axis; inverse of CellPos.
int CellIndexAt(float pos);

// Interleaved position + normal, the layout of the lit meshes.
struct TLitVertex {
    float px, py, pz;
    float nx, ny, nz;
};

struct TLineVertex {
    float x, y, z;
};

enum class TWall { Back, Down, Right, Left, Front };
constexpr int WallCount = 5;

// Pairs of end points, one pair a line, each line running from -1 to 1.
std::vector<TLineVertex> BuildWallGrid(TWall wall);

// A line drawn as a ribbon of two triangles, widened on screen by the vertex
// shader: every corner carries both end points, which end it sits at
// (0 = from, 1 = to) and which side (+1, -1).
struct TRibbonVertex {
    float fromX, fromY, fromZ;
    float toX, toY, toZ;
    float end, side;
};
constexpr int RibbonVerticesPerLine = 6;

// The ribbons of a list of end-point pairs, in the same order.
std::vector<TRibbonVertex> BuildRibbons(const std::vector<TLineVertex> &lines);

constexpr float CubeSize = 0.2f;
// 12 triangles, counter-clockwise seen from outside, centred at the origin.
std::vector<TLitVertex> BuildCube();

// Arrow pointing down, relative to its position: tapered shaft from +0.2
// (radius 0.1, closed by a disc) to -0.2 (radius 0.05), cone head from -0.2
// (radius 0.1, closed by a ring 0.05..0.1) to its tip at -0.5.
constexpr float ArrowTipDepth = 0.5f;
std::vector<TLitVertex> BuildArrow(int slices = 24);

} // namespace view
