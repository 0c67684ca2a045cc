// SPDX-License-Identifier: GPL-3.0-or-later
// Translating real windows: captions, hints, list views, pages, the Tag rule,
// the show watcher and the order of a language switch.
#include "i18n/kvPropUtils.h"
#include "i18n/kvTranslator.h"
#include "tests/i18n/i18n_test_util.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace i18ntest;

// Q_OBJECT gives the window its own class name, which is also the name of its section in the
// language file; the children's object names are the keys there. Without the macro Qt would report
// the class as QMainWindow.
class TfmTest : public QMainWindow {
    Q_OBJECT
public:
    TfmTest()
    {
        // Every text starts with "design", so a test can tell an untouched text from a translated
        // or emptied one.
        setWindowTitle("design title");
        actNew = new QAction("design new", this);
        actNew->setObjectName("act_new");
        auto *central = new QWidget(this);
        // Has to come before the labels and lists, since AddLabel and AddList take centralWidget()
        // as the parent.
        setCentralWidget(central);
        auto *layout = new QVBoxLayout(central);
        box = new QGroupBox("design box", central);
        box->setObjectName("GroupBox1");
        box->setToolTip("design box hint");
        layout->addWidget(box);
        lbTime = AddLabel(layout, "lbTime");
        lbTwo = AddLabel(layout, "lbTwo");
        lbHintOnly = AddLabel(layout, "lbHintOnly");
        lbTag = AddLabel(layout, "lbTag");
        // Points at the entry 5 of [Strings]. lbTag has no entry of its own, which is what brings
        // the Tag into play.
        lbTag->setProperty("Tag", 5);
        lbNoTag = AddLabel(layout, "lbNoTag");
        edName = new QLineEdit("typed by the player", central);
        edName->setObjectName("edName");
        layout->addWidget(edName);
        lvScores = AddList(layout, "lvScores");
        lvTwo = AddList(layout, "lvTwo");
        pages = new QTabWidget(central);
        pages->setObjectName("pcPages");
        // One page more than the language file names, to show what happens to the page left over.
        for (int i = 0; i < 3; ++i)
            pages->addTab(new QWidget, QString("page %1").arg(i));
        layout->addWidget(pages);
        popLang = new QMenu(this);
        popLang->setObjectName("popLang");
        // The action is owned by the menu and not directly by the window, so translating the form
        // has to look deeper than its direct children to find it.
        pop0 = popLang->addAction("English");
        pop0->setObjectName("pop0");
    }
    QLabel *AddLabel(QVBoxLayout *layout, const char *name)
    {
        auto *label = new QLabel(QString("design ") + name, centralWidget());
        label->setObjectName(name);
        // A hint that starts non-empty makes it visible when a translation empties it.
        label->setToolTip("design hint");
        layout->addWidget(label);
        return label;
    }
    QTreeWidget *AddList(QVBoxLayout *layout, const char *name)
    {
        auto *list = new QTreeWidget(centralWidget());
        list->setObjectName(name);
        // Three columns against two texts in the file, for the same reason as the extra page.
        list->setColumnCount(3);
        list->setHeaderLabels({"c1", "c2", "c3"});
        layout->addWidget(list);
        return list;
    }

    QAction *actNew, *pop0;
    QGroupBox *box;
    QLabel *lbTime, *lbTwo, *lbHintOnly, *lbTag, *lbNoTag;
    QLineEdit *edName;
    QTreeWidget *lvScores, *lvTwo;
    QTabWidget *pages;
    QMenu *popLang;
};

// Its label has the same object name as one in TfmTest, so a lookup in the wrong section would
// show up as the wrong text. It sets no window title, which therefore starts empty.
class TfmOther : public QDialog {
    Q_OBJECT
public:
    explicit TfmOther(QWidget *parent = nullptr) : QDialog(parent)
    {
        lbTime = new QLabel("design other", this);
        lbTime->setObjectName("lbTime");
    }
    QLabel *lbTime;
};

