// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TkvTranslator: finds the installed languages (*.lng files in Directory),
// switches the user interface to one of them by name, hands out numbered texts
// and translates the application's windows: all registered forms at every
// switch, and each top-level window again every time it is shown.
//
// Language file (read with TkvIniFile, read-only, all parse options on):
//   [Strings]       LanguageName=<name>, and the numbered texts 0=, 1=, ...
//   [<form class>]  Self=caption~hint, <objectName>=caption~hint,
//                   list views and tab controls: item1|item2|...
// Every "||" in a value becomes CR LF.
//
// Usage from the main window:
//   translator_ = new kv::TkvTranslator(this);
//   translator_->SetDirectory("Language");       // beside the executable
//   connect(translator_, &kv::TkvTranslator::OnSetLanguage, this, &TfmMain::ShowLevel);
//   translator_->AddForm(this);                   // then the other forms, in order
//   ...                                           // end of the constructor:
//   translator_->Loaded();                        // list languages, activate the first
//
// Events: OnSetLanguage is a Qt signal. OnLangResOffset and
// OnUpdateComponentLanguage hand values in and out by reference, so they are
// plain callbacks (std::function) rather than signals.
//
// One translator per application: constructing a second while the first
// exists throws EInvalidOperation.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class QWidget;
namespace kv {

class TkvIniFile;

// A call that is not allowed in the object's present state.
class EInvalidOperation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class TkvTranslator : public QObject {
    Q_OBJECT
public:
    // Language: the name as passed to SetLanguage; offset: in and out.
    using TLangResOffsetEvent =
        std::function<void(TkvTranslator &sender, const QString &lang, int langIndex, int &offset)>;
    // component: the window or component about to be translated; text and
    // handled in and out. handled = true keeps it (and, for a window, all of
    // its components) as it is.
    using TUpdateCompLangEvent =
        std::function<void(TkvTranslator &sender, QObject *component, QString &text, bool &handled)>;

    explicit TkvTranslator(QObject *parent = nullptr);
    ~TkvTranslator() override;

    // The folder of the language files, absolute or relative to BaseFolder
    // (leading "/" or "\" of a relative name ignored). Does not list again.
    void SetDirectory(const QString &directory);
    QString Directory() const { return Directory_; }
    // The folder relative names are resolved against: the executable's folder
    // by default. Tests point it elsewhere. Resolves Directory again.
    void SetBaseFolder(const QString &folder);
    // Directory resolved, always ending in a separator.
    QString LanguagePath() const { return LanguagePath_; }

    // Registers a form: the application's forms are translated in the order in
    // which they were added. Destroyed forms drop out by themselves.
    void AddForm(QWidget *form);

    // Call at the end of the owner window's construction: ListLanguages, then
    // the alphabetically first language (if any) becomes active.
    void Loaded();

    // Reads every *.lng file of LanguagePath (sorted by file name) and lists
    // the non-empty "LanguageName"s. A name declared twice is served by the
    // first file. A file that cannot be read is left out.
    void ListLanguages();

    // Switches to the listed language of that name (case-insensitive): loads
    // its file, translates every registered form, then emits OnSetLanguage.
    // An unlisted name changes nothing and fires nothing. A file that has
    // vanished since listing (or is a folder or pipe now) gives empty texts; one
    // that cannot be read throws EInOutError before anything has changed.
    void SetLanguage(const QString &name);
    // SetLanguage with the name at that position of LanguageList, if any.
    void SetLanguageIndex(int index);

    // Text number n of [Strings] in the active language; empty if none.
    QString GetString(int n) const;
    // Value of name in section of the active language file with "||" made
    // CR LF; empty without an active file.
    QString ReadTranslation(const QString &section, const QString &name) const;

    // Applies the active language to one window and the components it owns.
    void TranslateForm(QWidget *form);
    // Applies the active language to one component (widget, action, ...).
    void TranslateComponent(QObject *component);
    // A text's caption and hint as they are applied: before and after its
    // "~", the hint escaped where it would pass for markup. For a handler of
    // OnUpdateComponentLanguage that applies a text its own way.
    static QString CaptionOf(const QString &text);
    static QString HintOf(const QString &text);

    // Sorted case-insensitively, each name once.
    const QStringList &LanguageList() const { return LanguageList_; }
    // As passed to SetLanguage; empty before the first switch.
    QString CurrentLanguage() const { return CurrentLanguage_; }
    int LanguageIndex() const { return LanguageIndex_; }
    // Unused by the program, kept as part of the translator's interface: the
    // offset applies to built-in texts, and the program has none (GetString).
    int LangResOffset() const { return LangResOffset_; }

    bool UseTag = true;
    TLangResOffsetEvent OnLangResOffset;
    TUpdateCompLangEvent OnUpdateComponentLanguage;

    // The form a component belongs to: its nearest ancestor that is a
    // top-level window (popup menus do not count). nullptr for none.
    static QWidget *OwnerForm(const QObject *component);

signals:
    void OnSetLanguage(const QString &lang, int langIndex);

protected:
    // The form-show watcher.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::string ReadBytes(const std::string &section, const std::string &name) const;
    QString TextByTag(const QObject *obj) const;

    QString Directory_;
    QString BaseFolder_;
    QString LanguagePath_;
    QString CurrentLanguage_;
    int LanguageIndex_ = -1;
    int LangResOffset_ = 0;
    struct LanguageFileEntry {
        QString Name;
        QString FileName;
    };
    QList<LanguageFileEntry> LanguageFiles_;
    QStringList LanguageList_;
    std::unique_ptr<TkvIniFile> LanguageFile_;
    QList<QPointer<QWidget>> Forms_;
};

} // namespace kv
