// The overlays' catalogue side over the shared table objects (SSEDRAW, ANNOT, PCSSSE, PCS, FACT,
// SETS, SSE).
#include "drawing/overlays/catalogue_overlays.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/part_list.h"
#include "data/shared_tables.h"
#include "data/table_position.h"
#include "data/tables/annot_table.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/interno_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_set_table.h"
#include "data/tables/part_table.h"
#include "data/write_transaction.h"

#include <QScopeGuard>

namespace {

// Column numbers of the long values: the first two belong to the drawings table, AnnotColumn to
// the notes table.
constexpr int HotColumn = 10;
constexpr int RedColumn = 11;
constexpr int AnnotColumn = 7;

QString Tab() {
    return QStringLiteral("\t");
}

// The shown page's row of SSEDRAW, taken when the page is loaded: its values and its assembly's rows are
// read on that row whatever the shared table was walked to since, and the table is left as found.
class CatalogueOverlays : public DrawOverlays {
public:
    QByteArray HotspotValue() override { return PageLong(HotColumn); }
    QByteArray RedlineValue() override { return PageLong(RedColumn); }

    int DrawingRowCount() override {
        int n = 0;
        // Counting stops at two, so the answer tells none, one and several apart; 2 does not mean
        // exactly two rows.
        OnShownPage([&](TAssyDrawTable &t) {
            for (int rc = t.recfirst(); rc == 1 && n < 2; rc = t.recnext())
                ++n;
        });
        return n;
    }

    void ForEachDrawingRow(const std::function<void(const QByteArray &, const QString &)> &row) override {
        OnShownPage([&](TAssyDrawTable &t) {
            // The callback runs while the shared table stands on the row just read. It must not
            // move that table, because recnext goes on from there.
            for (int rc = t.recfirst(); rc == 1; rc = t.recnext()) {
                t.ReadRecord();
                QByteArray hot;
                t.ReadLongToBuffer(HotColumn, &hot);
                row(hot, t.Value(QStringLiteral("ITEM_NO")));
            }
        });
    }

    // Both tables are needed: a note's key is taken from the shown drawing's row.
    bool AnnotationTableOpen() override { return TabAnnot != nullptr && TabSseDraw != nullptr; }

    AnnotationRowKey TakeShownPage() override {
        // To be called while the drawings table stands on the page being shown, as the hotspot,
        // redline and row reads all return to the position saved here. The flag is cleared first,
        // so a failure does not leave the previous page in force.
        page_ = TableHandle<TAssyDrawTable>(TabSseDraw);
        pageTaken_ = false;
        if (!TabSseDraw)
            return {};
        TabSseDraw->SavePosition(pagePosition_);
        pageTaken_ = pagePosition_.hasRow;
        if (!pageTaken_)
            return {};
        return {TabSseDraw->Value(QStringLiteral("FACTNO")), TabSseDraw->Value(QStringLiteral("ASSY_NO")),
                TabSseDraw->Value(QStringLiteral("SN_NO")), TabSseDraw->Value(QStringLiteral("ITEM_NO"))};
    }

    // True means that the notes row exists; its value may still be empty.
    bool ReadAnnotations(const AnnotationRowKey &key, QByteArray &value) override {
        if (!SeekAnnotationRow(key))
            return false;
        TabAnnot->ReadRecord();
        value.clear();
        TabAnnot->ReadLongToBuffer(AnnotColumn, &value);
        return true;
    }

    QString WhyAnnotationsReadOnly() override { return TabAnnot ? TabAnnot->WhyReadOnly() : QString(); }

