// The overlays' catalogue side over the shared table objects (SSEDRAW, ANNOT, PCSSSE, PCS, FACT,
// SETS, SSE).
#include "drawing/overlays/catalogue_overlays.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/annot_table.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/interno_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_set_table.h"
#include "data/tables/part_table.h"

namespace {

constexpr int HotColumn = 10;
constexpr int RedColumn = 11;
constexpr int AnnotColumn = 7;

QString Tab() {
    return QStringLiteral("\t");
}

class CatalogueOverlays : public DrawOverlays {
public:
    QByteArray HotspotValue() override { return DrawingLong(HotColumn); }
    QByteArray RedlineValue() override { return DrawingLong(RedColumn); }

    int DrawingRowCount() override {
        if (!TabSseDraw)
            return 0;
        QString key;
        QVariant mark;
        TabSseDraw->GetBookmark(&key, &mark, nullptr);
        int n = 0;
        for (int rc = TabSseDraw->recfirst(); rc == 1 && n < 2; rc = TabSseDraw->recnext())
            ++n;
        TabSseDraw->gotorec(&key, &mark, nullptr);
        TabSseDraw->ReadRecord();
        return n;
    }

    void ForEachDrawingRow(const std::function<void(const QByteArray &, const QString &)> &row) override {
        if (!TabSseDraw)
            return;
        QString key;
        QVariant mark;
        TabSseDraw->GetBookmark(&key, &mark, nullptr);
        for (int rc = TabSseDraw->recfirst(); rc == 1; rc = TabSseDraw->recnext()) {
            TabSseDraw->ReadRecord();
            QByteArray hot;
            TabSseDraw->ReadLongToBuffer(HotColumn, &hot);
            row(hot, TabSseDraw->Value(QStringLiteral("ITEM_NO")));
        }
        TabSseDraw->gotorec(&key, &mark, nullptr);
        TabSseDraw->ReadRecord();
    }

    bool AnnotationTableOpen() override { return TabAnnot != nullptr && TabSseDraw != nullptr; }

    AnnotationRowKey ShownDrawingKey() override {
        if (!TabSseDraw)
            return {};
        return {TabSseDraw->Value(QStringLiteral("FACTNO")), TabSseDraw->Value(QStringLiteral("ASSY_NO")),
                TabSseDraw->Value(QStringLiteral("SN_NO")), TabSseDraw->Value(QStringLiteral("ITEM_NO"))};
    }

    bool ReadAnnotations(const AnnotationRowKey &key, QByteArray &value) override {
        if (!SeekAnnotationRow(key))
            return false;
        TabAnnot->ReadRecord();
        value.clear();
        TabAnnot->ReadLongToBuffer(AnnotColumn, &value);
        return true;
    }

    QString WhyAnnotationsReadOnly() override { return TabAnnot ? TabAnnot->WhyReadOnly() : QString(); }

    bool WriteAnnotations(const AnnotationRowKey &key, const QByteArray &value, QString *why) override {
        // Without the shown drawing's key the notes belong to no row: none is written.
        if (!AnnotationTableOpen() || key.IsEmpty())
            return false;
        // The window tells a failure, with the choice to try again.
        TabAnnot->ReportWrites(false);
        const bool written = [&] {
            const bool found = SeekAnnotationRow(key);
            if (value.isEmpty())
                return !found || TabAnnot->recdelete() == 1;
            if (!found) {
                TabAnnot->ClearRecord();
                TabAnnot->FACTNO.SetText(key.factNo);
                TabAnnot->ASSY_NO.SetText(key.assyNo);
                TabAnnot->SN_NO.SetText(key.snNo);
                TabAnnot->ITEM_NO.SetText(key.itemNo);
                if (TabAnnot->put_recappend() != 1 || !SeekAnnotationRow(key))
                    return false;
            }
            TabAnnot->ReadRecord();
            QByteArray copy = value;
            return TabAnnot->WriteLongFromBuffer(AnnotColumn, &copy) == 1;
        }();
        TabAnnot->ReportWrites(true);
        if (!written && why)
            *why = TabAnnot->LastWriteFailure();
        return written;
    }

