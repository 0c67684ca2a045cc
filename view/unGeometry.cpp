// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/unGeometry.h"

#include <cmath>
#include <numbers>

namespace view {

int CellIndexAt(float pos)
{
    return static_cast<int>(std::lround((pos + 0.84) / 0.165 / 2 + 1));
}

namespace {

// A grid family: lines at -1, -1 + step, ... 1 along the "across" axis, each
// running from -1 to 1 along the "along" axis, on the plane fixed at "plane".
// Axes are 0 = x, 1 = y, 2 = z.
void AddLines(std::vector<TLineVertex> &out, int fixedAxis, float plane, int acrossAxis, double step, int alongAxis)
{
    const int count = static_cast<int>(std::lround(2.0 / step)) + 1;
    for (int i = 0; i < count; ++i) {
        const float across = static_cast<float>(-1.0 + i * step);
        for (float along : {-1.0f, 1.0f}) {
            float p[3];
            p[fixedAxis] = plane;
            p[acrossAxis] = across;
            p[alongAxis] = along;
            out.push_back({p[0], p[1], p[2]});
        }
    }
}

} // namespace

std::vector<TLineVertex> BuildWallGrid(TWall wall)
{
    constexpr double third = 1.0 / 3.0;
    std::vector<TLineVertex> v;
    switch (wall) {
    case TWall::Back:
        AddLines(v, 2, -1, 0, third, 1); // vertical
        AddLines(v, 2, -1, 1, 0.25, 0);  // horizontal
        break;
    case TWall::Front:
        AddLines(v, 2, 1, 0, third, 1);
        AddLines(v, 2, 1, 1, third, 0);
        break;
    case TWall::Down:
        AddLines(v, 1, -1, 2, third, 0); // along x
        AddLines(v, 1, -1, 0, third, 2); // along z
        break;
    case TWall::Right:
    case TWall::Left: {
        const float x = wall == TWall::Right ? 1.0f : -1.0f;
        AddLines(v, 0, x, 2, third, 1); // vertical
        AddLines(v, 0, x, 1, third, 2); // along z
        break;
    }
    }
    return v;
}

std::vector<TRibbonVertex> BuildRibbons(const std::vector<TLineVertex> &lines)
{
    // The corners in the order of a strip (from+, from-, to+, to-), split into
    // the strip's two triangles.
    static constexpr float corners[RibbonVerticesPerLine][2] = {{0, 1}, {0, -1}, {1, 1}, {1, 1}, {0, -1}, {1, -1}};
    std::vector<TRibbonVertex> ribbons;
    ribbons.reserve(lines.size() / 2 * RibbonVerticesPerLine);
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const TLineVertex &a = lines[i], &b = lines[i + 1];
        for (const auto &c : corners)
            ribbons.push_back({a.x, a.y, a.z, b.x, b.y, b.z, c[0], c[1]});
    }
    return ribbons;
}

std::vector<TLitVertex> BuildCube()
{
    constexpr float h = CubeSize / 2;
    // Each face: outward normal and two in-plane axes u, v with u x v = normal,
    // so that corners taken in (-,-), (+,-), (+,+), (-,+) order run counter-clockwise.
    struct TFace {
        float n[3], u[3], v[3];
    };
    static constexpr TFace faces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    std::vector<TLitVertex> out;
    for (const TFace &f : faces) {
        auto corner = [&](float su, float sv) {
            TLitVertex c{};
            c.px = h * (f.n[0] + su * f.u[0] + sv * f.v[0]);
            c.py = h * (f.n[1] + su * f.u[1] + sv * f.v[1]);
            c.pz = h * (f.n[2] + su * f.u[2] + sv * f.v[2]);
            c.nx = f.n[0], c.ny = f.n[1], c.nz = f.n[2];
            return c;
        };
        const TLitVertex a = corner(-1, -1), b = corner(1, -1), c = corner(1, 1), d = corner(-1, 1);
        out.insert(out.end(), {a, b, c, a, c, d});
    }
    return out;
}

namespace {

// The side of a truncated cone between two rings (y1 above y2), facing outwards,
// with the normals of the slanted surface.
void AddConeSide(std::vector<TLitVertex> &out, int slices, float y1, float r1, float y2, float r2)
{
    const float slope = (r1 - r2) / (y1 - y2); // radius gained per unit of height
    const float len = std::sqrt(1 + slope * slope);
    for (int i = 0; i < slices; ++i) {
        const double a0 = 2 * std::numbers::pi * i / slices, a1 = 2 * std::numbers::pi * (i + 1) / slices;
        auto at = [&](double a, float y, float r) {
            const float s = static_cast<float>(std::sin(a)), c = static_cast<float>(std::cos(a));
            return TLitVertex{r * s, y, r * c, s / len, -slope / len, c / len};
        };
        // Angle grows from +z towards +x: seen from outside that runs clockwise
        // at the top, so the winding is top(a1), top(a0), bottom(a0) ...
        const TLitVertex t0 = at(a0, y1, r1), t1 = at(a1, y1, r1), b0 = at(a0, y2, r2), b1 = at(a1, y2, r2);
        out.insert(out.end(), {t1, t0, b0, t1, b0, b1});
    }
}

// A flat annulus (inner radius 0 gives a disc) at height y facing up or down.
void AddRing(std::vector<TLitVertex> &out, int slices, float y, float rIn, float rOut, bool up)
{
    const float ny = up ? 1.0f : -1.0f;
    for (int i = 0; i < slices; ++i) {
        const double a0 = 2 * std::numbers::pi * i / slices, a1 = 2 * std::numbers::pi * (i + 1) / slices;
        auto at = [&](double a, float r) {
            return TLitVertex{r * static_cast<float>(std::sin(a)), y, r * static_cast<float>(std::cos(a)), 0, ny, 0};
        };
        const TLitVertex i0 = at(a0, rIn), i1 = at(a1, rIn), o0 = at(a0, rOut), o1 = at(a1, rOut);
        if (up)
            out.insert(out.end(), {i0, o0, o1, i0, o1, i1});
        else
            out.insert(out.end(), {i0, o1, o0, i0, i1, o1});
    }
}

} // namespace

std::vector<TLitVertex> BuildArrow(int slices)
{
    std::vector<TLitVertex> v;
    AddRing(v, slices, 0.2f, 0.0f, 0.1f, true);              // disc closing the shaft
    AddConeSide(v, slices, 0.2f, 0.1f, -0.2f, 0.05f);         // shaft
    AddRing(v, slices, -0.2f, 0.05f, 0.1f, true);            // ring of the head's base
    AddConeSide(v, slices, -0.2f, 0.1f, -ArrowTipDepth, 0.0f); // head
    return v;
}

} // namespace view