    AnnotationWrite ChangeAnnotations(const AnnotationRowKey &key,
                                      const std::function<bool(QByteArray &value)> &change,
                                      QByteArray *stored, QString *why) override {
        // Without the shown drawing's key the notes belong to no row: none is written.
        if (!AnnotationTableOpen() || key.IsEmpty()) {
            if (why)
                *why = QStringLiteral("the drawing has no row of notes");
            return AnnotationWrite::Failed;
        }
        // The window tells a failure, with the choice to try again.
        TabAnnot->ReportWrites(false);
        // Reports come back on at every return below. Being declared before the transaction, this
        // guard runs after the transaction has been destroyed, so its ending is covered too.
        const auto reportAgain = qScopeGuard([] { TabAnnot->ReportWrites(true); });
        // The drawing's row is read and written inside one transaction: another program's change of the
        // same row waits, or this one does, and neither is lost.
        WriteTransaction transaction(*TabAnnot,
                                     QStringList{key.factNo, key.assyNo, key.snNo, key.itemNo}.join(Tab()));
        if (!transaction.Began()) {
            if (why)
                *why = transaction.Why();
            return AnnotationWrite::Failed;
        }
        // The row is sought afresh inside the transaction, so the change works on the notes stored
        // now and not on those the window read earlier. With no row, change is given an empty
        // value.
        const bool found = SeekAnnotationRow(key);
        QByteArray value;
        if (found) {
            TabAnnot->ReadRecord();
            TabAnnot->ReadLongToBuffer(AnnotColumn, &value);
        }
        // A refusal leaves before anything is written or committed, and gives no text in why.
        if (!change(value))
            return AnnotationWrite::Refused;
        // An empty value means no notes are left: the row is deleted, or nothing is done if there
        // was none. Any other value goes into the found row, or into a new one that first gets its
        // four key fields.
        const bool written = [&] {
            if (value.isEmpty())
                return !found || TabAnnot->recdelete() == 1;
            if (!found) {
                TabAnnot->ClearRecord();
                TabAnnot->FACTNO.SetText(key.factNo);
                TabAnnot->ASSY_NO.SetText(key.assyNo);
                TabAnnot->SN_NO.SetText(key.snNo);
                TabAnnot->ITEM_NO.SetText(key.itemNo);
                // The new row is sought again so that the table stands on it before its long value
                // is written.
                if (TabAnnot->put_recappend() != 1 || !SeekAnnotationRow(key))
                    return false;
            }
            TabAnnot->ReadRecord();
            // The write takes a pointer to a buffer it may change, so it gets a copy; value itself
            // is handed back through stored.
            QByteArray copy = value;
            return TabAnnot->WriteLongFromBuffer(AnnotColumn, &copy) == 1;
        }();
        if (!written) {
            if (why) {
                *why = TabAnnot->LastWriteFailure();
                if (why->isEmpty())
                    *why = QStringLiteral("the catalogue did not take them");
            }
            return AnnotationWrite::Failed;
        }
        // The caller's stored value is set only after the commit, so it never shows notes that
        // were not kept.
        if (!transaction.Commit()) {
            if (why)
                *why = transaction.Why();
            return AnnotationWrite::Failed;
        }
        if (stored)
            *stored = value;
        return AnnotationWrite::Written;
    }

    // The line found is kept as a position of its own, so that NextLine goes on from it whatever read the
    // shared lines table between the two.
    bool SeekLine(const QString &assemblyKey, const QString &key, StructureLine &line) override {
        // Cleared before the search, so that after a failed one NextLine does not go on from an
        // older line.
        lineTaken_ = false;
        TAssyPartTable *t = TabPcsSse1;
        if (!t || key.isEmpty())
            return false;
        TablePositionGuard keep(t);
        t->SetSearchKeyTabbed(assemblyKey);
        // The assembly key set above bounds the search, and key is then looked for among that
        // assembly's lines.
        if (t->dbseek(key, 0, 0) != 1 || t->ReadRecord() != 1)
            return false;
        Fill(*t, line);
        TakeLine(*t);
        return true;
    }

    bool NextLine(StructureLine &line) override {
        TAssyPartTable *t = TabPcsSse1;
        // A table object other than the one the line was taken from makes the saved position
        // meaningless, so the walk ends.
        if (!t || !lineTaken_ || line_.Get() != t)
            return false;
        TablePositionGuard keep(t);
        if (!t->RestorePosition(linePosition_))
            return false;
        // Cleared before the step and set again by TakeLine, so once the lines run out each
        // further call returns false until a new SeekLine succeeds.
        lineTaken_ = false;
        if (t->recnext() != 1 || t->ReadRecord() != 1)
            return false;
        Fill(*t, line);
        TakeLine(*t);
        return true;
    }

    bool ReadPart(const QString &factNo, const QString &number, LinkPart &part) override {
        TPartTable *t = TabPcs1;
        // The key is manufacturer, tab, number. The part is filled in only after both the search
        // and the record read succeed, so on false it is unchanged.
        if (!t || number.isEmpty() || t->dbseek(factNo + Tab() + number, 0, 0) != 1 || t->ReadRecord() != 1)
            return false;
        part.factNo = t->FactNo();
        part.number = t->PartNo();
        part.descr = t->Descr();
        part.spec = t->Spec();
        part.type = t->Text(11);
        part.mtype = t->Text(12);
        part.interno = t->Interno();
        part.hideNumber = t->hiddenNumber;
        part.isSet = t->IsSet();
        part.hasRecommended = t->HasRecomParts();
        part.hasText = t->hasText;
        part.various1 = t->GetVariousFlag1();
        part.isAssembly = t->isAssembly;
        part.hasUserFields = t->HasSpecialRow();
        part.hasInternalRows = t->HasInternoRows();
        return true;
    }

