// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Formats the level label from text 0 of a language file. The text comes from
// a file, so it is never handed to a printf-style routine: only "%s" (or "%S")
// once, taking the level in decimal, and "%%" for a percent sign are allowed.
// A text without placeholder is used as it stands.

#include <QString>

namespace kv {

// Writes the caption to *out and returns true; returns false and leaves *out
// alone for any other placeholder ("%d", a second "%s", a lone "%" at the
// end...), so the caller keeps the previous caption.
bool FormatLevel(const QString &format, int level, QString *out);

} // namespace kv
