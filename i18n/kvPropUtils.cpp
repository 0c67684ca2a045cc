// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/kvPropUtils.h"

#include <QMetaProperty>
#include <QObject>
#include <cstring>

namespace kv {

namespace {
// Finds and sets writable QString properties by name through the meta-object. SetTextProperty
// first maps "Caption" and "Hint" to real property names, using CaptionPropertyOf for the former,
// then checks the result with HasTextProperty. Only declared properties pass that check, so
// setProperty never adds a dynamic one.
bool HasTextProperty(const QObject *obj, const char *name)
{
    const QMetaObject *meta = obj->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0)
        return false;
    const QMetaProperty property = meta->property(index);
    return property.isWritable() && property.metaType().id() == QMetaType::QString;
}
} // namespace

const char *CaptionPropertyOf(const QObject *obj)
{
    if (!obj)
        return nullptr;
    // Tested before the names, because QLineEdit, for one, has a writable "text" that would match.
    for (const char *editor : {"QLineEdit", "QTextEdit", "QPlainTextEdit", "QAbstractSpinBox",
                               "QComboBox"})
        if (obj->inherits(editor))
            return nullptr;
    for (const char *name : {"text", "title", "windowTitle"})
        if (HasTextProperty(obj, name))
            return name;
    return nullptr;
}

bool SetTextProperty(QObject *obj, const char *name, const QString &text)
{
    if (!obj || !name)
        return false;
    if (std::strcmp(name, "Caption") == 0)
        name = CaptionPropertyOf(obj);
    else if (std::strcmp(name, "Hint") == 0)
        name = "toolTip";
    if (!name || !HasTextProperty(obj, name))
        return false;
    return obj->setProperty(name, text);
}

} // namespace kv