namespace {

// In a value, "~" parts the caption from the hint, "|" parts the columns or pages, and "||" is a
// line break inside one text. "Self" is the window itself. lbTag and lbNoTag are left out on
// purpose, for the Tag test.
const char *kEnglish = "[Strings]\r\nLanguageName=English\r\n5=Tagged text\r\n"
                       "[TfmTest]\r\n"
                       "Self=Main title~Main hint\r\n"
                       "act_new=New~Start a new game\r\n"
                       "GroupBox1=Score box~\r\n"
                       "lbTime=Time\r\n"
                       "lbTwo=First||Second\r\n"
                       "lbHintOnly=~Only a hint\r\n"
                       "edName=~Type your name\r\n"
                       "lvScores=PLAYER|LEVEL\r\n"
                       "lvTwo=A||B\r\n"
                       "pcPages=One~First page|Two\r\n"
                       "pop0=Renamed\r\n"
                       "[TfmOther]\r\nSelf=Other title\r\nlbTime=Other time\r\n";

class FormsTest : public ::testing::Test {
protected:
    FormsTest()
    {
        // Languages are picked by the LanguageName inside the file and not by the file's name.
        // Both files must exist before ListLanguages looks through the folder.
        WriteBytes(tmp_.Path("en.lng"), kEnglish);
        WriteBytes(tmp_.Path("xx.lng"), "[Strings]\r\nLanguageName=Empty\r\n");
        translator_.SetDirectory(tmp_.Root());
        translator_.ListLanguages();
    }
    QStringList Headers(QTreeWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->columnCount(); ++i)
            texts << list->headerItem()->text(i);
        return texts;
    }

    TempFolder tmp_;
    // Declared between the folder and the form: the form is destroyed first, while the translator
    // still exists, and the folder with its files goes last.
    kv::TkvTranslator translator_;
    TfmTest form_;
};

} // namespace

TEST_F(FormsTest, CaptionsAndHintsSplitAtTilde)
{
    translator_.SetLanguage("English"); // the form is not registered: untouched
    EXPECT_EQ(form_.windowTitle(), "design title");

    translator_.TranslateForm(&form_);
    EXPECT_EQ(form_.windowTitle(), "Main title");
    EXPECT_EQ(form_.toolTip(), "Main hint");
    EXPECT_EQ(form_.actNew->text(), "New");
    EXPECT_EQ(form_.actNew->toolTip(), "Start a new game");
    EXPECT_EQ(form_.box->title(), "Score box");
    EXPECT_EQ(form_.box->toolTip(), ""); // a value ending in "~" empties the hint
    EXPECT_EQ(form_.lbTime->text(), "Time");
    EXPECT_EQ(form_.lbTime->toolTip(), ""); // no "~": the hint is emptied too
    EXPECT_EQ(form_.lbTwo->text(), "First\r\nSecond");
    EXPECT_EQ(form_.lbHintOnly->text(), "");
    EXPECT_EQ(form_.lbHintOnly->toolTip(), "Only a hint");
    // An edit field's text is the player's, not a caption.
    EXPECT_EQ(form_.edName->text(), "typed by the player");
    EXPECT_EQ(form_.edName->toolTip(), "Type your name");
    // Menu items in a popup menu belong to the main window.
    EXPECT_EQ(form_.pop0->text(), "Renamed");
}

// Markup in a language file once reached Qt as rich text: an image tag made it
// open the named file (a fifo: for ever) while painting.
TEST_F(FormsTest, MarkupInCaptionsAndHintsStaysPlainText)
{
    WriteBytes(tmp_.Path("mk.lng"), "[Strings]\r\nLanguageName=Markup\r\n[TfmTest]\r\n"
                                    "lbTime=<b>bold</b>~<img src=\"x.png\"> & <i>hint</i>||line\r\n"
                                    "pcPages=<u>One</u>~<img src=\"y.png\">\r\n");
    // The list made by the fixture does not know the new file yet, so SetLanguage needs a fresh
    // one.
    translator_.ListLanguages();
    translator_.SetLanguage("Markup");
    translator_.TranslateForm(&form_);
    EXPECT_EQ(form_.lbTime->text(), "<b>bold</b>");
    // A QLabel left on its default format guesses from the content, and would take "<b>" for rich
    // text.
    EXPECT_EQ(form_.lbTime->textFormat(), Qt::PlainText);
    // Qt takes a tooltip that looks like markup as rich text: it must read as the hint itself.
    const auto shown = [](const QString &tip) {
        QTextDocument doc;
        doc.setHtml(tip);
        return doc.toPlainText();
    };
    EXPECT_EQ(shown(form_.lbTime->toolTip()), "<img src=\"x.png\"> & <i>hint</i>\nline");
    EXPECT_EQ(shown(form_.pages->tabToolTip(0)), "<img src=\"y.png\">");
}

