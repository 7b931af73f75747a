/*
 * Shows the parts recommended for one catalogue part as a grid with tick boxes and hands the
 * ticked ones back through the caller's string list. The constructor builds the controls and
 * connects the buttons; OnInitDialog then sets up the columns, queries the rows for m_partKey and
 * fills the grid. From there the tick state lives only in grid column 1, as "0" or "1", which the
 * select, inverse and add handlers read or write. m_numbers runs parallel to the grid rows and
 * keeps the part numbers as the query gave them. Both Add and Cancel store the column widths for
 * the next opening.
 */
#include "dialogs/recommended_parts_dlg.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/tables/assy_table.h"
#include "dialogs/dialog_services.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/widgets/print_setup.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"
#include "util/widgets/grid.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPrinter>
#include <QPushButton>

namespace {
const QString kSection = QStringLiteral("20c");
// Profile entry names, parallel to kWidths and to the titles in OnInitDialog: index c belongs to
// grid column c + 1, so the three must keep the same order.
const char *const kWidthNames[6] = {"SEL", "SEQNO", "FACTNO", "PARTNO", "DESC", "QTY"};
const int kWidths[6] = {35, 25, 40, 90, 260, 35};

QPushButton *Button(QWidget *parent, const QString &text, int id) {
    auto *b = new QPushButton(text, parent);
    SetControlId(b, id);
    // Qt makes push buttons in a dialog auto-default, so a focused one would take the Enter key;
    // switching it off leaves that to the button given setDefault.
    b->setAutoDefault(false);
    return b;
}
} // namespace

