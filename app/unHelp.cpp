// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unHelp.h"

#include "i18n/kvFileUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace app {

namespace {

QString PageIfFile(const QString &helpFolder, const QString &language)
{
    // The name comes from a language file: it must stay a plain file name. A
    // fifo or folder under that name is no page.
    if (!kv::IsSafeLanguageName(language))
        return QString();
    const QString page = QDir(helpFolder).filePath(language + QStringLiteral(".html"));
    return QFileInfo(page).isFile() ? page : QString();
}

// Whether the desktop has a program for HTML pages. On X11 desktops the
// hand-over goes through xdg-open, which reports a missing program only after
// QDesktopServices has already said yes.
bool DesktopOpensHtml()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    if (!qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    if (!query.waitForFinished(5000))
        return false;
    return !query.readAllStandardOutput().trimmed().isEmpty();
#else
    return true;
#endif
}

} // namespace

QString HelpPage(const QString &helpFolder, const QString &language)
{
    const QString own = PageIfFile(helpFolder, language);
    return own.isEmpty() ? PageIfFile(helpFolder, QStringLiteral("English")) : own;
}

void ShowHelp(QWidget *owner, const QString &page, const THelpTexts &texts)
{
    if (page.isEmpty())
        return;
    if (DesktopOpensHtml() && QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        return;
    auto *viewer = owner->findChild<THelpViewer *>(QStringLiteral("HelpBrowser"), Qt::FindDirectChildrenOnly);
    if (!viewer)
        viewer = new THelpViewer(owner);
    viewer->ShowPage(page, texts);
}

} // namespace app
