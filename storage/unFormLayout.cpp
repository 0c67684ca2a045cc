// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unFormLayout.h"

#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>

#include <algorithm>

namespace storage {

namespace {

int FrameWidth(const QWidget &w) { return w.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w); }

} // namespace

double DesignPoints(int pixels) { return pixels * 72.0 / 96.0; }

QSize LeastSize(const QWidget &container)
{
    return container.layout() ? container.layout()->totalMinimumSize() : QSize();
}

QSize LeastSize(const QPushButton &button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    // Without the caption in the option the style adds only its padding, not
    // the least width it gives every button with a caption.
    const QSize text = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
    return button.style()->sizeFromContents(QStyle::CT_PushButton, &option, text, &button);
}

QSize LeastSize(const QLineEdit &edit)
{
    // The width is the design's: a name longer than the field scrolls in it.
    return {0, edit.fontMetrics().height() + 2 * (FrameWidth(edit) + 1)};
}

QSize LeastSize(const QProgressBar &bar)
{
    const QString full = QString(bar.format())
                             .replace(QLatin1String("%p"), QStringLiteral("100"))
                             .replace(QLatin1String("%v"), QString::number(bar.maximum()))
                             .replace(QLatin1String("%m"), QString::number(bar.maximum()));
    const QSize text = bar.isTextVisible() ? bar.fontMetrics().size(0, full) : QSize();
    return text + QSize(4 * FrameWidth(bar), 2 * FrameWidth(bar));
}

QSize LeastSize(const QTreeWidget &list)
{
    const QHeaderView &header = *list.header();
    const int last = list.columnCount() - 1;
    QSize need(2 * list.frameWidth(), 2 * list.frameWidth() + header.sizeHint().height());
    // The last column takes the room that is left: only its caption counts.
    for (int i = 0; i <= last; ++i)
        need.rwidth() +=
            i < last ? header.sectionSize(i) : std::max(header.sectionSizeHint(i), header.minimumSectionSize());
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        need.rheight() += list.sizeHintForRow(row);
    return need;
}

QMargins Inside(const QWidget &frame, QMargins design)
{
    const QRect outer = frame.rect();
    const QRect inner = frame.contentsRect();
    const QMargins own(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
    const QMargins m = design - own;
    return {std::max(0, m.left()), std::max(0, m.top()), std::max(0, m.right()), std::max(0, m.bottom())};
}

} // namespace storage
