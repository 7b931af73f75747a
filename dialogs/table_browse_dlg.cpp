#include "dialogs/table_browse_dlg.h"

#include "data/lookups.h"
#include "data/tables/manuf_table.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kRowsPerRead = 100;
}

TTableBrowseDlg::TTableBrowseDlg(QWidget *parent, int kind, QString *keyBuffer, int)
    : QDialog(parent), m_kind(kind), m_keyBuffer(keyBuffer) {
    setModal(true);
    SetControlId(this, 1361);
    m_grid = new QTableWidget(0, 2, this);
    SetControlId(m_grid, kGridId);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 80);

    auto *select = new QPushButton(QStringLiteral("&Select"), this);
    SetControlId(select, kSelectId);
    select->setDefault(true);
    auto *quit = new QPushButton(QStringLiteral("&Quit"), this);
    SetControlId(quit, kQuitId);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(select);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(420, 360);

    connect(select, &QPushButton::clicked, this, [this] { SelectRow(m_grid->currentRow()); });
    connect(quit, &QPushButton::clicked, this, &TTableBrowseDlg::Quit);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { SelectRow(row); });
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value == m_grid->verticalScrollBar()->maximum())
            LoadMore();
    });

    const QString start = m_keyBuffer ? m_keyBuffer->left(kKeyMax) : QString();
    if (m_keyBuffer)
        m_keyBuffer->clear();
    if (m_kind != kManufacturers || !TabFact)
        return;
    setWindowTitle(LoadText(45077));
    m_grid->setHorizontalHeaderLabels({LoadText(45018), LoadText(45086)});
    m_table = TabFact;
    // A start key not found starts at the first row.
    const bool found = !start.isEmpty() && m_table->dbseek(start, 1, 99);
    m_atEnd = !found && !m_table->recfirst();
    LoadMore();
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, 0);
}

int TTableBrowseDlg::RowCount() const {
    return m_grid->rowCount();
}

// Appends rows from the table's position on; the table is left on the row after the last one read.
void TTableBrowseDlg::LoadMore() {
    if (!m_table)
        return;
    for (int n = 0; n < kRowsPerRead && !m_atEnd; ++n) {
        if (m_table->ReadRecord()) {
            const int row = m_grid->rowCount();
            m_grid->insertRow(row);
            m_grid->setItem(row, 0, new QTableWidgetItem(m_table->FactNo()));
            m_grid->setItem(row, 1, new QTableWidgetItem(m_table->Name()));
        }
        m_atEnd = !m_table->recnext();
    }
}

void TTableBrowseDlg::SelectRow(int row) {
    if (row < 0 || row >= m_grid->rowCount() || !m_keyBuffer)
        return;
    const QTableWidgetItem *item = m_grid->item(row, 0);
    const QString key = item ? item->text().left(kKeyMax) : QString();
    if (key.isEmpty())
        return;
    *m_keyBuffer = key;
    accept();
}

void TTableBrowseDlg::Quit() {
    if (m_keyBuffer)
        m_keyBuffer->clear();
    accept();
}
