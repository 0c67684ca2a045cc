// SPDX-License-Identifier: GPL-3.0-or-later
// The name dialog and the high-score window on a real X server, driven by Qt
// input events from inside their modal loops.
#include "i18n/kvTranslator.h"
#include "storage/udEdName.h"
#include "storage/unTopScores.h"
#include "tests/support/modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace storage;

namespace {

// Runs action from inside dialog's exec(), once it is the modal window.
auto WhenModal(QDialog *dialog, std::function<void()> action)
{
    return std::make_unique<trqtest::TModalDriver>([action](QWidget *) { action(); }, trqtest::Is(dialog));
}

QStringList Row(const TfmTopScores &top, int n)
{
    const QTreeWidgetItem *row = top.lvScores->topLevelItem(n - 1);
    return {row->text(0), row->text(1), row->text(2)};
}

// Types the name and ends the dialog with Enter, as a player does.
void EnterName(TfmEdName &nameDialog, const QString &name)
{
    nameDialog.edName->selectAll();
    QTest::keyClicks(nameDialog.edName, name);
    QTest::keyClick(nameDialog.edName, Qt::Key_Return);
}

// The style shades a colour by a step or two.
bool Near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
}

int SelectedRow(const TfmTopScores &top)
{
    const QList<QTreeWidgetItem *> selected = top.lvScores->selectedItems();
    return selected.size() == 1 ? top.lvScores->indexOfTopLevelItem(selected[0]) + 1 : -selected.size();
}

TTopList Distinct()
{
    TTopList list;
    for (int n = 1; n <= TopCount; ++n)
        list[static_cast<std::size_t>(n - 1)] = rec{"old" + std::to_string(n), n, 160 - 10 * n};
    return list;
}

TEST(HighScoreWindows, TypedNameAndEnterEnterTheList)
{
    TfmEdName nameDialog;
    TfmTopScores top;
    top.SetTopList(Distinct());
    const auto named = WhenModal(&nameDialog, [&] {
        EXPECT_EQ(nameDialog.focusWidget(), nameDialog.edName);
        QTest::keyClicks(nameDialog.edName, "Zo");
        QTest::sendKeyEvent(QTest::Click, nameDialog.edName, Qt::Key_Ediaeresis, QString::fromUtf8("ë"), Qt::NoModifier);
        QTest::keyClicks(nameDialog.edName, " Z");
        QTest::keyPress(nameDialog.edName, Qt::Key_Return);
        EXPECT_TRUE(nameDialog.isVisible()) << "Enter acts on its release, btOK is not the default";
        QTest::keyRelease(nameDialog.edName, Qt::Key_Return);
    });
    QStringList sixth, fifth, seventh;
    const auto shown = WhenModal(&top, [&] {
        fifth = Row(top, 5);
        sixth = Row(top, 6);
        seventh = Row(top, 7);
        QTest::mouseClick(top.Button1, Qt::LeftButton);
    });
    top.FinishGame(nameDialog, 7, 110); // equal to entry 5: goes behind it

    EXPECT_EQ(fifth, (QStringList{"old5", "5", "110"}));
    EXPECT_EQ(sixth, (QStringList{QString::fromUtf8("Zoë Z"), "7", "110"}));
    EXPECT_EQ(seventh, (QStringList{"old6", "6", "100"}));
    EXPECT_EQ(top.TopList[5], (rec{"Zo\xC3\xAB Z", 7, 110}));
    EXPECT_EQ(top.TopList[14], (rec{"old14", 14, 20}));
    EXPECT_EQ(top.result(), QDialog::Accepted);
}

TEST(HighScoreWindows, NextGameOffersTheNameAndAnyCloseKeepsIt)
{
    TfmEdName nameDialog;
    TfmTopScores top;
    auto finish = [&](int score, std::function<void()> inName) {
        const auto named = WhenModal(&nameDialog, inName);
        const auto shown = WhenModal(&top, [&] { QTest::mouseClick(top.Button1, Qt::LeftButton); });
        top.FinishGame(nameDialog, 2, score);
        EXPECT_TRUE(named->Done() && shown->Done());
    };

    finish(0, [&] { nameDialog.close(); }); // nothing typed: an empty name, and 0 does not enter a fresh list
    EXPECT_EQ(top.TopList, TTopList{});

    finish(30, [&] {
        QTest::keyClicks(nameDialog.edName, "Bob");
        QTest::mouseClick(nameDialog.btOK, Qt::LeftButton);
    });
    QString offered;
    finish(50, [&] {
        offered = nameDialog.edName->text();
        nameDialog.close(); // the window's close button: the text still counts
    });
    EXPECT_EQ(offered, "Bob");
    EXPECT_EQ(top.TopList[0], (rec{"Bob", 2, 50}));
    EXPECT_EQ(top.TopList[1], (rec{"Bob", 2, 30}));
    EXPECT_EQ(Row(top, 1), (QStringList{"Bob", "2", "50"}));
    EXPECT_EQ(Row(top, 3), (QStringList{"", "1", "0"}));
}