    bool ReadManufacturer(const QString &factNo, QString &name, QString &alias) override {
        if (!TabFact || factNo.isEmpty() || TabFact->dbseek(factNo, 0, 0) != 1 || TabFact->ReadRecord() != 1)
            return false;
        name = TabFact->Name();
        alias = TabFact->Alias();
        return true;
    }

    bool HasDictionary() override { return TabDict1 != nullptr; }
    QString DictText(const QString &code, const QString &language) override {
        // The language arrives as a slot number in text form; text that is no number becomes slot
        // 0.
        return DescriptionWords(code, language.toInt());
    }
    QString SpecText(const QString &code, const QString &language) override {
        return SpecificationWords(code, language.toInt());
    }

    int FindSetLink(const StructureLine &line, const QString &codes, QString &memberFact,
                    QString &memberNo) override {
        if (!TabSets1 || TabSets1->FindSetLink(line.factNoChil + Tab() + line.pcsNo, codes) != 1)
            return 0;
        TabSets1->ReadRecord();
        memberFact = TabSets1->Fchil();
        memberNo = TabSets1->PcsLink();
        return 1;
    }

    bool GetSetLink(const StructureLine &line, QString &memberFact, QString &memberNo) override {
        QString key;
        // A line without a set item is not looked up. The resolved key is manufacturer, tab,
        // number and is split into its two parts below.
        if (line.itemSet.isEmpty() || !ResolveSetMember(line.factNoChil, line.pcsNo, line.itemSet, key))
            return false;
        memberFact = key.section(QLatin1Char('\t'), 0, 0);
        memberNo = key.section(QLatin1Char('\t'), 1, 1);
        return true;
    }

    bool SetRowTexts(const StructureLine &line, const QString &codes, QString &descr,
                     QString &spec) override {
        // The same search as in FindSetLink, but it takes the texts of the row found and not the
        // member it points to.
        if (!TabSets1 || TabSets1->FindSetLink(line.factNoChil + Tab() + line.pcsNo, codes) != 1)
            return false;
        TabSets1->ReadRecord();
        descr = TabSets1->Descr();
        spec = TabSets1->Spec();
        return true;
    }

    QString RevisionText(const StructureLine &line) override {
        if (line.snNoChil.isEmpty())
            return {};
        return GetRevisionText(line.factNoChil, line.pcsNo, line.snNoChil);
    }

    QString FormatByTemplate(const QString &factNo, const QString &number) override {
        // The leading colons are needed: without them the call would find this method and recurse
        // without end. The global function also takes the number first.
        return ::FormatByTemplate(number, factNo);
    }

    bool HasInternalNumbersTable() override { return TabInterno1 != nullptr; }

    QList<InternalNumberRow> InternalNumberRows(const QString &factNo, const QString &number) override {
        QList<InternalNumberRow> rows;
        if (!TabInterno1)
            return rows;
        // The guard is made before the search key is set, so the table's earlier position is the
        // one kept while this walk moves it.
        TablePositionGuard keep(TabInterno1);
        TabInterno1->SetSearchKey(factNo + Tab() + number);
        for (int rc = TabInterno1->recfirst(); rc == 1; rc = TabInterno1->recnext()) {
            TabInterno1->ReadRecord();
            rows.append({TabInterno1->Code(), TabInterno1->InterBis()});
        }
        return rows;
    }

    bool HasRecommendedTable() override { return TabRecomParts != nullptr; }

    QStringList OtherLanguages(const QString &dataLanguage) override {
        QStringList out;
        // Without a dictionary the texts exist in one form only, so there is no other language to
        // offer.
        if (!HasDictionary())
            return out;
        // Slots, as DictText takes them; the catalogue's own language numbers may be anything.
        for (int slot = 0; slot < int(DataLanguages().size()); ++slot)
            if (QString::number(slot) != dataLanguage)
                out.append(QString::number(slot));
        return out;
    }