TEST_F(FormsTest, ListViewsAndPagesTakeOneItemEachAndEmptyTheRest)
{
    translator_.SetLanguage("English");
    translator_.TranslateForm(&form_);
    // The third column has no text in the file and loses its design text "c3" instead of keeping
    // it.
    EXPECT_EQ(Headers(form_.lvScores), (QStringList{"PLAYER", "LEVEL", ""}));
    // "||" becomes a line break before the split, so it makes no new column.
    EXPECT_EQ(Headers(form_.lvTwo), (QStringList{"A\r\nB", "", ""}));
    EXPECT_EQ(form_.pages->tabText(0), "One");
    EXPECT_EQ(form_.pages->tabToolTip(0), "First page");
    EXPECT_EQ(form_.pages->tabText(1), "Two");
    EXPECT_EQ(form_.pages->tabToolTip(1), "");
    // The file ends after two pages, so the third tab's "page 2" is emptied.
    EXPECT_EQ(form_.pages->tabText(2), "");
}

TEST_F(FormsTest, TagSuppliesTextOnlyWithoutEntryAndWithUseTag)
{
    form_.lbTime->setProperty("Tag", 5); // has its own entry: entry wins
    translator_.SetLanguage("English");
    translator_.TranslateForm(&form_);
    EXPECT_EQ(form_.lbTag->text(), "Tagged text");
    // Neither an entry nor a Tag: the text stays as it was.
    EXPECT_EQ(form_.lbNoTag->text(), "design lbNoTag");
    EXPECT_EQ(form_.lbTime->text(), "Time");

    // Replaces the text from the first pass, so that a second pass still using the Tag would be
    // noticed.
    form_.lbTag->setText("before");
    translator_.UseTag = false;
    translator_.TranslateForm(&form_);
    EXPECT_EQ(form_.lbTag->text(), "before");
}

TEST_F(FormsTest, WithoutActiveFileEverythingKeepsItsText)
{
    // The languages are listed but none has been set, so there is no file to read from, and hints
    // are not emptied either.
    translator_.TranslateForm(&form_);
    EXPECT_EQ(form_.windowTitle(), "design title");
    EXPECT_EQ(form_.lbTime->text(), "design lbTime");
    EXPECT_EQ(form_.lbTime->toolTip(), "design hint");
}

TEST_F(FormsTest, HandlerCanChangeTextOrKeepAWindowWhole)
{
    translator_.SetLanguage("English");
    // The handler sees the raw value before it is split at "~", so a text it puts in can carry
    // both caption and hint. Setting handled tells the translator to leave the component as it is.
    translator_.OnUpdateComponentLanguage = [](kv::TkvTranslator &, QObject *c, QString &text, bool &handled) {
        if (c->objectName() == "lbTime")
            text = "from handler~tip";
        // True for the window only. The label's text stays too, because a handled window is
        // skipped together with its components.
        handled = c->inherits("QMainWindow");
    };
    translator_.TranslateForm(&form_);
    EXPECT_EQ(form_.windowTitle(), "design title");
    EXPECT_EQ(form_.lbTime->text(), "design lbTime"); // the window's components too

    // Called for the label alone, so the window's handled flag plays no part and the handler's
    // text is used.
    translator_.TranslateComponent(form_.lbTime);
    EXPECT_EQ(form_.lbTime->text(), "from handler");
    EXPECT_EQ(form_.lbTime->toolTip(), "tip");
}

TEST_F(FormsTest, ComponentsOfAChildWindowUseTheirOwnSection)
{
    // A child of form_ in the object tree, and deleted by it, but a window of its own with its own
    // section.
    auto *other = new TfmOther(&form_);
    translator_.SetLanguage("English");
    translator_.TranslateForm(&form_);
    // Had the form's pass gone down into the child window, this label would now read "Time" from
    // [TfmTest].
    EXPECT_EQ(other->lbTime->text(), "design other");
    EXPECT_EQ(other->windowTitle(), "");
    translator_.TranslateForm(other);
    EXPECT_EQ(other->windowTitle(), "Other title");
    EXPECT_EQ(other->lbTime->text(), "Other time");
    EXPECT_EQ(form_.lbTime->text(), "Time");
}

TEST_F(FormsTest, ComponentWithoutOwnerReadsStrings)
{
    // The same key in the other language file, which is not the active one: its text must not turn
    // up.
    WriteBytes(tmp_.Path("en.lng"), std::string(kEnglish) + "[Strings]\r\nloose=ignored\r\n");
    WriteBytes(tmp_.Path("xx.lng"), "[Strings]\r\nLanguageName=Empty\r\nloose=Loose~hint\r\n");
    // Reads the file as rewritten just above; its LanguageName is unchanged, so the list made
    // earlier still leads to it.
    translator_.SetLanguage("Empty");
    // No parent, hence no window whose class could name a section; the lookup falls back to
    // [Strings].
    QAction loose("design");
    loose.setObjectName("loose");
    translator_.TranslateComponent(&loose);
    EXPECT_EQ(loose.text(), "Loose");
    EXPECT_EQ(loose.toolTip(), "hint");
}

