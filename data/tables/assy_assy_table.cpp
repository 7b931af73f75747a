/*
 * Reads lines whose applicability is kept on the matching row of TabPcsSse1, a table object shared
 * with other readers. RowApplies and GetApplicabilityText borrow that table under a
 * TablePositionGuard, find the twin row and take its texts. HASOPT saves the trip: a line whose
 * flag does not start with T is not looked up there.
 */
#include "data/tables/assy_assy_table.h"

#include "data/table_position.h"

#include "data/catalogue.h"
#include "data/tables/assy_part_table.h"
#include "platform/message_box.h"
#include "util/load_text.h"

TAssyAssyTable::TAssyAssyTable() {
    tableName = QStringLiteral("SSESSE");
    tableTitle = LoadText(45006);
    typeId = 4;
    columnList = QStringLiteral("FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,SN_NO_CHIL,"
                                "HIDEREF,NOTINTREE,HASOPT FROM ");
}

int TAssyAssyTable::BindColumns() {
    if (const int r = BindLineColumns())
        return r;
    TTextBinder *rest[] = {&HIDEREF, &NOTINTREE, &HASOPT};
    // Columns 11 to 13 of columnList, after the ten line columns.
    for (int i = 0; i < 3; ++i)
        if (const int r = rest[i]->Bind(this, 11 + i))
            return r;
    return 0;
}

bool TAssyAssyTable::IsFilterActive() const {
    return TabPcsSse1 && TabPcsSse1->IsFilterActive();
}

// Moves the shared table and does not put it back, so the caller must hold the guard.
bool TAssyAssyTable::SeekAssyPart() {
    if (!TabPcsSse1 || !TabPcsSse1->IsOpen())
        return false;
    ReadRecord();
    const QStringList key = {FACTNO.Text(), ASSY_NO.Text(), DPAGE.Text(), ITEM_NO.Text(),
                             POS_NO.Text(), POS2.Text(),    SN_NO.Text()};
    if (!TabPcsSse1->IsSqlTable()) {
        CDaoRecordset *rs = TabPcsSse1->Recordset();
        try {
            // The seven values are meant for index 0; on another index, or when DAO throws, the
            // twin counts as not found.
            return rs && TabPcsSse1->IndexNumber() == 0 && rs->Seek(SeekOp::Equal, key) &&
                   TabPcsSse1->ReadRecord();
        } catch (const CDaoException &) {
            return false;
        }
    }
    // A keyed select of the twin; its next move selects again from there.
    const QString keyText = key.join(QLatin1Char('\t'));
    if (!TabPcsSse1->gotorec(&keyText, nullptr, nullptr)) {
        if (TabPcsSse1->LastSelectError().isValid())
            ShowMessageBox(QStringLiteral("SeekAssyPart, Open did not succeed 03"), MB_OK | MB_ICONSTOP,
                           tableName);
        return false;
    }
    // A successful gotorec is not enough: the row it stands on must have the same assembly, item
    // and serial.
    return TabPcsSse1->ReadRecord() && TabPcsSse1->FACTNO.Text() == key[0] &&
           TabPcsSse1->ASSY_NO.Text() == key[1] && TabPcsSse1->ITEM_NO.Text() == key[3] &&
           TabPcsSse1->SN_NO.Text() == key[6];
}

bool TAssyAssyTable::RowApplies() {
    if (!HASOPT.Text().startsWith(QLatin1Char('T')) || !TabPcsSse1)
        return true;
    QString from, to, model;
    {
        // The guard's scope ends before the test, so TabPcsSse1 has its own position back when
        // TestApplicability runs. A failed seek leaves the three texts empty, and those are
        // tested.
        TablePositionGuard keep(TabPcsSse1);
        if (SeekAssyPart())
            TabPcsSse1->GetApplicability(from, to, model);
    }
    ReadRecord();
    return TabPcsSse1->TestApplicability(from, to, model) != 0;
}

void TAssyAssyTable::GetApplicabilityText(QString &out) {
    ReadRecord();
    if (!HASOPT.Text().startsWith(QLatin1Char('T')) || !TabPcsSse1)
        return;
    {
        TablePositionGuard keep(TabPcsSse1);
        // Strict serial and POS2 in the key keep the seek from settling on another line of the
        // same item.
        TabPcsSse1->SetStrictSerial(true);
        TabPcsSse1->SetPos2InItemKey(true);
        TabPcsSse1->SetSearchKey3(FACTNO.Text(), ASSY_NO.Text(), SN_NO.Text());
        QString item;
        GetItemKey(item, true);
        if (TabPcsSse1->dbseek(item, 0, 99))
            TabPcsSse1->GetApplicabilityText(out);
    }
    // The shared table is back where its reader left it, and matches items loosely again whatever it
    // did before.
    TabPcsSse1->SetStrictSerial(false);
    TabPcsSse1->SetPos2InItemKey(false);
}
