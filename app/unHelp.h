// SPDX-License-Identifier: GPL-3.0-or-later
// The help page: handed to the desktop's program for HTML pages, or shown in a
// window of the program's own when the desktop has none.
#pragma once

#include "app/unHelpViewer.h"

#include <QString>

class QWidget;

namespace app {

// <language>.html in helpFolder, or English.html when the language
// has no page of its own (or a name that cannot be a file name); empty when
// neither exists as a regular file.
QString HelpPage(const QString &helpFolder, const QString &language);

// Opens page with the desktop's program; when the desktop has none or will not
// take it, shows the page in a help window owned by owner (made on first use,
// kept and reused), or texts' word on why it does not.
void ShowHelp(QWidget *owner, const QString &page, const THelpTexts &texts);

} // namespace app
