// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-blind symbols' shapes, drawn once into a picture that the cube
// shader reads: a texture read per pixel is far cheaper on a software
// renderer than choosing among thirteen shapes per pixel.
#pragma once

#include "view/unStyle.h"

#include <cstdint>
#include <vector>

namespace view {

// Signed distance from (x, y) to the symbol on a face spanning -1..1 (negative
// inside), y pointing up the face.
float SymbolDistance(TSymbol symbol, float x, float y);

// Every symbol's distance, sampled at the centres of an AtlasSize x AtlasSize
// grid over the face: layer after layer in the order of TSymbol, rows from
// y = -1 upwards. A byte b stands for the distance 0.5 - b / 255.
constexpr int SymbolAtlasSize = 64;
std::vector<std::uint8_t> BuildSymbolAtlas();

} // namespace view
