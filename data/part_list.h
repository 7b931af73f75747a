// The parts list of one assembly: the query of its lines joined with their parts (TPartList), with
// one line per item group for the serial variant on view, and the display row the parts-list pane
// fills for each line shown (TPartListRow).
#pragma once

#include "data/applicability.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TAssyPartTable;

// Replacements for the shared lookups the display row uses (GetDictText, GetRevisionText,
// FormatByTemplate); null ones use those.
struct PartListLookups {
    QString (*dictText)(const QString &code, int languageIndex) = nullptr;
    QString (*revisionText)(const QString &factno, const QString &partNo, const QString &serial) = nullptr;
    QString (*formatByTemplate)(const QString &number, const QString &factno) = nullptr;
};
extern PartListLookups PartListHooks;
// The data-language index (position among the text-present columns) of has-text and of texts.
extern int PartListDataLanguage;

// The text language of the viewer's data, a slot of DataLanguages() (0 the first): the parts list's
// texts and flags, printing, and the parts table's has-text flag and description filter read it. The
// viewer sets the chosen slot while it is open and 0 once it has closed; a slot the catalogue does not
// have counts as 0.
void SetViewerTextLanguage(int slot);

// Resolves the SETS row (factno, partNo, itemSet) to its member key FCHIL tab PCS_LINK; false when
// the row is missing or names no member.
bool ResolveSetMember(const QString &factno, const QString &partNo, const QString &itemSet,
                      QString &memberKey);

class TPartList {
public:
    // Result columns, in order of the SELECT.
    enum Column {
        AFactNo,
        AAssyNo,
        AItemNo,
        APosNo,
        APos2,
        ASnNo,
        AFactNoChil,
        APcsNo,
        ASnNoChil,
        ALAssy,
        AQty,
        AItemSet,
        AGrem,
        ALrem,
        AHideRef,
        ALIndent,
        AAltern,
        AHasOpt,
        AFactRef,
        AAssyRef,
        ARNote,
        ADammy,
        BFactNo,
        BPcsNo,
        BDescr,
        BSpec,
        BInterNo,
        BUntUs,
        BIsSet,
        BIsAssy,
        BHidePartNo,
        BSerial,
        BType,
        BMType,
        BVarious,
        FixedColumnCount
    };

    TPartList();

    // assemblyKey: FACTNO tab ASSY_NO [tab serial variant]. 1 when the assembly has a line to show.
    int Open(const QString &assemblyKey);
    int recnext();
    int RecordFilter();
    int Rewind();
    int Close();
    bool AtEnd() const { return endFlag; }
    bool IsOpen() const { return open; }

    int GetItemKey(QString &out, bool withPos2) const;
    int GetSetMember(QString &memberKey, QString *setNumber) const;
    int TestLineApplicability() const;
    int GetVariousFlag2() const;
    // The line's applicability (ASSYPARTSN when the catalogue has it, else OPT).
    void LineApplicability(QString &from, QString &to, QString &model) const;

    QString Text(int column) const;
    bool Flag(int column) const { return Text(column).startsWith(QLatin1Char('T')); }
    int LanguageCount() const { return int(languages.size()); }
    const QList<int> &LanguageNumbers() const { return languages; }
    bool HasText() const;
    const QString &LastSql() const { return sql; }
    int RowCount() const { return int(rows.size()); }

private:
    QString Group(size_t i) const;
    const QVariantList *Current() const { return pos < rows.size() ? &rows[pos] : nullptr; }
    bool LineFails(size_t i) const;

    std::vector<QVariantList> rows;
    size_t pos = 0;
    bool endFlag = true;
    bool open = false;
    QString wanted;
    QList<int> languages;
    QString sql;
};

struct TPartListRow {
    int HasRefColumns = 0;
    QString LineKey, ItemNo, PosNo, Pos2, FactNo, PartNo, Qty, Text, Type, MType, InterNo, LocalRemark,
        GlobalRemark, Indent, Dammy, AssyRef, DescCode, SpecCode, FromSerial, ToSerial, Model;
    int ShowsPart = 0, PartResolved = 0, HideRef = 0, IsAssembly = 0, HidePartNo = 0, HasText = 0,
        ExpandSetMembers = 0;

    void Clear();
    // From the current line of the query (SQL catalogue) or of the lines table (Access catalogue).
    void FillFromLink(const TPartList &list);
    void FillFromLink(TAssyPartTable &lines);
    // From a SETS row (FACTNO, PCS_NO, ITEM_SET, DESCR, SPEC, QTY, FCHIL, PCS_LINK[, GREM]); 1 when
    // the member is itself a set to expand.
    int FillFromSetMember(const QString &callerKey, const QStringList &setsRow);
    int HasSpecialFields() const;
};
extern TPartListRow PartListRow;

// The text-present columns ISTEXT<n> of PCS, in column order, as language numbers (0 for ISTEXT).
QList<int> PartTextLanguages();
// Their names, as the catalogue spells them.
QStringList PartTextColumns();
// Forgets those columns: the next catalogue asks again.
void ForgetPartTextColumns();
