// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unHelpViewer.h"

#include "app/unHelpPage.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace app {

namespace {

// The pictures of one page together, in pixels: a page of many large images
// would otherwise take memory and time to decode without bound.
constexpr qint64 MaxPagePixels = qint64(16) << 20;

// The page's look in what Qt's rich text can do; the page's own styles are
// not read (see unHelpPage.h).
const char *const StyleSheet = R"(
body { color: #1d2330; background-color: #ffffff; }
h1 { color: #1f3d7a; font-size: xx-large; }
h2 { color: #1f3d7a; font-size: large; margin-top: 18px; }
a { color: #1e63d6; }
table { border-collapse: collapse; border-color: #d5dae3; margin-top: 6px; margin-bottom: 6px; }
th, td { border: 1px solid #d5dae3; padding: 4px; vertical-align: top; }
th { background-color: #eef1f6; text-align: left; }
td.icon { vertical-align: middle; text-align: center; }
td.num { text-align: right; }
kbd { font-family: monospace; background-color: #eef1f6; }
p.lead { color: #3b4456; }
.note { background-color: #fff8dc; }
.red { color: #d32f2f; font-weight: bold; }
.green { color: #2e9d3e; font-weight: bold; }
.blue { color: #1e63d6; font-weight: bold; }
img { vertical-align: middle; }
img.fig { float: right; }
)";

// What the document gets for a resource it may not have: something, since
// for nothing at all it would read the file itself.
QVariant Nothing(int type)
{
    if (type == QTextDocument::ImageResource) {
        QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }
    return QString();
}

QString Message(const QString &text, const QString &page)
{
    return u"<html><head><title>Trilliqube</title></head><body><p>"_s + text.toHtmlEscaped() + u"</p><p><i>"_s +
           page.toHtmlEscaped() + u"</i></p></body></html>"_s;
}

} // namespace

THelpViewer::THelpViewer(QWidget *owner) : QTextBrowser(owner)
{
    setObjectName(u"HelpBrowser"_s);
    setWindowFlag(Qt::Window);
    // Links are followed here, by Follow, never by the browser's own rules.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    document()->setDefaultStyleSheet(QString::fromLatin1(StyleSheet));
    connect(this, &QTextBrowser::anchorClicked, this, &THelpViewer::Follow);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void THelpViewer::ShowPage(const QString &page, const THelpTexts &texts)
{
    FTexts = texts;
    FFolder = QFileInfo(page).absolutePath();
    const QUrl url = QUrl::fromLocalFile(page);
    if (source().adjusted(QUrl::RemoveFragment) == url)
        reload();
    else
        setSource(url);
    setWindowTitle(documentTitle().isEmpty() ? u"Trilliqube"_s : documentTitle());
    if (!isVisible())
        Place();
    show();
    raise();
    activateWindow();
}

QVariant THelpViewer::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::HtmlResource)
        return PageHtml(name);
    if (type == QTextDocument::ImageResource)
        return Image(name);
    return Nothing(type);
}

QString THelpViewer::PageHtml(const QUrl &url)
{
    FSvgs.clear();
    FPixels = 0;
    const QString path = url.toLocalFile();
    const THelpFile file = url.isLocalFile() ? ReadHelpFile(FFolder, path) : THelpFile{};
    if (file.state == THelpFile::TState::NotAFile)
        return Message(FTexts.notAFile, path);
    const THelpPage page = file.state == THelpFile::TState::Read ? RebuildHelpPage(file.bytes) : THelpPage{};
    if (!page.ok)
        return Message(FTexts.tooLarge, path);
    FSvgs = page.svgs;
    return page.html;
}

QVariant THelpViewer::Image(const QUrl &url)
{
    QImage image;
    if (url.scheme() == QLatin1StringView(HelpSvgScheme)) {
        bool ok = false;
        const int index = url.path().toInt(&ok);
        if (ok && index >= 0 && index < FSvgs.size())
            image = RenderHelpSvg(FSvgs.at(index), devicePixelRatioF());
    } else if (url.isLocalFile()) {
        const THelpFile file = ReadHelpFile(FFolder, url.toLocalFile());
        if (file.state == THelpFile::TState::Read)
            image = HelpImage(file.bytes, devicePixelRatioF());
    }
    const qint64 pixels = qint64(image.width()) * image.height();
    if (image.isNull() || FPixels + pixels > MaxPagePixels)
        return Nothing(QTextDocument::ImageResource);
    FPixels += pixels;
    return image;
}

void THelpViewer::Follow(const QUrl &link)
{
    if (link.scheme() == u"http"_s || link.scheme() == u"https"_s) {
        QDesktopServices::openUrl(link);
        return;
    }
    const QUrl target = source().resolved(link);
    if (!target.isLocalFile())
        return;
    if (target.adjusted(QUrl::RemoveFragment) == source().adjusted(QUrl::RemoveFragment)) {
        scrollToAnchor(target.fragment());
        return;
    }
    const QString suffix = QFileInfo(target.toLocalFile()).suffix().toLower();
    if (suffix != u"html"_s && suffix != u"htm"_s)
        return;
    setSource(target, QTextDocument::HtmlResource);
    setWindowTitle(documentTitle().isEmpty() ? u"Trilliqube"_s : documentTitle());
}

void THelpViewer::Place()
{
    QWidget *owner = parentWidget();
    const QScreen *screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame a window manager draws: known once the window was shown;
    // before, a title bar as the style draws one.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isNull())
        frame = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // 720 x 640 at 96 dots per inch, larger with larger text, as far as the screen allows.
    const qreal scale = std::max(qreal(1), logicalDpiY() / qreal(96));
    const QSize wanted = QSize(720, 640) * scale;
    const QSize size = wanted.boundedTo(area.size() - frame);
    QRect outer(QPoint(), size + frame);
    outer.moveCenter(owner ? owner->frameGeometry().center() : area.center());
    outer.moveLeft(std::clamp(outer.left(), area.left(), area.right() + 1 - outer.width()));
    outer.moveTop(std::clamp(outer.top(), area.top(), area.bottom() + 1 - outer.height()));
    resize(size);
    move(outer.topLeft());
}

} // namespace app