    bool SeekAssembly(const QString &key, const QString &language, QString &menuLine) override {
        if (!TabSse1 || key.isEmpty() || TabSse1->dbseek(key, 0, 0) != 1 || TabSse1->ReadRecord() != 1)
            return false;
        const QString fact = key.section(QLatin1Char('\t'), 0, 0);
        const QString number = key.section(QLatin1Char('\t'), 1, 1);
        // Description and specification are dictionary codes when the catalogue has a dictionary.
        const bool dict = HasDictionary();
        const QString descr = dict ? DescriptionWords(TabSse1->Text(3), language.toInt()) : TabSse1->Text(3);
        const QString spec = dict ? SpecificationWords(TabSse1->Text(4), language.toInt()) : TabSse1->Text(4);
        // A "T" in column 7 leaves the number out of the line. Otherwise number 123 with the texts
        // "Pump" and "X" gives "123 Pump X", and with the "T" just "Pump X".
        menuLine = TabSse1->Text(7) == QLatin1String("T")
                       ? QString()
                       : ::FormatByTemplate(number, fact) + QLatin1Char(' ');
        menuLine += descr + QLatin1Char(' ') + spec;
        return true;
    }

private:
    // Runs read on the shown page's row, within its assembly's rows; nothing when no page was taken or
    // its row is gone (the catalogue reopened, the row deleted).
    template <class Read> void OnShownPage(Read read) {
        TAssyDrawTable *t = page_.Get();
        // The comparison with TabSseDraw catches a catalogue reopened since the page was taken,
        // when the saved position belongs to another table object.
        if (!pageTaken_ || !t || t != TabSseDraw)
            return;
        // The guard has to come before RestorePosition, otherwise it would keep the page's
        // position and not the one other code was using.
        TablePositionGuard keep(t);
        if (t->RestorePosition(pagePosition_))
            read(*t);
    }

    QByteArray PageLong(int column) {
        QByteArray value;
        OnShownPage([&](TAssyDrawTable &t) {
            // A failed read may have left bytes in the buffer; they are dropped so that the caller
            // sees no value.
            if (t.ReadLongToBuffer(column, &value) != 1)
                value.clear();
        });
        return value;
    }

    // Must run while the table still stands on the line, that is before the caller's position
    // guard ends.
    void TakeLine(TAssyPartTable &t) {
        line_ = TableHandle<TAssyPartTable>(&t);
        t.SavePosition(linePosition_);
        lineTaken_ = linePosition_.hasRow;
    }

    static bool SeekAnnotationRow(const AnnotationRowKey &key) {
        if (!TabAnnot || key.IsEmpty())
            return false;
        // Manufacturer with assembly and the serial number form the search key, and the item
        // number is then sought under it, so all four key fields decide. On success the table
        // stands on the row, ready for ReadRecord.
        TabAnnot->SetSearchKey3(key.factNo + Tab() + key.assyNo, key.snNo, {});
        return TabAnnot->dbseek(key.itemNo, 0, 0) == 1;
    }

    // Copies the record the table has just read, so ReadRecord must have succeeded before. Fields
    // set only under a condition below keep what the caller's line held.
    static void Fill(TAssyPartTable &t, StructureLine &line) {
        line.itemNo = t.ITEM_NO.Text();
        line.posNo = t.POS_NO.Text();
        line.pos2 = t.POS2.Text();
        line.grem = t.GREM.Text();
        line.lrem = t.LREM.Text();
        line.notInAssy = t.NOTINASSY.Text().startsWith(QLatin1Char('T'));
        line.factNoChil = t.FACTNOCHIL.Text();
        line.pcsNo = t.PCS_NO.Text();
        line.snNoChil = t.SN_NO_CHIL.Text();
        line.itemSet = t.ITEM_SET.Text();
        line.rnote = t.RNOTE.Text();
        line.lassy = t.assemblyLine;
        line.hasOpt = t.hasApplicability;
        // A line without a part number is a link, and its texts come from GetLinkDescr, which has
        // to run before the two link fields are read.
        if (line.pcsNo.isEmpty()) {
            t.GetLinkDescr();
            line.descr = t.LinkDescription;
            line.spec = t.LinkSpecification;
        }
        // A hidden reference is not passed on, so the viewer gets no target from this line.
        if (!t.hideReference) {
            line.seeFactNo = t.FACTREF.Text();
            line.seeNumber = t.ASSYREF.Text();
        }
        if (line.hasOpt)
            t.GetApplicability(line.fromSn, line.toSn, line.model);
    }

    // The handle, the position and the flag describe the shown page together and are valid only as
    // TakeShownPage set them.
    TableHandle<TAssyDrawTable> page_;
    TablePosition pagePosition_;
    bool pageTaken_ = false;
    // The same three for the last structure line found, kept apart from the page so that walking
    // lines does not disturb it.
    TableHandle<TAssyPartTable> line_;
    TablePosition linePosition_;
    bool lineTaken_ = false;
};

} // namespace

std::unique_ptr<DrawOverlays> MakeCatalogueOverlays() {
    return std::make_unique<CatalogueOverlays>();
}
