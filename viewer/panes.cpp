#include "viewer/panes.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>

TPaneStandin::TPaneStandin(const char *className, const QString &title, QWidget *parent)
    : QWidget(parent), title_(title) {
    setObjectName(QString::fromLatin1(className));
    setMinimumSize(0, 0);
}

void TPaneStandin::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!title_.isEmpty()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, title_);
    }
}

TLanguageBar::TLanguageBar(QWidget *parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("LanguageBar"));
}

bool TLanguageBar::CreateGrid(int width) {
    if (grid_)
        return true;
    grid_ = new QTableWidget(0, 0, this);
    grid_->setObjectName(QStringLiteral("LanguageGrid"));
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setFixedHeight(grid_->fontMetrics().height() + 10);
    // As wide as the bar allows, up to the width asked for.
    grid_->setMinimumWidth(std::min(std::max(0, width), 200));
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
    for (int c = 0; c < grid_->columnCount() && c < texts.size(); ++c) {
        QTableWidgetItem *item = grid_->horizontalHeaderItem(c);
        if (!item) {
            item = new QTableWidgetItem;
            grid_->setHorizontalHeaderItem(c, item);
        }
        item->setText(texts[c]);
    }
}
