// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/unHintMark.h"

#include "view/unScene.h"
#include "view/unSymbols.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using game::TCellRef;

namespace view {

namespace {

// Draws a hint over the 3-D scene with QPainter, and paints a single flat cube face on request.
// The scene owns the marked pair of cells; the overlay widget keeps no copy, but reads the pair
// and projects both cells through the scene's current camera at each paint. The overlay therefore
// has to be repainted when the view changes, which FollowHintMark does from the scene's paintGL.
// Colours arrive packed with red in the lowest byte and are unpacked here for Qt.
QColor ToQColor(game::TColor c, int alpha = 255)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF),
                  alpha);
}

} // namespace

// --- the scene's part ----------------------------------------------------------

void TScene::SetHintMark(const TCellRef &from, const TCellRef &to)
{
    FHintMark = std::pair{from, to};
    if (!FHintMarkLayer) {
        // Made at the first hint and then reused; the scene is its parent widget and deletes it.
        FHintMarkLayer = new THintMarkLayer(*this);
        FHintMarkLayer->lower(); // under the window's layers: a pause covers it too
    }
    FHintMarkLayer->setGeometry(rect());
    FHintMarkLayer->show();
    FHintMarkLayer->update();
}

void TScene::ClearHintMark()
{
    // With the pair gone, FollowHintMark leaves the hidden layer alone until the next SetHintMark.
    FHintMark.reset();
    if (FHintMarkLayer)
        FHintMarkLayer->hide();
}

void TScene::FollowHintMark()
{
    if (FHintMarkLayer && FHintMark) {
        FHintMarkLayer->setGeometry(rect());
        FHintMarkLayer->update();
    }
}

// --- the layer ---------------------------------------------------------------

THintMarkLayer::THintMarkLayer(TScene &scene) : QWidget(&scene), FScene(scene)
{
    setObjectName(QStringLiteral("HintMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void THintMarkLayer::paintEvent(QPaintEvent *)
{
    const auto mark = FScene.HintMark();
    if (!mark)
        return;
    const auto [from, to] = *mark;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TTheme &theme = FScene.Theme();
    // A cube's drawn size where it stands: the distance to the cell above it.
    const auto ring = [&](const TCellRef &cell, game::TColor color) {
        const QPointF at = FScene.ProjectCell(cell.X, cell.Y, cell.Z);
        const QPointF above = FScene.ProjectCell(cell.X, cell.Y + 1, cell.Z);
        // Cells projected 40 pixels apart give a radius of 32 and a pen of about 5.3; at 5 pixels
        // apart the minimums of 6 and 2 apply.
        const double r = std::max(6.0, 0.8 * std::hypot(above.x() - at.x(), above.y() - at.y()));
        QPen pen(ToQColor(color), std::max(2.0, r / 6));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, r, r);
        return std::pair{at, r};
    };
    ring(from, theme.Flash);
    const auto [at, r] = ring(to, theme.ArrowColor(game::TArrowState::Free));
    // An arrow pointing down into the landing cell: there the cube goes.
    QPainterPath arrow;
    const double w = r / 2;
    // Widget y grows downwards, so subtracting moves up. With r = 32 the tip is 35.2 above the
    // centre, the head's base 51.2 and the shaft's top 75.2.
    arrow.moveTo(at.x(), at.y() - r * 1.1);
    arrow.lineTo(at.x() - w, at.y() - r * 1.1 - w);
    arrow.lineTo(at.x() - w / 3, at.y() - r * 1.1 - w);
    arrow.lineTo(at.x() - w / 3, at.y() - r * 1.1 - 2.5 * w);
    arrow.lineTo(at.x() + w / 3, at.y() - r * 1.1 - 2.5 * w);
    arrow.lineTo(at.x() + w / 3, at.y() - r * 1.1 - w);
    arrow.lineTo(at.x() + w, at.y() - r * 1.1 - w);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(ToQColor(theme.ArrowColor(game::TArrowState::Free)));
    p.drawPath(arrow);
}

void PaintCubeFace(QPainter &painter, const QRectF &rect, game::TColor stored, const TTheme &theme, bool symbols)
{
    const game::TColor shown = theme.CubeColor(stored);
    const QColor face = ToQColor(shown);
    painter.fillRect(rect, face);
    painter.setPen(QPen(face.darker(180), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the one-pixel outline inside rect instead of straddling its edge.
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    // Looked up from the stored colour, not the themed one, so a theme cannot change which symbol
    // a cube carries.
    const int symbol = SymbolOf(stored);
    if (!symbols || symbol < 0)
        return;
    const int size = std::max(1, static_cast<int>(std::min(rect.width(), rect.height())));
    // Perceived brightness from 0 to 1: pure green gives 0.587 and gets dark ink, pure red 0.299
    // and gets light ink.
    const double light = 0.299 * face.redF() + 0.587 * face.greenF() + 0.114 * face.blueF();
    const QColor ink = light > 0.45 ? QColor(0, 0, 0, 204) : QColor(255, 255, 255, 204);
    QImage shape(size, size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            // Pixel centres over the face's -1..1, y pointing up.
            const float x = (2.0f * static_cast<float>(col) + 1.0f) / static_cast<float>(size) - 1.0f;
            // For size 4 the rows give 0.75, 0.25, -0.25 and -0.75.
            const float y = 1.0f - (2.0f * static_cast<float>(row) + 1.0f) / static_cast<float>(size);
            if (SymbolDistance(static_cast<TSymbol>(symbol), x, y) < 0)
                shape.setPixelColor(col, row, ink);
        }
    // Centres the square symbol in an oblong rect: 30 by 20 leaves 5 pixels on the left and right.
    painter.drawImage(QPointF(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0), shape);
}

} // namespace view
