// PCSSSE: one row per line of an assembly's parts list. Index 0 walks an assembly's lines in page and
// item order, index 1 (where-used) the lines that use a child.
#pragma once

#include "data/shared_tables.h"
#include "data/tables/lines_table.h"

// Appends the labelled parts "From SN x", "Up to SN y", "Model z" of a line's applicability to out,
// which starts with a blank.
void AppendApplicabilityWords(QString &out, const QString &from, const QString &to, const QString &model);

class TAssyPartTable : public TLinesTable {
public:
    TAssyPartTable();

    int BindColumns() override;
    int CheckLayout() override;
    void AfterRead() override;
    void BuildLongSelect(SqlText &out, int ordinal) override;

    bool RowApplies() override;
    bool IsFilterActive() const override { return filter.IsActive(); }
    // The position includes the serial and model filter.
    void SavePosition(TablePosition &out) override;
    bool RestorePosition(const TablePosition &in) override;

    // The line's applicability: from-serial, to-serial, model list (all empty first).
    void GetApplicability(QString &from, QString &to, QString &model);
    // " From SN x Up to SN y Model z" for a line with an applicability; out unchanged otherwise.
    void GetApplicabilityText(QString &out);
    int TestApplicability(const QString &from, const QString &to, const QString &model) const;
    // Fills LinkDescription and LinkSpecification from DSPEC.
    void GetLinkDescr();
    // The member key FCHIL tab PCS_LINK of the set line's SETS row; 1 found. Needs the sets table.
    int GetSetLink(QString &memberKey, QString *partNo);

    ApplicabilityFilter filter;
    int schemaLevel = 0;
    // Columns the file catalogue's layout of this schema level lacks.
    QStringList optionalColumns;
    bool wideLrem = false;
    bool useAssyPartSn = false;
    // Characters the link description keeps; 0 takes the description width of the parts table.
    int linkDescrWidth = 0;
    QString LinkDescription, LinkSpecification;

    // After-read flags.
    bool hasSetLink = false, hideReference = false, hasApplicability = false, assemblyLine = false;

    TTextBinder LASSY, QTY, ITEM_SET, GREM, LREM, HIDEREF, NOTINTREE, NOTINASSY, LINDENT, ALTERN, HASOPT,
        DAMMY, FACTREF, ASSYREF, RNOTE;
};

// Characters a text line's description keeps: the dictionary's description width in a catalogue
// with a dictionary, else the parts table's. Its specification keeps LinkSpecificationWidth.
int LinkDescriptionWidth();
constexpr int LinkSpecificationWidth = 30;

// Reads the ASSYPARTSN row of a line (FACTNO, ASSY_NO, SN_NO and the item key with POS2); true when
// found. May be installed by the owner of the ASSYPARTSN table object; while null, the row is read
// directly.
using AssyPartSnReader = bool (*)(const QString &factno, const QString &assy, const QString &serial,
                                  const QString &itemKey, QString &from, QString &to, QString &model);
extern AssyPartSnReader ReadAssyPartSn;

// Decoders of the packed long columns; false when the value is Unicode (encoding word 1).
struct PackedTexts {
    bool unicode = false;
    bool present = false;
    QStringList texts;
};
PackedTexts DecodeCountedTexts(const QByteArray &value, int count);
