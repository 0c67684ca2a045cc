// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/unPick.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using game::BoardSize;
using game::CellCount;

namespace view {

namespace {

struct TV3 {
    double x, y, z;
};
TV3 operator+(TV3 a, TV3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TV3 operator-(TV3 a, TV3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TV3 operator*(TV3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(TV3 a, TV3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TV3 Cross(TV3 a, TV3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

struct TV4 {
    double x, y, z, w;
};
TV4 Mix(TV4 a, TV4 b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

TV4 Transform(const TMatrix4 &m, TV4 p)
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12] * p.w, m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13] * p.w,
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] * p.w, m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15] * p.w};
}

// A plane a . p + d = 0 of world points: row r of the matrix plus k times row s.
struct TPlane {
    TV3 a;
    double d;
};
TPlane Rows(const TMatrix4 &m, int r, double k, int s)
{
    return {{m[r] + k * m[s], m[4 + r] + k * m[4 + s], m[8 + r] + k * m[8 + s]}, m[12 + r] + k * m[12 + s]};
}
TV3 Meet(const TPlane &p, const TPlane &q, const TPlane &r)
{
    const TV3 qr = Cross(q.a, r.a), rp = Cross(r.a, p.a), pq = Cross(p.a, q.a);
    return (qr * p.d + rp * q.d + pq * r.d) * (-1 / Dot(p.a, qr));
}

// A wall line's ribbon on the screen: from its end s0 (pixels from the
// frame's centre, y up) along dir for length pixels, at the depths z0 and z1
// (NDC) of its ends, as the line shader places it.
struct TRibbon {
    double s0x, s0y, dirX, dirY, length, z0, z1;
    TWall wall;
};

// The line shader's placement, step by step, so that both agree.
bool PlaceRibbon(const TPickScene &scene, const TLineVertex &from, const TLineVertex &to, TWall wall, TRibbon &out)
{
    TV4 p0 = Transform(scene.viewProj, {from.x, from.y, from.z, 1});
    TV4 p1 = Transform(scene.viewProj, {to.x, to.y, to.z, 1});
    constexpr double eps = 1e-4;
    if (p0.w < eps && p1.w < eps)
        return false;
    if (p0.w < eps)
        p0 = Mix(p0, p1, (eps - p0.w) / (p1.w - p0.w));
    else if (p1.w < eps)
        p1 = Mix(p1, p0, (eps - p1.w) / (p0.w - p1.w));
    const double halfW = scene.width * 0.5, halfH = scene.height * 0.5;
    const double s0x = p0.x / p0.w * halfW, s0y = p0.y / p0.w * halfH;
    double dx = p1.x / p1.w * halfW - s0x, dy = p1.y / p1.w * halfH - s0y;
    const double length = std::hypot(dx, dy);
    if (length > 1e-6) {
        dx /= length;
        dy /= length;
    } else {
        dx = 1;
        dy = 0;
    }
    out = {s0x, s0y, dx, dy, length, p0.z / p0.w, p1.z / p1.w, wall};
    return true;
}

const std::vector<TLitVertex> &ArrowMesh()
{
    static const std::vector<TLitVertex> mesh = BuildArrow();
    return mesh;
}

const std::vector<TLineVertex> &WallLines(TWall wall)
{
    static const std::array<std::vector<TLineVertex>, WallCount> lines = [] {
        std::array<std::vector<TLineVertex>, WallCount> all;
        for (int w = 0; w < WallCount; ++w)
            all[w] = BuildWallGrid(static_cast<TWall>(w));
        return all;
    }();
    return lines[static_cast<int>(wall)];
}

// The nearest hit so far: depth in NDC, and the drawing order (walls 0, cubes
// 1, the arrow 2) that settles equal depths as the depth test LEQUAL does.
struct TNearest {
    double depth = std::numeric_limits<double>::infinity();
    int order = -1;
    TPickResult hit;

