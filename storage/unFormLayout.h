// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows' layouts share. Each window keeps the sizes and places it
// was drawn with at the default font size (96 DPI) and grows where a larger
// font or a longer translation needs more room: a widget's size hint is its
// drawn size or the room its text needs, whichever is larger, and Qt's layouts
// place the widgets from their hints.
#pragma once

#include <QMargins>
#include <QSize>

#include <utility>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace storage {

// The windows were drawn with fonts in pixels at 96 DPI; in points they are
// the same there and follow the desktop's font size elsewhere, as the
// system's own fonts do.
double DesignPoints(int pixels);

// The least size at which a widget shows its text whole.
QSize LeastSize(const QWidget &container);  // what its layout needs at least
QSize LeastSize(const QPushButton &button); // the caption and the style's padding round it
QSize LeastSize(const QLineEdit &edit);     // a line of its font inside the frame
QSize LeastSize(const QProgressBar &bar);   // the full bar's text inside the frame
QSize LeastSize(const QTreeWidget &list);   // every row and column, no scroll bar

// A widget of the size it was drawn with, or larger where its text needs it.
template <class TBase>
class TDesignSized : public TBase {
public:
    template <class... TArgs>
    explicit TDesignSized(QSize design, TArgs &&...args) : TBase(std::forward<TArgs>(args)...), FDesign(design)
    {
    }
    QSize sizeHint() const override { return FDesign.expandedTo(LeastSize(*this)); }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QSize FDesign;
};

// The margins of a layout inside frame that put its items where the design
// has them, measured from the frame's outer edge: the style draws the frame
// and decides its width.
QMargins Inside(const QWidget &frame, QMargins design);

} // namespace storage
