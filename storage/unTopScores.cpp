// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unTopScores.h"

#include "storage/udEdName.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>

using storage::InsertResult;
using storage::rec;
using storage::TopCount;
using storage::TTopList;

namespace {

enum TColumn { colPlayer, colLevel, colScore, colCount };

// A cell whose text is cut short shows it whole as its tooltip. Names are the
// players' own text: shown as plain text, never read as markup.
class TCutTextTips : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event && view && event->type() == QEvent::ToolTip && index.isValid()) {
            const QString text = index.data(Qt::DisplayRole).toString();
            if (!text.isEmpty() && sizeHint(option, index).width() > option.rect.width()) {
                QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap),
                                   view->viewport(), option.rect);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

} // namespace

// Fixed size: a title and a close button, nothing to maximise or minimise.
TfmTopScores::TfmTopScores(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("fmTopScores");
    setFixedSize(365, 373);

    lvScores = new QTreeWidget(this);
    lvScores->setObjectName("lvScores");
    lvScores->setGeometry(2, 2, 360, 329);
    lvScores->setColumnCount(colCount);
    lvScores->setHeaderLabels({"PLAYER", "LEVEL", "SCORES"});
    lvScores->setRootIsDecorated(false);
    lvScores->setItemsExpandable(false);
    lvScores->setUniformRowHeights(true);
    lvScores->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvScores->setSelectionMode(QAbstractItemView::SingleSelection);
    lvScores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With a rule for items the style sheet paints their background, so the
    // selected row needs its own rule to show the highlight.
    lvScores->setStyleSheet("QTreeView::item { border-right: 1px solid #c0c0c0; border-bottom: 1px solid #c0c0c0; }"
                            "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }");
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    font.setBold(true);
    lvScores->setFont(font);
    lvScores->setItemDelegate(new TCutTextTips(lvScores));
    // The new entry stays marked while the focus is on OK or elsewhere.
    QPalette palette = lvScores->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    lvScores->setPalette(palette);

    QHeaderView *header = lvScores->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(true);
    lvScores->setColumnWidth(colPlayer, 120);
    lvScores->setColumnWidth(colLevel, 120);
    QTreeWidgetItem *labels = lvScores->headerItem();
    labels->setTextAlignment(colPlayer, Qt::AlignLeft | Qt::AlignVCenter);
    labels->setTextAlignment(colLevel, Qt::AlignCenter);
    labels->setTextAlignment(colScore, Qt::AlignRight | Qt::AlignVCenter);

    // Fifteen rows for good; afterwards they are only rewritten.
    for (int n = 0; n < TopCount; ++n) {
        auto *row = new QTreeWidgetItem(lvScores);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren);
        row->setTextAlignment(colPlayer, Qt::AlignLeft | Qt::AlignVCenter);
        row->setTextAlignment(colLevel, Qt::AlignCenter);
        row->setTextAlignment(colScore, Qt::AlignRight | Qt::AlignVCenter);
    }
    RewriteRows();

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(145, 341, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmTopScores::SetTopList(const TTopList &list)
{
    TopList = list;
    RewriteRows();
}

void TfmTopScores::RewriteRows()
{
    for (int n = 0; n < TopCount; ++n) {
        const rec &entry = TopList[static_cast<std::size_t>(n)];
        QTreeWidgetItem *row = lvScores->topLevelItem(n);
        row->setText(colPlayer, QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
        row->setText(colLevel, QString::number(entry.level));
        row->setText(colScore, QString::number(entry.score));
    }
}

void TfmTopScores::HighlightEntry(int place)
{
    if (place < 0 || place >= TopCount) {
        lvScores->clearSelection();
        lvScores->setCurrentItem(nullptr);
        lvScores->scrollToTop();
        return;
    }
    QTreeWidgetItem *row = lvScores->topLevelItem(place);
    lvScores->setCurrentItem(row);
    lvScores->scrollToItem(row);
}

void TfmTopScores::FinishGame(TfmEdName &nameDialog, int level, int score, const std::function<void()> &entered)
{
    nameDialog.ShowResult(level, score);
    nameDialog.exec();
    const QByteArray name = nameDialog.edName->text().toUtf8();
    const int place = InsertResult(TopList, rec{name.toStdString(), level, score});
    if (entered)
        entered();
    RewriteRows();
    HighlightEntry(place);
    exec();
    HighlightEntry(-1); // the top-scores command shows the list unmarked
}
