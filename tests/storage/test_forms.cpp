// The name dialog and the high-score window on a real X server, driven by Qt
// input events from inside their modal loops.
#include "storage/udEdName.h"
#include "storage/unTopScores.h"
#include "tests/support/modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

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
    EXPECT_EQ(nameDialog.size(), QSize(227, 85));
    EXPECT_EQ(top.minimumSize(), top.maximumSize());
    EXPECT_EQ(top.size(), QSize(365, 373));
    nameDialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nameDialog, trqtest::WaitMs));
    EXPECT_EQ(nameDialog.pos(), QPoint(274, 237));
    nameDialog.hide();

    EXPECT_EQ(top.lvScores->topLevelItemCount(), TopCount);
    EXPECT_EQ(top.lvScores->columnCount(), 3);
    const QTreeWidgetItem *header = top.lvScores->headerItem();
    EXPECT_EQ((QStringList{header->text(0), header->text(1), header->text(2)}),
              (QStringList{"PLAYER", "LEVEL", "SCORES"}));
    EXPECT_FALSE(top.lvScores->header()->sectionsClickable());
    EXPECT_EQ(top.lvScores->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(top.lvScores->rootIsDecorated());
}

} // namespace
