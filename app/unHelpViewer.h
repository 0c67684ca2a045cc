// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own help window, for a desktop without a program for HTML
// pages: a text browser that loads nothing but what unHelpPage admits.
#pragma once

#include <QStringList>
#include <QTextBrowser>

namespace app {

// What the window says instead of a page it does not show.
struct THelpTexts {
    QString notAFile = QStringLiteral("The help page cannot be shown: it is not a file that can be read.");
    QString tooLarge = QStringLiteral("The help page cannot be shown: it is too large or too complex.");
};

class THelpViewer : public QTextBrowser {
    Q_OBJECT
public:
    explicit THelpViewer(QWidget *owner);

    // Reads page again (it may have changed since the last time), and shows it
    // over the owner's window, or where it was left when it is still open.
    void ShowPage(const QString &page, const THelpTexts &texts);

protected:
    // Every page, picture and style sheet the document asks for comes here:
    // pages and pictures only from the page's folder, nothing else at all.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString PageHtml(const QUrl &url);
    QVariant Image(const QUrl &url);
    // A link: a place on the page, another page of the folder, or a web
    // address for the desktop's browser; anything else is not followed.
    void Follow(const QUrl &link);
    // Over the owner's window, all of it within the screen's free area.
    void Place();

    QString FFolder;
    THelpTexts FTexts;
    QStringList FSvgs;
    qint64 FPixels = 0; // of the pictures of the page shown
};

} // namespace app