    void Offer(double z, int drawOrder, const TPickResult &what)
    {
        if (z < -1 || z > 1)
            return; // clipped by the near or the far plane
        if (z < depth || (z == depth && drawOrder >= order)) {
            depth = z;
            order = drawOrder;
            hit = what;
        }
    }
};

// Where the ray through one pixel centre meets the shown objects first.
TNearest PickPixel(const TPickScene &scene, const std::vector<TRibbon> &ribbons, int px, int py)
{
    TNearest nearest;
    // The pixel centre on the screen, from the frame's centre, y up.
    const double qx = px + 0.5 - scene.width * 0.5, qy = scene.height * 0.5 - (py + 0.5);
    const double half = scene.lineWidth * 0.5;
    for (const TRibbon &r : ribbons) {
        // The ribbon reaches half a width beyond each end.
        const double rx = qx - r.s0x, ry = qy - r.s0y;
        const double along = rx * r.dirX + ry * r.dirY + half, across = ry * r.dirX - rx * r.dirY;
        const double span = r.length + 2 * half;
        if (along < 0 || along > span || std::abs(across) > half)
            continue;
        TPickResult wall;
        wall.Kind = TPickResult::Wall;
        wall.WallHit = r.wall;
        nearest.Offer(r.z0 + (r.z1 - r.z0) * along / span, 0, wall);
    }

    // The ray from the near plane (t = 0) to the far plane (t = 1): the world
    // points whose clip coordinates have x / w and y / w of the pixel centre,
    // where z = -w and where z = w.
    const double nx = 2 * (px + 0.5) / scene.width - 1, ny = 1 - 2 * (py + 0.5) / scene.height;
    const TMatrix4 &m = scene.viewProj;
    const TPlane across = Rows(m, 0, -nx, 3), upright = Rows(m, 1, -ny, 3);
    const TV3 origin = Meet(across, upright, Rows(m, 2, 1, 3));
    const TV3 dir = Meet(across, upright, Rows(m, 2, -1, 3)) - origin;
    const auto depthAt = [&](double t) {
        const TV3 p = origin + dir * t;
        const TV4 clip = Transform(scene.viewProj, {p.x, p.y, p.z, 1});
        return clip.z / clip.w;
    };

    // Cubes: where the ray enters the box, on a face turned to the camera.
    // Entering behind the near plane, it would leave through a culled face.
    constexpr double h = CubeSize / 2;
    for (int i = 0; i < CellCount; ++i) {
        if (!scene.cubes[i])
            continue;
        const game::TCellRef cell{i / (BoardSize * BoardSize) + 1, i / BoardSize % BoardSize + 1, i % BoardSize + 1};
        const double centre[3] = {CellPos(cell.X), CellPos(cell.Y), CellPos(cell.Z)};
        const double o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
        double enter = -std::numeric_limits<double>::infinity(), leave = std::numeric_limits<double>::infinity();
        for (int a = 0; a < 3 && enter <= leave; ++a) {
            const double lo = centre[a] - h, hi = centre[a] + h;
            if (d[a] == 0) {
                if (o[a] < lo || o[a] > hi)
                    leave = -1; // parallel to the slab and outside it
                continue;
            }
            const double t1 = (lo - o[a]) / d[a], t2 = (hi - o[a]) / d[a];
            enter = std::max(enter, std::min(t1, t2));
            leave = std::min(leave, std::max(t1, t2));
        }
        if (enter > leave || enter < 0 || enter > 1)
            continue;
        TPickResult cube;
        cube.Kind = TPickResult::Cube;
        cube.Cell = cell;
        nearest.Offer(depthAt(enter), 1, cube);
    }

    // The arrow: its front-facing triangles (Moller and Trumbore's test).
    if (scene.arrow) {
        const TV3 at{scene.arrowAt[0], scene.arrowAt[1], scene.arrowAt[2]};
        const std::vector<TLitVertex> &mesh = ArrowMesh();
        double first = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k + 2 < mesh.size(); k += 3) {
            const TV3 a = at + TV3{mesh[k].px, mesh[k].py, mesh[k].pz};
            const TV3 e1 = at + TV3{mesh[k + 1].px, mesh[k + 1].py, mesh[k + 1].pz} - a;
            const TV3 e2 = at + TV3{mesh[k + 2].px, mesh[k + 2].py, mesh[k + 2].pz} - a;
            const TV3 p = Cross(dir, e2);
            const double det = Dot(e1, p); // -dir . (e1 x e2): positive on a face turned to the camera
            if (det <= 0)
                continue;
            const TV3 s = origin - a;
            const double u = Dot(s, p) / det;
            if (u < 0 || u > 1)
                continue;
            const TV3 q = Cross(s, e1);
            const double v = Dot(dir, q) / det;
            if (v < 0 || u + v > 1)
                continue;
            const double t = Dot(e2, q) / det;
            if (t >= 0 && t <= 1)
                first = std::min(first, t);
        }
        if (first <= 1) {
            TPickResult arrow;
            arrow.Kind = TPickResult::Arrow;
            nearest.Offer(depthAt(first), 2, arrow);
        }
    }
    return nearest;
}

} // namespace

TPickResult Pick(const TPickScene &scene, int x, int y)
{
    return Pick(scene, x - 1, y - 1, x + 1, y + 1);
}

TPickResult Pick(const TPickScene &scene, int left, int top, int right, int bottom)
{
    std::vector<TRibbon> ribbons;
    for (int w = 0; w < WallCount; ++w) {
        if (!scene.walls[w])
            continue;
        const std::vector<TLineVertex> &lines = WallLines(static_cast<TWall>(w));
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
            TRibbon r;
            if (PlaceRibbon(scene, lines[i], lines[i + 1], static_cast<TWall>(w), r))
                ribbons.push_back(r);
        }
    }
    TNearest best;
    for (int py = std::max(top, 0); py <= std::min(bottom, scene.height - 1); ++py)
        for (int px = std::max(left, 0); px <= std::min(right, scene.width - 1); ++px) {
            const TNearest here = PickPixel(scene, ribbons, px, py);
            if (here.depth < best.depth)
                best = here;
        }
    return best.hit;
}

} // namespace view
