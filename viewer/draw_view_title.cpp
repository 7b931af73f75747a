// The viewer's caption from the positioned part row.
#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/table_position.h"
#include "data/tables/assy_modif_log_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_table.h"
#include "data/tables/shop_list_table.h"
#include "data/tables/user_field_table.h"
#include "platform/profile.h"
#include "print/field_list.h"
#include "util/text_helpers.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/panes.h"
#include "viewer/title_bar.h"
#include "viewer/view_texts.h"
#include "viewer/viewer_host.h"

namespace {

// Copies the positioned part row into plain values, so the caption can be built after the table
// has moved on.
TitlePart PartFromRow(TPartTable &pcs, const QString &revision) {
    TitlePart p;
    p.FactNo = pcs.FactNo();
    p.PartNo = pcs.PartNo();
    p.FormattedNo = FormatByTemplate(p.PartNo, p.FactNo);
    p.HiddenNo = pcs.hiddenNumber;
    p.HasDictionary = CatalogueTableFlags.Has(CatDict);
    const QString descr = pcs.Descr();
    p.Description = DescriptionWords(descr);
    // The description is captured by value: the function is called later, for the language
    // headers, when the part table may stand on another row.
    p.DictDescription = [descr](int language) { return GetDictText(descr, language); };
    p.Spec = SpecificationWords(pcs.Spec());
    p.Type = pcs.Text(11);
    p.MType = pcs.Text(12);
    p.Interno = pcs.Interno();
    if (TabFact && TabFact->dbseek(p.FactNo, 0, 99) && TabFact->ReadRecord())
        p.Alias = TabFact->Alias();
    if (!revision.isEmpty())
        p.RevisionText = GetRevisionText(p.FactNo, p.PartNo, revision);
    return p;
}

// The assembly's applicability in its group: the first line of the group that names it.
void GroupApplicability(const QString &itemKey, QString &from, QString &to) {
    TAssyPartTable *lines = TabPcsSse1;
    if (!lines)
        return;
    // Keys are tab-separated: of "F\tN\tR" the first section is the manufacturer F and the second
    // the number N.
    const QString factNo = itemKey.section(QLatin1Char('\t'), 0, 0);
    const QString number = itemKey.section(QLatin1Char('\t'), 1, 1);
    TablePositionGuard keep(lines);
    for (const QString &group : ApplicabilityGroups(number)) {
        // The outputs are written at the first matching line, and the return there ends both
        // loops. If no group names the assembly, from and to keep what the caller put in them.
        lines->SetSearchKey2(factNo, group);
        for (int ok = lines->recfirst(); ok; ok = lines->recnext()) {
            lines->ReadRecord();
            // Only the first ten characters of the numbers are compared, so "1234567890A" matches
            // a line for "1234567890B".
            if (lines->FACTNOCHIL.Text() == factNo && lines->PCS_NO.Text().left(10) == number.left(10)) {
                QString model;
                lines->GetApplicability(from, to, model);
                return;
            }
        }
    }
}

// The part row of an assembly and the shown entries of the title field list.
bool ReadTitleFields(const QString &itemKey, const QString &assemblyKey, TitleInputs &in) {
    in.Revision = RevisionOf(itemKey);
    TPartTable *pcs = TabPcs1;
    if (!pcs || assemblyKey.isEmpty() || !pcs->dbseek(assemblyKey, 0, 99) || !pcs->ReadRecord())
        return false;
    in.PartFound = true;
    in.UserFieldRow = pcs->HasSpecialRow();
    // The user fields are read first, then saved and put back, because the assignment from
    // PartFromRow replaces the whole part.
    if (in.UserFieldRow && TabUserFields)
        for (int i = 0; i < TabUserFields->FieldCount(); ++i)
            in.Part.UserFields << TabUserFields->Field(i);
    const QStringList userFields = in.Part.UserFields;
    in.Part = PartFromRow(*pcs, in.Revision);
    in.Part.UserFields = userFields;
    if (TFieldList *list = FieldLists[FieldListViewerTitle])
        for (int i = 0; i < list->Count(); ++i)
            if (list->Entry(i).Position >= 0)
                in.Fields.append({list->Entry(i).FieldCode,
                                  list->Entry(i).FieldCode == 13 || list->Entry(i).FieldCode == 22
                                      ? list->Entry(i).UserField
                                      : -1});
    return true;
}

} // namespace