// The translator finds the windows by class name and their parts by object name.
TEST(HighScoreWindows, NamesAndFixedLayout)
{
    TfmEdName nameDialog;
    TfmTopScores top;
    EXPECT_STREQ(nameDialog.metaObject()->className(), "TfmEdName");
    EXPECT_STREQ(top.metaObject()->className(), "TfmTopScores");
    EXPECT_EQ(nameDialog.findChild<QLineEdit *>("edName"), nameDialog.edName);
    EXPECT_EQ(nameDialog.findChild<QPushButton *>("btOK"), nameDialog.btOK);
    EXPECT_EQ(top.findChild<QTreeWidget *>("lvScores"), top.lvScores);
    EXPECT_EQ(top.findChild<QPushButton *>("Button1"), top.Button1);

    EXPECT_EQ(nameDialog.windowTitle(), "Input your name");
    EXPECT_EQ(top.windowTitle(), "");
    EXPECT_EQ(nameDialog.minimumSize(), nameDialog.maximumSize());
    EXPECT_EQ(nameDialog.size(), QSize(227, 85 + 74)); // the game-over panel above the name
    EXPECT_EQ(top.minimumSize(), top.maximumSize());
    EXPECT_EQ(top.size(), QSize(475, 373)) << "the drawn size and the game's column";
    nameDialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nameDialog, trqtest::WaitMs));
    EXPECT_EQ(nameDialog.pos(), QPoint(274, 237));
    nameDialog.hide();

    EXPECT_EQ(top.lvScores->topLevelItemCount(), TopCount);
    EXPECT_EQ(top.lvScores->columnCount(), 4);
    const QTreeWidgetItem *header = top.lvScores->headerItem();
    EXPECT_EQ((QStringList{header->text(0), header->text(1), header->text(2), header->text(3)}),
              (QStringList{"PLAYER", "LEVEL", "SCORES", "GAME"}));
    EXPECT_FALSE(top.lvScores->header()->sectionsClickable());
    EXPECT_EQ(top.lvScores->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(top.lvScores->rootIsDecorated());
}

// A list as players leave it.
TTopList Players()
{
    const char *const names[] = {"Marguerite", "Tomasz", "Alexandra-Katharina von Hohenberg", "Ines", "Kenji",
                                 "Olga", "Bernadette", "Sam", "Pieter", "Lucia", "Ahmed", "Rosa", "Emil", "Yara", "Ben"};
    TTopList list;
    for (int n = 0; n < TopCount; ++n)
        list[static_cast<std::size_t>(n)] = rec{names[n], 9 - n / 2, 2150 - 150 * n};
    return list;
}

// The game-over panel shows the result in the active language above the name
// field; the dialog keeps its own caption, and the name still goes in with Enter.
TEST(GameOver, ResultShownInTheActiveLanguage)
{
    TfmEdName nameDialog;
    TfmTopScores top;
    kv::TkvTranslator translator;
    translator.SetBaseFolder(QStringLiteral(TRQ_SOURCE_DIR));
    translator.SetDirectory(QStringLiteral("Language"));
    translator.AddForm(&nameDialog);
    translator.AddForm(&top);
    translator.Loaded();

    struct TCase {
        const char *language;
        QStringList panel; // heading, score caption and value, level caption and value
        const char *title;
    };
    const TCase cases[] = {
        {"English", {"Game over", "Score:", "1234", "Level:", "7"}, "Input your name"},
        {"German", {"Spiel vorbei", "Punkte:", "1234", "Stufe:", "7"}, "Name eingeben"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.language);
        translator.SetLanguage(QString::fromLatin1(c.language));
        top.SetTopList(Players());
        QStringList panel;
        QString title;
        const auto named = WhenModal(&nameDialog, [&] {
            panel = {nameDialog.lbGameOver->text(), nameDialog.lbScore->text(), nameDialog.lbScoreValue->text(),
                     nameDialog.lbLevel->text(), nameDialog.lbLevelValue->text()};
            title = nameDialog.windowTitle();
            EXPECT_EQ(nameDialog.focusWidget(), nameDialog.edName);
            nameDialog.edName->clear();
            QTest::keyClicks(nameDialog.edName, QStringLiteral("Jorg"));
            QTest::keyClick(nameDialog.edName, Qt::Key_Return);
        });
        const auto shown = WhenModal(&top, [&] {
            QTest::mouseClick(top.Button1, Qt::LeftButton);
        });
        top.FinishGame(nameDialog, 7, 1234);
        EXPECT_EQ(panel, c.panel);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(top.TopList[7], (rec{"Jorg", 7, 1234}));
    }

    // Every shipped language gives the panel's captions.
    for (const QString &language : translator.LanguageList()) {
        translator.SetLanguage(language);
        for (const QLabel *label : {nameDialog.lbGameOver, nameDialog.lbScore, nameDialog.lbLevel}) {
            EXPECT_FALSE(label->text().isEmpty()) << language.toStdString() << " " << label->objectName().toStdString();
            EXPECT_EQ(label->text(), translator.ReadTranslation(QStringLiteral("TfmEdName"), label->objectName()));
        }
    }
}

