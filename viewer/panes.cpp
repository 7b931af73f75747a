/*
 * Builds a toolbar grid that shows only a row of language headings, and paints each heading in its
 * own font and colour. CreateGrid has to run first, since the two setters return without effect
 * while there is no grid. Heading texts are kept in the grid's row 0, while fonts and colours are
 * kept in the header's Looks, which paintSection reads at each repaint.
 */
#include "viewer/panes.h"

#include "util/widgets/grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

TLanguageBar::TLanguageBar(QWidget *parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("LanguageBar"));
}

bool TLanguageBar::CreateGrid(int width) {
    if (grid_)
        return true;
    grid_ = new TSpread(this);
    grid_->setObjectName(QStringLiteral("LanguageGrid"));
    auto *header = new TLanguageHeader(grid_);
    grid_->setHorizontalHeader(header);
    // Qt counts sections from 0 and TSpread counts columns from 1, so a resize of section 0 is
    // passed on as column 1.
    connect(header, &QHeaderView::sectionResized, grid_,
            [this](int logical, int, int) { emit grid_->ColWidthChange(logical + 1, logical + 1); });
    grid_->SetMaxRows(0);
    grid_->SetMaxCols(0);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setFixedHeight(grid_->fontMetrics().height() + 10);
    // As wide as the bar allows, up to the width asked for.
    grid_->setMinimumWidth(std::min(std::max(0, width), 200));
    // A width of 150 gives a range of 150 to 200 pixels, 500 gives 200 to 500, and a negative
    // width gives 0 to 200.
    grid_->setMaximumWidth(std::max(200, width));
    grid_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The grid takes the place of the bar's first button.
    if (!actions().isEmpty())
        insertWidget(actions().first(), grid_);
    else
        addWidget(grid_);
    return true;
}

void TLanguageBar::SetLanguageHeaders(const QStringList &texts) {
    if (!grid_)
        return;
    // Surplus texts are dropped, and columns beyond the last text keep the heading they had.
    for (int c = 1; c <= grid_->GetMaxCols() && c <= texts.size(); ++c)
        grid_->SetData(c, 0, texts[c - 1]);
}

void TLanguageBar::SetHeadingLook(int col, const QFont &font, const QColor &colour) {
    if (!grid_ || col < 1)
        return;
    auto *header = static_cast<TLanguageHeader *>(grid_->horizontalHeader());
    header->Looks[col - 1] = {font, colour};
    header->viewport()->update();
}

TLanguageHeader::TLanguageHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setHighlightSections(false);
}

void TLanguageHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    const auto look = Looks.find(logicalIndex);
    if (look == Looks.end()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    opt.textAlignment = Qt::AlignCenter;
    if (look->colour.isValid())
        opt.palette.setColor(QPalette::ButtonText, look->colour);
    painter->save();
    painter->setFont(look->font);
    opt.fontMetrics = QFontMetrics(look->font);
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}