QString AssemblyPageHeader(const QString &itemKey) {
    // Keeps the first two sections: "F\tN\tR" becomes "F\tN".
    const QString assemblyKey = itemKey.section(QLatin1Char('\t'), 0, 1);
    // The schema prefix has to be put into the text, since a table name cannot be bound; the key
    // values are passed as parameters.
    const CatalogueRows hidden = QueryCatalogue(
        QStringLiteral("SELECT HIDEASSY FROM %1SSE WHERE FACTNO = ? AND ASSY_NO = ?")
            .arg(CatalogueSession.SchemaPrefix),
        {assemblyKey.section(QLatin1Char('\t'), 0, 0), assemblyKey.section(QLatin1Char('\t'), 1, 1)});
    // A failed query or a missing row does not count as hidden, and the header is still built.
    if (hidden.ok && !hidden.rows.empty() && IsTrueFlag(hidden.rows.front().value(0).toString()))
        return {};
    TitleInputs in;
    if (!ReadTitleFields(itemKey, assemblyKey, in))
        return {};
    QString text;
    for (const TitleField &f : in.Fields)
        text +=
            FormatTitleField(f.Code, in.Part, in.UserFieldRow, f.Index, in.Revision) + QLatin1String("  ");
    return text;
}

// Gathers part, applicability, list and modification text into one set of inputs, then updates
// caption, filter state and language headers. Parts that are not found leave their inputs empty,
// and the caption is still built.
void TDrawViewWnd::UpdateTitleBar() {
    TitleInputs in;
    if (ReadTitleFields(OnView.Key, OnView.Assembly(), in))
        GroupApplicability(OnView.Key, in.FromSerial, in.ToSerial);
    TPartTable *pcs = TabPcs1;
    if (TabShopList) {
        in.ListAlias = ViewerShoppingListAlias();
        in.ListName = TabShopList->TableName();
    }
    // The assembly shown, by its key: the assemblies table may stand on another row by now.
    const QString factNo = OnView.Assembly().section(QLatin1Char('\t'), 0, 0);
    const QString assyNo = OnView.Assembly().section(QLatin1Char('\t'), 1, 1);
    if (CatalogueTableFlags.Has(CatAssyModifLog) && TabAssyModifLog && pcs && CurrentIsAssembly &&
        !assyNo.isEmpty()) {
        TablePositionGuard keep(TabAssyModifLog);
        TabAssyModifLog->SetSearchKey2(factNo, assyNo);
        // The log only has to contain a row for this assembly; which text is shown depends on the
        // part row, which is sought again by the same key.
        if (TabAssyModifLog->recfirst() && pcs->dbseek(factNo + QLatin1Char('\t') + assyNo, 0, 99) &&
            pcs->ReadRecord())
            in.ModifText = ViewText(pcs->GetVariousCode4() != 0 ? 41434 : 41433);
    }
    if (frame_) {
        frame_->setWindowTitle(BuildTitleCaption(in));
        frame_->ShowFilterState(TabPcsSse1 ? ApplicabilityFilterText(TabPcsSse1->filter) : QString());
    }
    // Without a part row an empty function is passed, which blanks the headers instead of leaving
    // the previous assembly's descriptions.
    RefreshLanguageHeaders(in.PartFound ? in.Part.DictDescription : std::function<QString(int)>());
}

// Each shown language's column of the language grid carries the assembly's description in that language.
void TDrawViewWnd::RefreshLanguageHeaders(const std::function<QString(int)> &description) {
    TSpread *grid = frame_ && frame_->LanguageBar ? frame_->LanguageBar->Grid() : nullptr;
    if (!grid || !CatalogueTableFlags.Has(CatDict))
        return;
    QStringList texts;
    const QList<int> &languages = DataLanguages();
    // The index i runs over the data languages, while texts grows only by the shown ones. With
    // three languages and LG1 set to 0, the first two columns take languages 0 and 2. A missing
    // setting counts as shown.
    for (int i = 0; i < languages.size() && texts.size() < grid->GetMaxCols(); ++i)
        if (ProfileGetInt(QStringLiteral("LFM"), QStringLiteral("LG%1").arg(i), 1) != 0)
            texts << (description ? description(i) : QString());
    frame_->LanguageBar->SetLanguageHeaders(texts);
}
