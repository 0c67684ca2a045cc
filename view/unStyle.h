// SPDX-License-Identifier: GPL-3.0-or-later
// The looks of the board: every colour the viewer paints and the side panel
// shows, one table per theme. The game's colours are identities (lines are
// runs of one colour, saved games store them) and the arrow's is a state; a
// theme says how each is shown. Switching themes changes only what is drawn.
#pragma once

#include "game/unAlgo.h"
#include "game/unMove.h"
#include "view/unGeometry.h"

#include <array>
#include <string_view>

namespace view {

// Shapes drawn on the faces of a cube when symbols are on (the colour-blind
// aid); the numbers are the cube shader's.
enum class TSymbol {
    Disc, Ring, Square, Diamond, Plus, Cross, TriangleUp, TriangleDown, BarAcross, BarUpright, TwoDots, Frame, FourDots
};
constexpr int SymbolCount = 13;

// A cube's symbol by its palette index, the same in every theme so that a
// shape always names the same colour: colours that look alike to many eyes
// (navy and blue, maroon and red, teal and aqua, green and lime, olive and
// yellow) get shapes far apart.
// red, fuchsia, teal, blue, green, yellow, black, gray, aqua, lime, maroon, olive, navy
inline constexpr std::array<TSymbol, game::PaletteSize> Symbols = {
    TSymbol::Disc,  TSymbol::Diamond,    TSymbol::TriangleUp,  TSymbol::Square,    TSymbol::Plus,
    TSymbol::Cross, TSymbol::FourDots,   TSymbol::TwoDots,     TSymbol::BarAcross, TSymbol::Ring,
    TSymbol::Frame, TSymbol::BarUpright, TSymbol::TriangleDown};

// The symbol's number for a stored colour; -1 outside the palette.
constexpr int SymbolOf(game::TColor stored)
{
    const int i = game::PaletteIndex(stored);
    return i >= 0 ? static_cast<int>(Symbols[i]) : -1;
}

// A colour from its red, green and blue, in the 0x00BBGGRR order of TColor.
constexpr game::TColor RgbColor(int r, int g, int b) { return static_cast<game::TColor>(r | g << 8 | b << 16); }

// The side panel's colours: the main window builds the panel and paints it from these.
struct TPanelColors {
    game::TColor Background;
    game::TColor Caption;  // "Your score", "Time left", the level
    game::TColor Score;    // the score's digits
    game::TColor Hint;     // the hint for the first move
    game::TColor Progress; // the turn clock's bar
};

// What covers the board while the game is paused.
struct TCoverColors {
    game::TColor Fill;
    int FillAlpha; // 0..255: dark enough that the board cannot be studied
    game::TColor Text;
};

struct TTheme {
    // The theme's name in settings.ini and in its menu entry's name, act_theme_<Key>.
    std::string_view Key;
    game::TColor Background;
    // A cube's shown colour by its palette index.
    std::array<game::TColor, game::PaletteSize> Cubes;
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
    TPanelColors Panel;
    TCoverColors Cover;

    // A colour outside the palette (a hand-edited saved game) shows as itself.
    constexpr game::TColor CubeColor(game::TColor stored) const
    {
        const int i = game::PaletteIndex(stored);
        return i >= 0 ? Cubes[i] : stored;
    }
    constexpr game::TColor ArrowColor(game::TArrowState state) const { return Arrow[static_cast<int>(state)]; }
    constexpr const std::array<float, 3> &WallColor(TWall wall) const { return Walls[static_cast<int>(wall)]; }
};

// A wall line's colour from red, green and blue in 0..255.
constexpr std::array<float, 3> WallRgb(int r, int g, int b)
{
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f};
}

// The game's own look: each palette colour shown as itself on a deep blue.
inline constexpr TTheme ClassicTheme = {
    "classic",
    0x00A48300, // red 0, green 131, blue 164
    game::Palette,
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
    {0x00A48300, game::clYellow, game::clBlue, game::clWhite, game::clNavy},
    {RgbColor(0, 20, 30), 245, game::clYellow},
};