TRecommendedPartsDlg::TRecommendedPartsDlg(QStringList *result, QWidget *parent)
    : TResizableDlg(kTemplateId, parent), m_result(result) {
    SetControlId(this, kTemplateId);
    auto *frame = new QFrame(this);
    SetControlId(frame, kFrameId);
    frame->setFrameShape(QFrame::StyledPanel);
    m_grid = new TSpread(frame);
    SetControlId(m_grid, kGridId);
    auto *inFrame = new QVBoxLayout(frame);
    inFrame->setContentsMargins(2, 2, 2, 2);
    inFrame->addWidget(m_grid);
    auto *selectAll = Button(this, QStringLiteral("Select all parts"), kSelectAllId);
    auto *inverse = Button(this, QStringLiteral("Inverse the selection"), kInverseId);
    auto *add = Button(this, QStringLiteral("Add selected to Shopping List"), kAddId);
    auto *print = Button(this, QStringLiteral("Print"), kPrintId);
    auto *cancel = Button(this, QStringLiteral("Cancel"), kCancelId);
    add->setDefault(true);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {selectAll, add, print, cancel})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(inverse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    resize(560, 320);
    connect(selectAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(inverse, &QPushButton::clicked, this, [this] { OnInverse(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void TRecommendedPartsDlg::OnInitDialog() {
    TResizableDlg::OnInitDialog();
    setWindowTitle(QStringLiteral("Select Recommended Parts for Shopping  List"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(ListLargeFonts() ? 14 : 11);
    m_grid->SetGridFont(font);
    m_grid->SetTextTip(true, 300);
    m_grid->SetMaxCols(6);
    const QString titles[6] = {QStringLiteral("Selection"),         QStringLiteral("Seq. No."),
                               QStringLiteral("Manufacturer Code"), QStringLiteral("Part Number"),
                               QStringLiteral("Description"),       QStringLiteral("Quantity")};
    // A width stored by SaveWidths wins; kWidths supplies the default for a column with no stored
    // value.
    for (int c = 0; c < 6; ++c) {
        m_grid->SetData(c + 1, 0, titles[c]);
        m_grid->SetColWidthInPixels(c + 1,
                                    ProfileGetInt(kSection, QString::fromLatin1(kWidthNames[c]), kWidths[c]));
    }
    m_grid->ShowRowHeaders(false);
    m_grid->SetMaxRows(0);
    m_grid->SetCellTypeRange(1, -1, 1, -1, GridCellType::CheckBox);
    m_grid->SetCellTypeRange(2, -1, 6, -1, GridCellType::StaticText);
    m_grid->SetLockRange(2, -1, 6, -1, true);
    // The tick column stays unlocked so the user can change it, while columns 2 to 6 are
    // read-only.
    m_grid->SetLockRange(1, -1, 1, -1, false);

    const QString prefix = CatalogueSession.SchemaPrefix;
    // The left joins keep a recommended part in the list even when it has no PCS or FACT record;
    // the fields from those tables are then null. The column order matters, since the loop below
    // reads the fields by index.
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral(
            "SELECT r.SEQ_NO, r.FCHIL, r.PCS_LINK, r.QTY, p.DESCR, p.SPEC, p.FACTNO, f.TEMPLATE FROM "
            "%1RECOMPARTS r LEFT JOIN %1PCS p ON p.FACTNO = r.FCHIL AND p.PCS_NO = r.PCS_LINK LEFT JOIN "
            "%1FACT f ON f.FACTNO = r.FCHIL WHERE r.FACT_NO = ? AND r.PCS_NO = ? ORDER BY r.SEQ_NO")
            .arg(prefix),
        {m_partKey.section(QLatin1Char('\t'), 0, 0), m_partKey.section(QLatin1Char('\t'), 1, 1)});
    // An index past the row's end yields an invalid, hence null, variant, so row[i] is reached
    // only for a field that exists.
    const auto cell = [](const QVariantList &row, int i) {
        return row.value(i).isNull() ? QString() : row[i].toString().trimmed();
    };
    m_numbers.clear();
    m_rowCount = int(r.rows.size());
    m_grid->SetMaxRows(m_rowCount);
    m_grid->SetRowHeightInPixels(-1, ListRowHeight());
    for (int i = 0; i < m_rowCount; ++i) {
        const QVariantList &row = r.rows[size_t(i)];
        const int gridRow = i + 1;
        const QString number = cell(row, 2), picture = cell(row, 7);
        // Grid row r has its number at index r - 1, so one entry is added for every row, even an
        // empty one.
        m_numbers << number;
        QString descr;
        // Field 6 is the PCS table's own key: empty means the join found no record, and the
        // description stays blank. Otherwise SPEC follows the text after a space, so "BOLT" with
        // "M8" gives "BOLT M8".
        if (!cell(row, 6).isEmpty()) {
            descr = CatalogueTableFlags.Has(CatDict) ? GetDictText(cell(row, 4), TextLanguage())
                                                     : GetDictDescription(cell(row, 4));
            descr = descr.trimmed();
            if (!cell(row, 5).isEmpty())
                descr += QLatin1Char(' ') + cell(row, 5);
        }
        m_grid->SetData(1, gridRow, QStringLiteral("0"));
        m_grid->SetData(2, gridRow, cell(row, 0).left(10));
        m_grid->SetData(3, gridRow, cell(row, 1).left(4));
        // The shown number may be reformatted by the picture and is cut to 58 characters, so it
        // can't serve as a key; OnAdd takes the number from m_numbers instead.
        m_grid->SetData(4, gridRow, (picture.isEmpty() ? number : ApplyTemplate(number, picture)).left(58));
        m_grid->SetData(5, gridRow, descr);
        m_grid->SetData(6, gridRow, cell(row, 3).left(8));
    }
    TranslateDialogTexts(this);
    if (m_rowCount > 0)
        m_grid->SetActiveCell(1, 1);
    m_grid->setFocus();
}

void TRecommendedPartsDlg::OnSelectAll() {
    for (int r = 1; r <= m_rowCount; ++r)
        m_grid->SetData(1, r, QStringLiteral("1"));
}

void TRecommendedPartsDlg::OnInverse() {
    // Any content other than "1" counts as unticked and becomes "1".
    for (int r = 1; r <= m_rowCount; ++r)
        m_grid->SetData(
            1, r, m_grid->GetData(1, r) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
}

void TRecommendedPartsDlg::SaveWidths() {
    for (int c = 0; c < 6; ++c)
        ProfileWriteInt(kSection, QString::fromLatin1(kWidthNames[c]), m_grid->GetColWidthInPixels(c + 1));
}

void TRecommendedPartsDlg::OnAdd() {
    SaveWidths();
    int appended = 0;
    for (int r = 1; r <= m_rowCount; ++r) {
        if (m_grid->GetData(1, r) != QLatin1String("1"))
            continue;
        // An entry is manufacturer code, unformatted number and quantity joined by tabs: code 12,
        // number A100 and quantity 2 give "12", tab, "A100", tab, "2". Code and quantity come from
        // the grid, so they carry its cuts to 4 and 8 characters.
        const QString entry = m_grid->GetData(3, r) + QLatin1Char('\t') + m_numbers.value(r - 1) +
                              QLatin1Char('\t') + m_grid->GetData(6, r);
        // An entry already in the list is not added twice and does not count; the same part with
        // another quantity is a different entry.
        if (m_result && !m_result->contains(entry)) {
            m_result->append(entry);
            ++appended;
        }
    }
    // The dialog closes with IDOK only if the list grew; otherwise it stays open with the ticks as
    // they were.
    if (appended > 0) {
        done(IDOK);
        return;
    }
    ShowMessageBox(QStringLiteral("No part was selected"), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

void TRecommendedPartsDlg::OnCancel() {
    SaveWidths();
    done(IDCANCEL);
}

void TRecommendedPartsDlg::Print() {
    QString title = windowTitle() + QStringLiteral(" (");
    // With an assembly table at hand the title ends like "(12-345 )"; without one the brackets
    // hold just a space.
    if (auto *sse = DialogTable<TAssyTable>("TabSse1"))
        title += sse->FactNo() + QLatin1Char('-') + sse->AssyNo();
    title += QStringLiteral(" )");
    // The callback holds the local title by reference, so it must run before Print returns.
    PrintOnAppPrinter(this, title, [this, &title](QPrinter &printer) {
        return m_grid->Print(&printer, title, QMarginsF(0.5, 0.5, 0.5, 0.5));
    });
}
