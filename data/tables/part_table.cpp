/*
 * Reads the parts table, whose column count varies with the number of data languages: thirteen
 * fixed columns, one text flag per language, then one long text per language. The constructor
 * assumes a layout, and binding corrects it from the columns actually present. After each row read
 * the flag fields are refreshed, while the two row tests at the end look into other shared tables
 * and move their position.
 */
#include "data/tables/part_table.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/interno_table.h"
#include "data/tables/user_field_table.h"
#include "util/load_text.h"
#include "util/text_helpers.h"

// A slot index, not a language number; AfterRead falls back to slot 0 when it is out of range.
int TPartTable::TextLanguageSlot = 0;

namespace {
const bool registered = (RegisterTableClass(1, []() -> TDbTable * { return new TPartTable; }), true);
}

TPartTable::TPartTable() {
    (void)registered;
    tableName = QStringLiteral("PCS");
    tableTitle = LoadText(45112);
    typeId = 1;
    keyColumnCount = 2;
    dictColumn = 3;
    QStringList cols = {QStringLiteral("FACTNO"), QStringLiteral("PCS_NO"),  QStringLiteral("DESCR"),
                        QStringLiteral("SPEC"),   QStringLiteral("INTERNO"), QStringLiteral("UNT_US"),
                        QStringLiteral("ISSET"),  QStringLiteral("ISASSY"),  QStringLiteral("HIDEPARTNO"),
                        QStringLiteral("SERIAL"), QStringLiteral("TYPE"),    QStringLiteral("MTYPE"),
                        QStringLiteral("VARIOUS")};
    // With CatDict the flag columns carry the language number in their names; without it there is
    // a single ISTEXT.
    dictLanguages = CatalogueTableFlags.Has(CatDict);
    if (dictLanguages) {
        const QList<int> langs = DataLanguages().mid(0, MaxLanguages);
        languageCount = int(langs.size());
        for (int i = 0; i < languageCount; ++i) {
            languages[size_t(i)] = langs[i];
            cols << QStringLiteral("ISTEXT%1").arg(langs[i]);
        }
    } else {
        languageCount = 1;
        cols << QStringLiteral("ISTEXT");
    }
    SetShape(QStringLiteral("PCS_NO"), cols);
    hasLongRange = true;
    // The long texts follow the flags. With 3 languages the flags take ordinals 14 to 16 and the
    // texts 17 to 19.
    longFirst = languageCount + 14;
    longLast = 2 * languageCount + 13;
}

int TPartTable::BindColumns() {
    // On an SQL table the column count covers only the flags, so 16 columns mean 3 languages.
    // Otherwise the long texts are counted too, and 19 columns give (19 - 13) / 2 = 3.
    int count = IsSqlTable() ? columnCount - 13 : (columnCount - 13) / 2;
    count = std::clamp(count, 0, MaxLanguages);
    if (const int r = BindRange(1, 13 + count))
        return r;
    languageCount = count;
    for (int i = 0; i < count; ++i) {
        const QString name = ColumnName(14 + i);
        bool ok = false;
        // Skips the six letters of ISTEXT, so "ISTEXT12" gives 12; a plain ISTEXT has no number
        // and gives 0.
        const int n = name.mid(6).toInt(&ok);
        languages[size_t(i)] = ok ? n : 0;
    }
    // Without language columns the long range from the constructor stays.
    if (count > 0)
        longFirst = count + 14, longLast = 2 * count + 13;
    partNoSize = Column(2)->Size();
    descrSize = Column(3)->Size();
    internoSize = Column(5)->Size();
    return 0;
}

void TPartTable::AfterRead() {
    const int slot = TextLanguageSlot >= 0 && TextLanguageSlot < languageCount ? TextLanguageSlot : 0;
    hasText = IsTrueFlag(Text(14 + slot));
    hiddenNumber = IsTrueFlag(Text(9));
    isAssembly = IsTrueFlag(Text(8));
    serial = IsTrueFlag(Text(10));
    isSet = IsSet();
    hasRecommended = HasRecomParts();
}

// Turns the ordinal back into a language slot: with 3 languages, ordinal 18 is slot 1. An ordinal
// outside the long range leaves the statement empty.
void TPartTable::BuildLongSelect(SqlText &out, int ordinal) {
    out.clear();
    const int slot = ordinal - (languageCount + 14);
    if (slot < 0 || slot >= languageCount)
        return;
    const QString column =
        dictLanguages ? QStringLiteral("BTEXT%1").arg(languages[size_t(slot)]) : QStringLiteral("BTEXT");
    out << "SELECT " << column << " FROM " << Table() << " WHERE FACTNO = ";
    out.bind(FactNo());
    out << " AND PCS_NO = ";
    out.bind(PartNo());
}

// ISSET holds a letter rather than a plain flag: T marks a set, R recommended parts, and B both,
// which is why HasRecomParts accepts B as well.
bool TPartTable::IsSet() const {
    const QString s = Text(7);
    return s.startsWith(QLatin1Char('T')) || s.startsWith(QLatin1Char('B'));
}

bool TPartTable::HasRecomParts() const {
    const QString s = Text(7);
    return s.startsWith(QLatin1Char('R')) || s.startsWith(QLatin1Char('B'));
}

int DecodeVariousCode(QChar c) {
    if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        return c.unicode() - 'A' + 10;
    return 0;
}

bool TPartTable::GetVariousFlag1() const {
    return Various().startsWith(QLatin1Char('1'));
}

bool TPartTable::GetVariousFlag2() const {
    // VARIOUS is read by character position and may be shorter than four characters, so the size
    // is checked before indexing.
    const QString v = Various();
    return v.size() > 1 && v[1] == QLatin1Char('1');
}

int TPartTable::GetVariousCode3() const {
    const QString v = Various();
    return v.size() > 2 ? DecodeVariousCode(v[2]) : 0;
}

int TPartTable::GetVariousCode4() const {
    const QString v = Various();
    return v.size() > 3 ? DecodeVariousCode(v[3]) : 0;
}

// Seeks in the shared TabUserFields, so the position it had before is lost.
bool TPartTable::HasSpecialRow() {
    if (!CatalogueTableFlags.Has(CatSpecial) || !TabUserFields)
        return false;
    return TabUserFields->dbseek(FactNo() + QLatin1Char('\t') + PartNo(), 0, 99) &&
           TabUserFields->ReadRecord();
}

bool TPartTable::HasInternoRows() {
    if (!CatalogueTableFlags.Has(CatInterno) || !TabInterno1)
        return false;
    // Sets the search key of the shared TabInterno1 and leaves it set afterwards.
    TabInterno1->SetSearchKey(FactNo() + QLatin1Char('\t') + PartNo());
    return TabInterno1->recfirst() != 0;
}