TEST_F(FormsTest, SetLanguageTranslatesRegisteredFormsInOrderBeforeTheEvent)
{
    TfmOther other;
    translator_.AddForm(&form_);
    translator_.AddForm(&other);
    QStringList order;
    translator_.OnUpdateComponentLanguage = [&](kv::TkvTranslator &, QObject *c, QString &, bool &) {
        // The handler is called for the labels and other components too; only the windows are of
        // interest for the order.
        if (c->inherits("QMainWindow") || c->inherits("QDialog"))
            order << c->metaObject()->className();
    };
    QObject::connect(&translator_, &kv::TkvTranslator::OnSetLanguage,
                     [&](const QString &lang, int) { order << "event " + lang + " " + form_.windowTitle(); });
    translator_.SetLanguage("English");
    EXPECT_EQ(order, (QStringList{"TfmTest", "TfmOther", "event English Main title"}));
    EXPECT_EQ(other.windowTitle(), "Other title");
}

TEST_F(FormsTest, WatcherTranslatesAWindowEveryTimeItIsShown)
{
    translator_.SetLanguage("English");
    TfmOther other;
    QString stateWhenTranslated;
    translator_.OnUpdateComponentLanguage = [&](kv::TkvTranslator &, QObject *c, QString &, bool &) {
        // Notes whether the window had reached the screen when its turn came. Translating later
        // would let the old texts flash up first.
        if (c == &other)
            stateWhenTranslated = other.windowHandle()->isExposed() ? "exposed" : "not exposed";
    };
    // The dialog was never passed to AddForm, so only the watcher can have translated it.
    other.show();
    EXPECT_EQ(other.windowTitle(), "Other title");
    EXPECT_EQ(stateWhenTranslated, "not exposed"); // translated before it reached the screen
    other.hide();
    // Changed by hand while hidden, so that the second show has something to put right.
    other.setWindowTitle("changed");
    other.lbTime->setText("changed");
    other.show();
    EXPECT_EQ(other.windowTitle(), "Other title");
    EXPECT_EQ(other.lbTime->text(), "Other time");
    other.hide();
}

TEST(FormsWatcher, StopsWithTheTranslator)
{
    TempFolder tmp;
    WriteBytes(tmp.Path("en.lng"), kEnglish);
    TfmOther other;
    {
        kv::TkvTranslator translator;
        translator.SetDirectory(tmp.Root());
        // The block ends with the translator's destruction, before the dialog is shown. Whatever
        // watched for windows must be gone by then, or the show would change the title or reach a
        // dead object.
        translator.Loaded();
    }
    other.show();
    EXPECT_EQ(other.windowTitle(), "");
    other.hide();
}

TEST(PropUtils, SetTextPropertyFindsTheCaptionOfEachClass)
{
    QLabel label;
    QPushButton button;
    QGroupBox box;
    QWidget window;
    QLineEdit edit("content");
    QProgressBar gauge; // "text" is read-only there
    QAction action(nullptr);
    // Expected caption property for each class; nullptr means the class has none. The edit field
    // is such a case since its text belongs to the user, and the progress bar falls back to its
    // window title.
    struct Case {
        QObject *obj;
        const char *caption;
    } cases[] = {{&label, "text"},         {&button, "text"}, {&box, "title"},
                 {&window, "windowTitle"}, {&edit, nullptr},   {&gauge, "windowTitle"},
                 {&action, "text"}};
    for (const auto &c : cases) {
        const char *found = kv::CaptionPropertyOf(c.obj);
        // EXPECT_STREQ takes two null pointers as equal, so the nullptr case needs no check of its
        // own.
        EXPECT_STREQ(found, c.caption) << c.obj->metaObject()->className();
        // "Caption" and "Hint" are not Qt property names: the first is mapped to the class's
        // caption property, the second to toolTip. The result is false when there is nothing to
        // set.
        EXPECT_EQ(kv::SetTextProperty(c.obj, "Caption", "Cap"), c.caption != nullptr);
        if (c.caption) {
            EXPECT_EQ(c.obj->property(c.caption).toString(), "Cap");
        }
        EXPECT_TRUE(kv::SetTextProperty(c.obj, "Hint", "Tip"));
        EXPECT_EQ(c.obj->property("toolTip").toString(), "Tip");
    }
    // The refused caption must not have been written into the field on the way.
    EXPECT_EQ(edit.text(), "content");
    EXPECT_FALSE(kv::SetTextProperty(&label, "noSuchProperty", "x"));
    EXPECT_FALSE(kv::SetTextProperty(&label, "enabled", "x")); // not a text property
    EXPECT_TRUE(label.isEnabled());
}

#include "test_forms.moc"
