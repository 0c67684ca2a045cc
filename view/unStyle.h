// SPDX-License-Identifier: GPL-3.0-or-later
// The look of the board: every colour the viewer paints, in one table. The
// game's colours are identities (lines are runs of one colour, saved games
// store them) and the arrow's is a state; this table says how each is shown.
// Another look (symbols beside the colours, say) changes only this table and
// the code that draws from it.
#pragma once

#include "game/unAlgo.h"
#include "game/unMove.h"
#include "view/unGeometry.h"

#include <array>

namespace view {

// Shapes drawn on the faces of a cube when symbols are on (the colour-blind
// aid); the numbers are the cube shader's.
enum class TSymbol {
    Disc, Ring, Square, Diamond, Plus, Cross, TriangleUp, TriangleDown, BarAcross, BarUpright, TwoDots, Frame, FourDots
};
constexpr int SymbolCount = 13;

struct TStyle {
    game::TColor Background;
    // A cube's shown colour by its palette index.
    std::array<game::TColor, game::PaletteSize> Cubes;
    // A cube's symbol by its palette index: colours that look alike to many
    // eyes (navy and blue, maroon and red, teal and aqua, green and lime, olive
    // and yellow) get shapes far apart.
    std::array<TSymbol, game::PaletteSize> Symbols;
    // A line about to be removed, in the flash's on phase.
    game::TColor Flash;
    // The arrow by TArrowState: unset, free, full; and its opacity.
    std::array<game::TColor, 3> Arrow;
    float ArrowAlpha;
    // The target column's mark on the floor or on its top cube, and its opacity.
    game::TColor Marker;
    float MarkerAlpha;
    // Opacity of the arrow and the mark where cubes stand in front of them.
    float HiddenAlpha;
    // Wall lines by TWall, red, green, blue in 0..1.
    std::array<std::array<float, 3>, WallCount> Walls;

    // A colour outside the palette (a hand-edited saved game) shows as itself.
    constexpr game::TColor CubeColor(game::TColor stored) const
    {
        const int i = game::PaletteIndex(stored);
        return i >= 0 ? Cubes[i] : stored;
    }
    // The symbol's number for a stored colour; -1 outside the palette.
    constexpr int SymbolOf(game::TColor stored) const
    {
        const int i = game::PaletteIndex(stored);
        return i >= 0 ? static_cast<int>(Symbols[i]) : -1;
    }
    constexpr game::TColor ArrowColor(game::TArrowState state) const { return Arrow[static_cast<int>(state)]; }
    constexpr const std::array<float, 3> &WallColor(TWall wall) const { return Walls[static_cast<int>(wall)]; }
};

// The game's own look: each palette colour shown as itself on a deep blue.
inline constexpr TStyle Style = {
    0x00A48300, // red 0, green 131, blue 164
    game::Palette,
    {TSymbol::Disc, TSymbol::Diamond, TSymbol::TriangleUp, TSymbol::Square, TSymbol::Plus, TSymbol::Cross,
     TSymbol::FourDots, TSymbol::TwoDots, TSymbol::BarAcross, TSymbol::Ring, TSymbol::Frame, TSymbol::BarUpright,
     TSymbol::TriangleDown}, // red, fuchsia, teal, blue, green, yellow, black, gray, aqua, lime, maroon, olive, navy
    game::clWhite,
    {game::clSilver, game::clLime, game::clRed},
    0.75f,
    game::clWhite,
    0.5f,
    0.3f,
    {{
        {0.498039f, 1.0f, 0.0f}, // back
        {0.85f, 0.85f, 0.95f},   // down
        {1.0f, 0.0f, 0.0f},      // right
        {0.0f, 1.0f, 1.0f},      // left
        {0.0f, 0.0f, 1.0f},      // front
    }},
};

} // namespace view
