// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/unSymbols.h"

#include <algorithm>
#include <cmath>

namespace view {

namespace {

struct TPoint {
    float x, y;
};

float Length(float x, float y) { return std::hypot(x, y); }

// Signed distance to an upright box of half-sizes sx and sy. The first term counts only outside,
// the second only inside: for half-sizes 0.38 the centre gives -0.38 and (0.5, 0) gives 0.12.
float Box(TPoint p, float sx, float sy)
{
    const float dx = std::abs(p.x) - sx, dy = std::abs(p.y) - sy;
    return Length(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}

// An equilateral triangle, point up, of circumradius-like size r about the origin.
float Triangle(TPoint p, float r)
{
    const float k = std::sqrt(3.0f);
    p.x = std::abs(p.x) - r;
    p.y = p.y + r / k;
    // After the mirroring by abs, a point nearer the slanted side is reflected onto the base, so
    // one edge serves all three. For r = 0.5 the base lies at y = -0.289 and the tip at 0.577.
    if (p.x + k * p.y > 0.0f)
        p = {(p.x - k * p.y) / 2.0f, (-k * p.x - p.y) / 2.0f};
    p.x -= std::clamp(p.x, -2.0f * r, 0.0f);
    const float sign = p.y > 0.0f ? 1.0f : p.y < 0.0f ? -1.0f : 0.0f;
    return -Length(p.x, p.y) * sign;
}

} // namespace

float SymbolDistance(TSymbol symbol, float x, float y)
{
    const TPoint p{x, y};
    const float r2 = 0.70710678f;
    const TPoint q{(x + y) * r2, (y - x) * r2}; // turned by 45 degrees
    switch (symbol) {
    case TSymbol::Disc: return Length(x, y) - 0.45f;
    case TSymbol::Ring: return std::abs(Length(x, y) - 0.4f) - 0.1f;
    case TSymbol::Square: return Box(p, 0.38f, 0.38f);
    case TSymbol::Diamond: return Box(q, 0.36f, 0.36f);
    // The smaller of two distances joins the shapes.
    case TSymbol::Plus: return std::min(Box(p, 0.55f, 0.13f), Box(p, 0.13f, 0.55f));
    case TSymbol::Cross: return std::min(Box(q, 0.6f, 0.12f), Box(q, 0.12f, 0.6f));
    // The shift lowers the triangle by 0.08, so it spans about -0.37..0.50 and sits nearer the
    // middle of the face.
    case TSymbol::TriangleUp: return Triangle({x, y + 0.08f}, 0.5f);
    case TSymbol::TriangleDown: return Triangle({x, 0.08f - y}, 0.5f);
    case TSymbol::BarAcross: return Box(p, 0.6f, 0.14f);
    case TSymbol::BarUpright: return Box(p, 0.14f, 0.6f);
    case TSymbol::TwoDots: return std::min(Length(x - 0.3f, y), Length(x + 0.3f, y)) - 0.2f;
    // Taking abs turns the outline into a band, here from 0.27 to 0.45 from the centre along an
    // axis.
    case TSymbol::Frame: return std::abs(Box(p, 0.36f, 0.36f)) - 0.09f;
    case TSymbol::FourDots: return Length(std::abs(x) - 0.32f, std::abs(y) - 0.32f) - 0.17f;
    }
    return 1.0f;
}

std::vector<std::uint8_t> BuildSymbolAtlas()
{
    constexpr int n = SymbolAtlasSize;
    std::vector<std::uint8_t> atlas;
    atlas.reserve(static_cast<std::size_t>(n) * n * SymbolCount);
    for (int s = 0; s < SymbolCount; ++s)
        for (int row = 0; row < n; ++row)
            for (int col = 0; col < n; ++col) {
                const float x = (col + 0.5f) / n * 2 - 1, y = (row + 0.5f) / n * 2 - 1;
                const float d = SymbolDistance(static_cast<TSymbol>(s), x, y);
                // The edge, d = 0, becomes 128; clamping first keeps distances beyond 0.5 either
                // way from wrapping in the byte.
                atlas.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(0.5f - d, 0.0f, 1.0f) * 255)));
            }
    return atlas;
}

} // namespace view