// The same colours on a near-black, for dim rooms: the walls keep their hues,
// dimmed, so the sides are still told apart; black cubes turn charcoal so that
// they do not sink into the background.
inline constexpr TTheme DarkTheme = {
    "dark",
    RgbColor(24, 26, 32),
    {game::clRed, game::clFuchsia, game::clTeal, game::clBlue, game::clGreen, game::clYellow, RgbColor(64, 64, 72),
     game::clGray, game::clAqua, game::clLime, game::clMaroon, game::clOlive, game::clNavy},
    game::clWhite,
    {RgbColor(170, 170, 180), RgbColor(90, 220, 90), RgbColor(235, 70, 60)},
    0.75f,
    RgbColor(235, 235, 235),
    0.5f,
    0.3f,
    {{
        WallRgb(96, 150, 64),   // back
        WallRgb(140, 140, 160), // down
        WallRgb(170, 64, 64),   // right
        WallRgb(56, 140, 150),  // left
        WallRgb(64, 84, 170),   // front
    }},
    {RgbColor(34, 37, 44), RgbColor(240, 200, 80), RgbColor(130, 176, 255), RgbColor(215, 215, 220),
     RgbColor(70, 110, 200)},
    {RgbColor(10, 10, 14), 245, RgbColor(240, 200, 80)},
};

// For colour-blind players: the 13 colours are hues of published
// colour-blind-safe palettes (Okabe and Ito's; Tol's bright and muted sets),
// each at the lightness that keeps every pair apart under protanopia,
// deuteranopia and tritanopia as well as for normal eyes, on black and against
// the white flash. Each keeps its place's hue family, lighter or darker as its
// name says, so that the board still reads as the same game.
inline constexpr TTheme ContrastTheme = {
    "contrast",
    game::clBlack,
    {
        RgbColor(173, 75, 2),    // red: vermilion
        RgbColor(162, 82, 128),  // fuchsia: reddish purple
        RgbColor(19, 115, 84),   // teal: bluish green
        RgbColor(75, 125, 177),  // blue
        RgbColor(6, 75, 21),     // green: dark green
        RgbColor(195, 186, 0),   // yellow
        RgbColor(48, 48, 48),    // black: charcoal
        RgbColor(138, 138, 138), // gray
        RgbColor(69, 167, 219),  // aqua: sky blue
        RgbColor(123, 219, 126), // lime: light green
        RgbColor(136, 34, 85),   // maroon: wine
        RgbColor(157, 144, 62),  // olive: sand
        RgbColor(3, 30, 43),     // navy: dark sky blue
    },
    game::clWhite,
    {RgbColor(200, 200, 200), RgbColor(86, 180, 233), RgbColor(230, 159, 0)},
    0.8f,
    game::clWhite,
    0.6f,
    0.35f,
    {{
        WallRgb(210, 210, 210), // back
        WallRgb(255, 255, 255), // down
        WallRgb(170, 170, 170), // right
        WallRgb(170, 170, 170), // left
        WallRgb(130, 130, 130), // front
    }},
    {game::clBlack, game::clYellow, game::clWhite, game::clWhite, RgbColor(86, 180, 233)},
    {game::clBlack, 250, game::clYellow},
};

// In the order of the menu; the first is the start-up look.
inline constexpr std::array<const TTheme *, 3> Themes = {&ClassicTheme, &DarkTheme, &ContrastTheme};

// The theme of a key from settings.ini; the classic one for an unknown or
// empty key (a file from an older or newer version).
constexpr const TTheme &ThemeByKey(std::string_view key)
{
    for (const TTheme *theme : Themes)
        if (theme->Key == key)
            return *theme;
    return ClassicTheme;
}

} // namespace view
