// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sets text properties by name through Qt's meta-object system, so the
// translator can reach any object without knowing its class.

#include <QString>

class QObject;

namespace kv {

// The name of obj's caption property: the first of "text", "title" and
// "windowTitle" that the class has as a writable QString property. Edit
// fields (line, text and spin edits, combo boxes) have none, since their
// "text" is the user's content, not a caption. nullptr when there is none.
const char *CaptionPropertyOf(const QObject *obj);

// If obj has a writable QString property of that name, sets it to text;
// otherwise nothing happens. "Caption" names the caption property above and
// "Hint" names "toolTip". Returns whether a property was set.
bool SetTextProperty(QObject *obj, const char *name, const QString &text);

} // namespace kv
