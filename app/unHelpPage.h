// SPDX-License-Identifier: GPL-3.0-or-later
// A help page as the program's own help window shows it.
//
// A page is a file anyone may have put in the help folder: a user, a
// translator, a broken package. Qt's rich-text engine would open whatever a
// page names (a fifo there hangs the program for good) and lays out whatever
// it is given on the one thread, some of it in time that grows without bound
// (nested tables double it at each level; a huge padding or a long word can
// take minutes). So the window reads only regular files of the help folder
// within a size limit, and rebuilds a page from a small set of elements and
// attributes, without the page's own styles, under limits that keep its layout
// well under a second. Inline SVG pictures become images drawn by the program,
// after a check that they hold only plain shapes.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace app {

// A page or a picture larger than this is not read. The shipped pages are
// under 30 KB; with the limits of RebuildHelpPage a page of this size is laid
// out in half a second at most.
inline constexpr qint64 MaxHelpFileBytes = 128 * 1024;

struct THelpFile {
    enum class TState { Read, NotAFile, TooLarge };
    TState state = TState::NotAFile;
    QByteArray bytes;
};

// path's bytes when it is a regular file inside folder, links followed, of at
// most MaxHelpFileBytes. A fifo, a device, a folder, a link that leads out of
// the folder or a file that cannot be opened is NotAFile; reading never waits
// for a writer.
THelpFile ReadHelpFile(const QString &folder, const QString &path);

struct THelpPage {
    // False when the page goes beyond the limits of its structure (too many
    // elements or cells, nested too deeply): it is then not shown at all.
    bool ok = false;
    QString title;
    // The page rebuilt; inline pictures are images with the source
    // "<HelpSvgScheme>:<index into svgs>".
    QString html;
    QStringList svgs;
};

inline constexpr char HelpSvgScheme[] = "helpsvg";

// Rebuilds a page from its bytes (UTF-8). Kept: headings, paragraphs, lists,
// tables, line breaks, the inline marks (b, i, kbd, code, span, ...), links,
// images, ids and classes. Dropped: styles, scripts, forms, frames, and the
// attributes that size or space things; a run of text without a place to
// break the line gets one every few dozen characters.
THelpPage RebuildHelpPage(const QByteArray &bytes);

// The size an inline picture is shown at: its width and height attributes,
// else its view box, within 1..256 pixels a side; empty when svg is not a
// picture the viewer draws (anything beyond plain shapes and text, a
// reference to another file, a document type).
QSize HelpSvgSize(const QString &svg);

// The picture drawn at that size for a screen of pixel ratio dpr; a null image
// when HelpSvgSize finds none.
QImage RenderHelpSvg(const QString &svg, qreal dpr);

// An image file of the help folder: an SVG picture as above, or a PNG, JPEG,
// GIF or BMP image of at most 2048 x 2048 pixels; a null image otherwise.
QImage HelpImage(const QByteArray &bytes, qreal dpr);

} // namespace app
