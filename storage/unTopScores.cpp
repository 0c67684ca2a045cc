// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unTopScores.h"

#include "storage/udEdName.h"
#include "storage/unFormLayout.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using storage::InsertResult;
using storage::rec;
using storage::TDesignSized;
using storage::TopCount;
using storage::TTopList;

namespace {

enum TColumn { colPlayer, colLevel, colScore, colGame, colCount };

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

// A title and a close button, nothing to maximise or minimise. The size is
// the layout's: the drawn one at the default font, larger where the list's
// rows or captions need it.
TfmTopScores::TfmTopScores(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("fmTopScores");

    lvScores = new TDesignSized<QTreeWidget>({360, 329}, this);
    lvScores->setObjectName("lvScores");
    lvScores->setColumnCount(colCount);
    lvScores->setHeaderLabels({"PLAYER", "LEVEL", "SCORES", "GAME"});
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
    font.setPointSizeF(storage::DesignPoints(16));
    font.setBold(true);
    lvScores->setFont(font);
    // The list is as large as its fifteen rows and its captions: it never
    // scrolls, and a scroll bar shown while the window takes its size would
    // keep the other one shown.
    lvScores->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvScores->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvScores->setItemDelegate(new TCutTextTips(lvScores));
    // The new entry stays marked while the focus is on OK or elsewhere.
    QPalette palette = lvScores->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    lvScores->setPalette(palette);

    QHeaderView *header = lvScores->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    FitColumns();
    // The captions come with the language, after the window was laid out.
    connect(lvScores->model(), &QAbstractItemModel::headerDataChanged, this, [this] {
        FitColumns();
        lvScores->updateGeometry();
    });
    QTreeWidgetItem *labels = lvScores->headerItem();
    labels->setTextAlignment(colPlayer, Qt::AlignLeft | Qt::AlignVCenter);
    labels->setTextAlignment(colLevel, Qt::AlignCenter);
    labels->setTextAlignment(colScore, Qt::AlignRight | Qt::AlignVCenter);
    labels->setTextAlignment(colGame, Qt::AlignRight | Qt::AlignVCenter);

    // Fifteen rows for good; afterwards they are only rewritten.
    for (int n = 0; n < TopCount; ++n) {
        auto *row = new QTreeWidgetItem(lvScores);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren);
        row->setTextAlignment(colPlayer, Qt::AlignLeft | Qt::AlignVCenter);
        row->setTextAlignment(colLevel, Qt::AlignCenter);
        row->setTextAlignment(colScore, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(colGame, Qt::AlignRight | Qt::AlignVCenter);
        row->setFont(colGame, GameFont());
    }
    RewriteRows();
    connect(lvScores, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const int n = lvScores->indexOfTopLevelItem(item);
        if (n >= 0 && !TopList[static_cast<std::size_t>(n)].replay.empty()) {
            WatchPlace = n;
            accept();
        }
    });

    Button1 = new TDesignSized<QPushButton>({75, 25}, "OK", this);
    Button1->setObjectName("Button1");
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // The relaxed games' table is titled above the list; the timed games'
    // table looks as it always has.
    lbRelaxed = new QLabel("Relaxed games (no turn clock)", this);
    lbRelaxed->setObjectName("lbRelaxed");
    lbRelaxed->setFont(font);
    lbRelaxed->setWordWrap(true);
    lbRelaxed->setAlignment(Qt::AlignCenter);
    lbRelaxed->hide();

    auto *column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setContentsMargins(0, 0, 0, 7);
    column->setSpacing(0);
    column->addWidget(lbRelaxed);
    auto *list = new QHBoxLayout;
    list->setContentsMargins(2, 2, 3, 0);
    list->addWidget(lvScores);
    column->addLayout(list);
    column->addSpacing(10);
    column->addWidget(Button1, 0, Qt::AlignHCenter);
    // The window has its size before it is first shown, as one drawn at a fixed size would.
    column->activate();
}

void TfmTopScores::FitColumns()
{
    // The drawn widths, or more where a caption needs it. The last column
    // takes the rest, but never less than it had when it began to: it starts
    // from its caption's width.
    QHeaderView *header = lvScores->header();
    header->setStretchLastSection(false);
    for (int i = colPlayer; i < colScore; ++i)
        lvScores->setColumnWidth(i, std::max(120, header->sectionSizeHint(i)));
    lvScores->setColumnWidth(colScore, std::max(120, header->sectionSizeHint(colScore)));
    // The game's column: room for the largest number and the hint's picture
    // beside it, in its smaller font; the other columns are wider than that.
    const QFontMetrics digits(GameFont());
    const int iconSize = lvScores->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, lvScores);
    header->setMinimumSectionSize(digits.horizontalAdvance(QStringLiteral("4294967295")) + iconSize + 16);
    lvScores->setColumnWidth(colGame, std::max(header->minimumSectionSize(), header->sectionSizeHint(colGame)));
    header->setStretchLastSection(true);
}

QFont TfmTopScores::GameFont() const
{
    QFont f = lvScores->font();
    f.setBold(false);
    f.setPointSizeF(f.pointSizeF() * 0.75);
    return f;
}

void TfmTopScores::SetTopList(const TTopList &list)
{
    TopList = list;
    RewriteRows();
}

void TfmTopScores::SetRelaxedList(const TTopList &list)
{
    RelaxedList = list;
    RewriteRows();
}

void TfmTopScores::ShowTable(bool relaxed)
{
    FRelaxed = relaxed;
    lbRelaxed->setVisible(relaxed);
    RewriteRows();
}

void TfmTopScores::RewriteRows()
{
    // A game helped by a hint carries the hint's picture beside its number.
    for (int n = 0; n < TopCount; ++n) {
        const rec &entry = Shown()[static_cast<std::size_t>(n)];
        QTreeWidgetItem *row = lvScores->topLevelItem(n);
        row->setText(colPlayer, QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
        row->setText(colLevel, QString::number(entry.level));
        row->setText(colScore, QString::number(entry.score));
        row->setText(colGame, entry.number ? QString::number(*entry.number) : QString());
        row->setIcon(colGame, entry.hint ? QIcon(":/icons/hint.svg") : QIcon());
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
    FinishGame(nameDialog, rec{{}, level, score}, false, entered);
}

void TfmTopScores::FinishGame(TfmEdName &nameDialog, rec result, bool relaxed, const std::function<void()> &entered)
{
    nameDialog.ShowResult(result.level, result.score);
    nameDialog.exec();
    result.name = nameDialog.edName->text().toUtf8().toStdString();
    ShowTable(relaxed);
    const int place = InsertResult(Shown(), result);
    EnteredPlace = place;
    if (entered)
        entered();
    RewriteRows();
    HighlightEntry(place);
    exec();
    HighlightEntry(-1); // the top-scores command shows the list unmarked
}
