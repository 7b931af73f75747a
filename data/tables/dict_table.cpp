#include "data/tables/dict_table.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/tables/column_name.h"
#include "util/load_text.h"

namespace {
const bool registered = (RegisterTableClass(17, []() -> TDbTable * { return new TDictTable; }), true);

// The dictionary's own names: its code, the description per language, the type and the long column.
bool DictColumnName(const QString &name) {
    static const QRegularExpression known(QStringLiteral("^(CODE|DTYPE|DMEMO|DESC[0-9]{1,5})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return known.match(name).hasMatch();
}
} // namespace

TDictTable::TDictTable() {
    (void)registered;
    tableName = QStringLiteral("DICT");
    tableTitle = LoadText(45029);
    typeId = 17;
    keyColumnCount = 1;
    wholeRangeKeyParts = 1;
    columnList = QStringLiteral("* FROM ");
}

int TDictTable::BindColumns() {
    const int d = std::clamp(IsSqlTable() ? columnCount - 2 : columnCount - 3, 0, MaxLanguages);
    columns.clear();
    languages.clear();
    if (const int r = BindOne(1))
        return r;
    for (int k = 0; k < d; ++k) {
        if (const int r = BindOne(k + 2))
            return r;
        bool ok = false;
        const int n = Column(k + 2)->Name().mid(4).toInt(&ok);
        languages << (ok ? n : 0);
    }
    if (const int r = BindOne(d + 2))
        return r;
    hasLongRange = true;
    longFirst = longLast = d + 3;
    return 0;
}

void TDictTable::BuildOpenSelect(SqlText &out) {
    // The SQL catalogue's DICT has no long column: its own column names make the list.
    // A column of any other name is left out of the list.
    probedNames.clear();
    for (const QString &name : ProbeColumnNames())
        if (DictColumnName(name))
            probedNames << name;
    if (!probedNames.isEmpty())
        columnList = QLatin1Char(' ') + probedNames.join(QLatin1Char(',')) + QStringLiteral(" FROM ");
    out.clear();
    out << "SELECT " << columnList << Table() << OrderBy();
}

QString TDictTable::DescriptionName(int slot) const {
    const QString name = NameAt(slot + 2, QString());
    return name.startsWith(QLatin1String("DESC"), Qt::CaseInsensitive) && DictColumnName(name) ? name
                                                                                               : QString();
}

QStringList TDictTable::OrderColumns() const {
    if (indexNumber >= 1) {
        const QString d = DescriptionName(indexNumber - 1);
        if (!d.isEmpty())
            return {d, QStringLiteral("CODE")};
    }
    return {QStringLiteral("CODE")};
}

QStringList TDictTable::RangeColumns() const {
    // The search key is a description of the open order's language (the first on index 0).
    const QString d = DescriptionName(std::max(indexNumber - 1, 0));
    return d.isEmpty() ? QStringList() : QStringList{d};
}

QString TDictTable::Description(int slot) const {
    return slot >= 0 && slot < languages.size() ? Text(slot + 2) : QString();
}

int TDictTable::DescriptionSize() const {
    const TTextBinder *b = Column(2);
    return b ? b->Size() : 0;
}

int TDictTable::Open(int databaseNumber, int lockMode, int indexNumber) {
    texts.reset();
    return TKeyedRangeTable::Open(databaseNumber, lockMode, indexNumber);
}

int TDictTable::Close() {
    texts.reset();
    return TKeyedRangeTable::Close();
}

bool TDictTable::LoadTexts() {
    texts.emplace();
    if (!IsOpen() || languages.isEmpty())
        return false;
    QStringList names;
    for (int slot = 0; slot < languages.size(); ++slot) {
        const TTextBinder *b = Column(slot + 2);
        if (!b)
            return false;
        names << b->Name();
    }
    // In code order: a repeated code answers as its first row does, as the seek finds it.
    const QString sql = QStringLiteral("SELECT CODE, %1 FROM %2DICT ORDER BY CODE")
                            .arg(names.join(QStringLiteral(", ")), CatalogueSession.SchemaPrefix);
    const bool ok = ForEachCatalogueRow(sql, {}, [&](const CatalogueCells &row) {
        const QString code = row.Text(0);
        if (code.isEmpty() || texts->contains(code))
            return;
        QStringList descriptions;
        for (int slot = 0; slot < names.size(); ++slot)
            descriptions << row.Text(slot + 1);
        texts->insert(code, descriptions);
    });
    if (!ok)
        texts->clear();
    return ok;
}

QString TDictTable::TextOf(const QString &code, int slot) {
    if (code.isEmpty())
        return {};
    if (!texts)
        LoadTexts();
    auto it = texts->constFind(code);
    if (it == texts->constEnd()) {
        // Not among the rows read (or the query failed): the seek, its answer kept.
        QStringList descriptions;
        if (dbseek(code, 0, 99) && ReadRecord())
            for (int s = 0; s < LanguageCount(); ++s)
                descriptions << Description(s);
        it = texts->insert(code, descriptions);
    }
    const QStringList &d = *it;
    const QString text = slot >= 0 && slot < d.size() ? d[slot] : QString();
    return text.isEmpty() ? d.value(0) : text;
}