    bool SeekLine(const QString &assemblyKey, const QString &key, StructureLine &line) override {
        TAssyPartTable *t = TabPcsSse1;
        if (!t || key.isEmpty())
            return false;
        t->SetSearchKeyTabbed(assemblyKey);
        if (t->dbseek(key, 0, 0) != 1 || t->ReadRecord() != 1)
            return false;
        Fill(*t, line);
        return true;
    }

    bool NextLine(StructureLine &line) override {
        TAssyPartTable *t = TabPcsSse1;
        if (!t || t->recnext() != 1 || t->ReadRecord() != 1)
            return false;
        Fill(*t, line);
        return true;
    }

    bool ReadPart(const QString &factNo, const QString &number, LinkPart &part) override {
        TPartTable *t = TabPcs1;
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
        return CatalogueWords(code, language.toInt());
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

    bool GetSetLink(const StructureLine &, QString &memberFact, QString &memberNo) override {
        QString key;
        if (!TabPcsSse1 || TabPcsSse1->GetSetLink(key, &memberNo) != 1)
            return false;
        memberFact = key.section(QLatin1Char('\t'), 0, 0);
        memberNo = key.section(QLatin1Char('\t'), 1, 1);
        return true;
    }

    bool SetRowTexts(const StructureLine &line, const QString &codes, QString &descr,
                     QString &spec) override {
        if (!TabSets1 || TabSets1->FindSetLink(line.factNoChil + Tab() + line.pcsNo, codes) != 1)
            return false;
        TabSets1->ReadRecord();
        descr = TabSets1->Descr();
        spec = TabSets1->Spec();
        return true;
    }

    QString RevisionText(const QString &serial) override {
        if (serial.isEmpty() || !TabPcsSse1)
            return {};
        return GetRevisionText(TabPcsSse1->FACTNOCHIL.Text(), TabPcsSse1->PCS_NO.Text(), serial);
    }

    QString FormatByTemplate(const QString &factNo, const QString &number) override {
        return ::FormatByTemplate(number, factNo);
    }

    bool HasInternalNumbersTable() override { return TabInterno1 != nullptr; }

    QList<InternalNumberRow> InternalNumberRows(const QString &factNo, const QString &number) override {
        QList<InternalNumberRow> rows;
        if (!TabInterno1)
            return rows;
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
        const QString descr = dict ? CatalogueWords(TabSse1->Text(3), language.toInt()) : TabSse1->Text(3);
        const QString spec = dict ? CatalogueWords(TabSse1->Text(4), language.toInt()) : TabSse1->Text(4);
        menuLine = TabSse1->Text(7) == QLatin1String("T")
                       ? QString()
                       : ::FormatByTemplate(number, fact) + QLatin1Char(' ');
        menuLine += descr + QLatin1Char(' ') + spec;
        return true;
    }

private:
    static QByteArray DrawingLong(int column) {
        QByteArray value;
        if (TabSseDraw && TabSseDraw->ReadLongToBuffer(column, &value) == 1)
            return value;
        return {};
    }

    static bool SeekAnnotationRow(const AnnotationRowKey &key) {
        if (!TabAnnot || key.IsEmpty())
            return false;
        TabAnnot->SetSearchKey3(key.factNo + Tab() + key.assyNo, key.snNo, {});
        return TabAnnot->dbseek(key.itemNo, 0, 0) == 1;
    }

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
        if (line.pcsNo.isEmpty()) {
            t.GetLinkDescr();
            line.descr = t.LinkDescription;
            line.spec = t.LinkSpecification;
        }
        if (!t.hideReference) {
            line.seeFactNo = t.FACTREF.Text();
            line.seeNumber = t.ASSYREF.Text();
        }
        if (line.hasOpt)
            t.GetApplicability(line.fromSn, line.toSn, line.model);
    }
};

} // namespace

std::unique_ptr<DrawOverlays> MakeCatalogueOverlays() {
    return std::make_unique<CatalogueOverlays>();
}