// The new entry is the one selected row, in view, also behind an equal score
// with the same name and level; a result too low for the list selects nothing
// but still shows in the game-over panel. Closing the list unmarks it.
TEST(GameOver, NewEntryIsHighlighted)
{
    struct TCase {
        const char *what;
        rec result;
        int row; // 1-based; 0: not entered
    };
    const TCase cases[] = {
        {"tie with entry 5, same name and level", rec{"old5", 5, 110}, 6},
        {"lowest place, at the bottom of the list", rec{"low", 2, 11}, 15},
        {"best", rec{"top", 3, 500}, 1},
        {"too low: equal to the last", rec{"none", 2, 10}, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        TfmEdName nameDialog;
        TfmTopScores top;
        top.SetTopList(Distinct());
        const QString name = QString::fromStdString(c.result.name);
        QString shownScore;
        const auto named = WhenModal(&nameDialog, [&] {
            shownScore = nameDialog.lbScoreValue->text();
            EnterName(nameDialog, name);
        });
        int selected = -1;
        bool inView = false;
        bool painted = false;
        QStringList row;
        const auto shown = WhenModal(&top, [&] {
            selected = SelectedRow(top);
            if (c.row > 0) {
                const QRect rect = top.lvScores->visualItemRect(top.lvScores->topLevelItem(c.row - 1));
                inView = top.lvScores->viewport()->rect().contains(rect);
                const QImage image = top.lvScores->viewport()->grab(rect).toImage();
                painted = Near(image.pixelColor(2, image.height() / 2), top.lvScores->palette().color(QPalette::Highlight));
                row = Row(top, c.row);
            }
            QTest::mouseClick(top.Button1, Qt::LeftButton);
        });
        top.FinishGame(nameDialog, c.result.level, c.result.score);
        EXPECT_EQ(shownScore, QString::number(c.result.score));
        EXPECT_EQ(selected, c.row);
        if (c.row > 0) {
            EXPECT_TRUE(inView);
            EXPECT_TRUE(painted) << "the row is drawn in the highlight colour";
            EXPECT_EQ(row, (QStringList{name, QString::number(c.result.level), QString::number(c.result.score)}));
        }
        EXPECT_EQ(SelectedRow(top), 0) << "the top-scores command shows the list unmarked";
    }
}

// A name cut short in its column shows whole, as plain text, in the tooltip of
// its cell; a name that fits has none.
TEST(HighScoreWindows, CutNameShowsInFullAsTooltip)
{
    TfmTopScores top;
    TTopList list = Distinct();
    const QString longName = QStringLiteral("Maximiliane <b>von</b> & Hohenberg-Wittelsbach");
    list[0].name = longName.toStdString();
    list[1].name = "Ida";
    top.SetTopList(list);
    top.show();
    top.activateWindow(); // tooltips come up only in the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    QWidget *viewport = top.lvScores->viewport();
    const auto nameCell = [&](int n) { return top.lvScores->visualRect(top.lvScores->model()->index(n - 1, 0)).center(); };

    QHelpEvent fits(QEvent::ToolTip, nameCell(2), viewport->mapToGlobal(nameCell(2)));
    QApplication::sendEvent(viewport, &fits);
    EXPECT_FALSE(QToolTip::isVisible());

    QTest::mouseMove(viewport, nameCell(1));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 10000);
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText(), longName);
    QToolTip::hideText();
}
} // namespace
