#include "storage/unTopScores.h"

#include "storage/udEdName.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

enum TColumn { colPlayer, colLevel, colScore, colCount };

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
    lvScores->setStyleSheet("QTreeView::item { border-right: 1px solid #c0c0c0; border-bottom: 1px solid #c0c0c0; }");
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    font.setBold(true);
    lvScores->setFont(font);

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

void TfmTopScores::FinishGame(TfmEdName &nameDialog, int level, int score)
{
    nameDialog.exec();
    const QByteArray name = nameDialog.edName->text().toUtf8();
    InsertResult(TopList, rec{name.toStdString(), level, score});
    RewriteRows();
    exec();
}
