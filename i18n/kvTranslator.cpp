// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/kvTranslator.h"

#include "i18n/kvFileFind.h"
#include "i18n/kvFileUtils.h"
#include "i18n/kvIniFile.h"
#include "i18n/kvPropUtils.h"
#include "i18n/kvStrUtils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>

namespace kv {

namespace {

TkvTranslator *g_translator = nullptr; // the application's translator

std::string Bytes(const QString &text)
{
    return text.toUtf8().toStdString();
}

QString Text(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

bool IsForm(const QWidget *w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Drawer;
}

QString Caption(const std::string &text)
{
    return Text(TextBefore(text, '~'));
}

// Qt shows a tooltip that looks like markup as rich text, and rich text opens
// whatever file an image tag names, on this thread, while painting: a fifo
// there hangs the program. Such a hint is escaped and shown as the text it is.
QString Hint(const std::string &text)
{
    const QString hint = Text(TextAfter(text, '~'));
    if (!Qt::mightBeRichText(hint))
        return hint;
    QString escaped = hint.toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    return QStringLiteral("<qt>") + escaped + QStringLiteral("</qt>");
}

// Item i (from 0) of a list view, page or tab control text.
std::string Item(const std::string &text, int i)
{
    return NthWord(text, i + 1, "|");
}

} // namespace

TkvTranslator::TkvTranslator(QObject *parent) : QObject(parent)
{
    if (g_translator)
        throw EInvalidOperation("Only one instance of TkvLanguage is allowed");
    if (QCoreApplication::instance())
        BaseFolder_ = QCoreApplication::applicationDirPath();
    SetDirectory(QString());
    g_translator = this;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

TkvTranslator::~TkvTranslator()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    if (g_translator == this)
        g_translator = nullptr;
}

void TkvTranslator::SetDirectory(const QString &directory)
{
    Directory_ = directory;
    LanguagePath_ = WithTrailingBackslash(ExpandRelativePath(Directory_, BaseFolder_));
}

void TkvTranslator::SetBaseFolder(const QString &folder)
{
    BaseFolder_ = folder;
    SetDirectory(Directory_);
}

void TkvTranslator::AddForm(QWidget *form)
{
    if (form)
        Forms_.append(form);
}

void TkvTranslator::Loaded()
{
    ListLanguages();
    if (!LanguageList_.isEmpty())
        SetLanguageIndex(0);
}

void TkvTranslator::ListLanguages()
{
    LanguageFiles_.clear();
    LanguageList_.clear();
    TSearchRecEx rec;
    TFindGuard guard(rec);
    for (int found = FindFirst(LanguagePath_ + QStringLiteral("*.lng"), 0, faDirectory | faVolumeID, rec);
         found == 0; found = FindNext(rec)) {
        QString name;
        try {
            // Only as far as the name: the texts are read when the language is chosen.
            TkvIniFile file(LanguagePath_ + rec.Name, TkvIniFile::OnlySection{"Strings"});
            name = Text(file.ReadText("Strings", "LanguageName", {}));
        } catch (const EInOutError &) {
            // One file that cannot be read must not keep the others from being listed.
        }
        if (name.isEmpty())
            continue;
        LanguageFiles_.append({name, rec.Name});
        // Sorted without regard to case; a name equal to one present is not added.
        const auto at = std::lower_bound(
            LanguageList_.begin(), LanguageList_.end(), name,
            [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        if (at == LanguageList_.end() || at->compare(name, Qt::CaseInsensitive) != 0)
            LanguageList_.insert(at, name);
    }
}

void TkvTranslator::SetLanguage(const QString &name)
{
    if (LanguageList_.isEmpty())
        return;
    const auto entry = std::find_if(LanguageFiles_.cbegin(), LanguageFiles_.cend(), [&](const auto &e) {
        return e.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (entry == LanguageFiles_.cend())
        return;
    const QString fileName = LanguagePath_ + entry->FileName;
    // Opened before anything changes: a file that cannot be read leaves the
    // active language, its texts and the windows as they were.
    std::unique_ptr<TkvIniFile> file;
    if (QFileInfo::exists(fileName))
        file = std::make_unique<TkvIniFile>(fileName, true);
    CurrentLanguage_ = name;
    const auto listed = std::find_if(LanguageList_.cbegin(), LanguageList_.cend(), [&](const QString &n) {
        return n.compare(name, Qt::CaseInsensitive) == 0;
    });
    LanguageIndex_ = listed == LanguageList_.cend() ? -1 : int(listed - LanguageList_.cbegin());
    LangResOffset_ = 0;
    if (OnLangResOffset)
        OnLangResOffset(*this, CurrentLanguage_, LanguageIndex_, LangResOffset_);
    LanguageFile_ = std::move(file);
    const QList<QPointer<QWidget>> forms = Forms_;
    for (const auto &form : forms)
        if (form)
            TranslateForm(form);
    emit OnSetLanguage(CurrentLanguage_, LanguageIndex_);
}

void TkvTranslator::SetLanguageIndex(int index)
{
    // SetLanguage sets the index itself, once the file is open.
    if (index >= 0 && index < LanguageList_.size())
        SetLanguage(LanguageList_[index]);
}

std::string TkvTranslator::ReadBytes(const std::string &section, const std::string &name) const
{
    if (!LanguageFile_)
        return {};
    return ReplaceAll(LanguageFile_->ReadText(section, name, {}), "||", "\r\n");
}

QString TkvTranslator::ReadTranslation(const QString &section, const QString &name) const
{
    return Text(ReadBytes(Bytes(section), Bytes(name)));
}

QString TkvTranslator::GetString(int n) const
{
    // No built-in texts: a number without entry gives the empty text.
    return Text(ReadBytes("Strings", std::to_string(n)));
}

QString TkvTranslator::TextByTag(const QObject *obj) const
{
    const int tag = obj->property("Tag").toInt();
    return (UseTag && tag > 0) ? GetString(tag) : QString();
}

QWidget *TkvTranslator::OwnerForm(const QObject *component)
{
    for (QObject *p = component ? component->parent() : nullptr; p; p = p->parent())
        if (p->isWidgetType() && IsForm(static_cast<QWidget *>(p)))
            return static_cast<QWidget *>(p);
    return nullptr;
}

void TkvTranslator::TranslateForm(QWidget *form)
{
    if (!form)
        return;
    QString text = ReadTranslation(QString::fromLatin1(form->metaObject()->className()),
                                   QStringLiteral("Self"));
    if (text.isEmpty())
        text = TextByTag(form);
    bool handled = false;
    if (OnUpdateComponentLanguage)
        OnUpdateComponentLanguage(*this, form, text, handled);
    if (handled)
        return;
    if (!text.isEmpty()) {
        const std::string bytes = Bytes(text);
        form->setWindowTitle(Caption(bytes));
        form->setToolTip(Hint(bytes));
    }
    // Depth-first in child order: the order in which the form made them.
    const QList<QObject *> components = form->findChildren<QObject *>();
    for (QObject *component : components)
        if (!component->objectName().isEmpty() && OwnerForm(component) == form
            && !(component->isWidgetType() && IsForm(static_cast<QWidget *>(component))))
            TranslateComponent(component);
}

QString TkvTranslator::CaptionOf(const QString &text)
{
    return Caption(Bytes(text));
}

QString TkvTranslator::HintOf(const QString &text)
{
    return Hint(Bytes(text));
}

void TkvTranslator::TranslateComponent(QObject *component)
{
    if (!component)
        return;
    const QWidget *owner = OwnerForm(component);
    const QString section = owner ? QString::fromLatin1(owner->metaObject()->className())
                                  : QStringLiteral("Strings");
    QString text = ReadTranslation(section, component->objectName());
    if (text.isEmpty())
        text = TextByTag(component);
    bool handled = false;
    if (OnUpdateComponentLanguage)
        OnUpdateComponentLanguage(*this, component, text, handled);
    if (handled || text.isEmpty())
        return;

    const std::string bytes = Bytes(text);
    if (auto *pages = qobject_cast<QTabWidget *>(component)) {
        for (int i = 0; i < pages->count(); ++i) {
            const std::string item = Item(bytes, i);
            pages->setTabText(i, Caption(item));
            pages->setTabToolTip(i, Hint(item));
        }
    } else if (auto *list = qobject_cast<QTreeWidget *>(component)) {
        QTreeWidgetItem *header = list->headerItem();
        for (int i = 0; header && i < list->columnCount(); ++i)
            header->setText(i, Caption(Item(bytes, i)));
    } else if (auto *tabs = qobject_cast<QTabBar *>(component)) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, Caption(Item(bytes, i)));
    } else {
        // A label's caption is never markup, for the same reason as a hint.
        if (auto *label = qobject_cast<QLabel *>(component))
            label->setTextFormat(Qt::PlainText);
        SetTextProperty(component, "Caption", Caption(bytes));
        SetTextProperty(component, "Hint", Hint(bytes));
    }
}

bool TkvTranslator::eventFilter(QObject *watched, QEvent *event)
{
    // Non-spontaneous show events come from show()/setVisible(true) before the
    // window is mapped, so the window appears already translated.
    if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (IsForm(widget))
            TranslateForm(widget);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv
