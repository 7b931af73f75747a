/*
 * Moves single column values between a binder's own buffer and the current row of a table, which
 * is either a DAO recordset or an SQL row. Binding comes first: BindCommon attaches the binder to
 * the table and resolves the 1-based ordinal, and Get and Put refuse to work while that ordinal is
 * 0. Reads and writes then branch on IsSqlTable(), and both paths index columns from 0, hence the
 * ordinal - 1 throughout. Text is held as UTF-8 cut to the column's declared width, numbers as
 * double. BindUserColumn also records in the shared UserColumnRoles which user columns carry a
 * price, a cost or a modification date.
 */
#include "data/field_binder.h"

#include "data/db_table.h"
#include "data/overlong_text.h"
#include "platform/message_box.h"
#include "util/load_text.h"

#include <cstring>

UserColumnRolesState UserColumnRoles;

// Returns a view into the caller's bytes, so the source must outlive the result.
QByteArrayView CutUtf8(QByteArrayView text, int maxChars) {
    if (maxChars <= 0)
        return {};
    // A character takes at least one byte, so a text with no more bytes than maxChars fits without
    // being walked.
    if (text.size() <= maxChars)
        return text;
    qsizetype i = 0;
    int chars = 0;
    while (i < text.size() && chars < maxChars) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence: 0xC3 >> 5 is 6, so "é" counts as one
        // character of two bytes. A byte that cannot start a sequence counts as one character,
        // which keeps the walk moving.
        qsizetype len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A sequence that runs past the end of the text is dropped whole.
        if (i + len > text.size())
            break;
        i += len;
        ++chars;
    }
    return text.first(i);
}

static QString Fill2(QString text, const QString &a, const QString &b) {
    int at = text.indexOf(QLatin1String("%s"));
    if (at >= 0) {
        text.replace(at, 2, a);
        // The search resumes after the inserted text, so a "%s" inside the first value is not
        // taken for the second placeholder.
        at = text.indexOf(QLatin1String("%s"), at + a.size());
        if (at >= 0)
            text.replace(at, 2, b);
    }
    return text;
}

void TFieldBinder::ShowError(int captionId, const QString &description) const {
    ShowMessageBox(description, MB_OK | MB_ICONSTOP,
                   Fill2(LoadText(captionId), table ? table->TableName() : QString(), name));
}

int TFieldBinder::BindCommon(TDbTable *t, int ord, const char *columnName, int *declaredSize) {
    table = t;
    *declaredSize = 0;
    if (!t)
        return 1;
    // Registered before any column check.
    t->AddBinderFor(this); // a failed binder stays listed and fails its reads
    if (!t->IsSqlTable()) {
        // With a table definition the column name wins over the ordinal passed in. SQL tables, and
        // recordsets without a definition, go by the ordinal alone.
        const CDaoTableDef *def = t->TableDef();
        if (def && columnName) {
            const int at = def->FindColumn(QString::fromUtf8(columnName));
            if (at < 0) {
                ShowMessageBox(
                    QStringLiteral("Field %1 not found in %2 \n\nClose Pelmora and contact Quelmar")
                        .arg(QString::fromUtf8(columnName), t->TableName()),
                    MB_OK | MB_ICONSTOP);
                return 1;
            }
            ord = at + 1;
        }
        if (ord < 1 || ord > t->ColumnCount())
            return 1;
        if (def) {
            name = def->Column(ord - 1).name.left(NameMax);
            *declaredSize = def->Column(ord - 1).size;
        } else if (CDaoRecordset *rs = t->Recordset()) {
            name = rs->ColumnName(ord - 1).left(NameMax);
            *declaredSize = rs->ColumnSize(ord - 1);
        }
    } else {
        if (ord < 1 || ord > t->ColumnCount())
            return 1;
        name = t->SqlColumnName(ord - 1).left(NameMax);
        *declaredSize = t->SqlColumnSize(ord - 1);
    }
    // Assigned only once every check has passed, so a new binder whose bind fails keeps ordinal 0
    // and its Get and Put return 1.
    ordinal = quint16(ord);
    return 0;
}

int TTextBinder::Bind(TDbTable *t, int ord, const char *columnName) {
    int declared = 0;
    if (BindCommon(t, ord, columnName, &declared))
        return 1;
    // One more than the declared width, as SetUtf8 keeps size - 1 characters: a column of 50 gives
    // size 51 and room for 50. A width of 0 (unknown), or one whose size would not fit in 16 bits,
    // falls back to 255.
    int s = declared + 1;
    if (s <= 1 || s > 0xFFFF)
        s = 255;
    size = quint16(s);
    value.clear();
    value.reserve(size);
    return 0;
}

void TTextBinder::SetUtf8(QByteArrayView text) {
    // Before a successful Bind the size is 0 and the limit is 254 characters, the same as for a
    // column of unknown width.
    const QByteArrayView cut = CutUtf8(text, size > 0 ? size - 1 : 254);
    value.resize(cut.size());
    if (!cut.isEmpty())
        std::memcpy(value.data(), cut.data(), size_t(cut.size()));
}

void TTextBinder::SetStored(QByteArrayView text) {
    SetUtf8(text);
    // The cut is a prefix of the text, so fewer bytes means that characters were lost.
    if (value.size() < text.size())
        NoteOverlongText(table ? table->TableName() : QString(), name);
}

void TTextBinder::SetText(const QString &text) {
    SetUtf8(text.toUtf8());
}

int TTextBinder::Get() {
    if (!table || ordinal == 0) {
        ShowError(49115, QStringLiteral("Item not found in this collection."));
        return 1;
    }
    if (!table->IsSqlTable()) {
        CDaoRecordset *rs = table->Recordset();
        if (!rs)
            return 1;
        try {
            if (rs->IsNull(ordinal - 1))
                value.clear();
            else
                SetStored(rs->Bytes(ordinal - 1));
            return 0;
        } catch (const CDaoException &e) {
            // Having no current record is reported through the return value alone; other DAO
            // errors also show a box.
            if (e.code() != DaoNoCurrentRecord)
                ShowError(49115, e.description());
            return 1;
        }
    }
    QByteArrayView bytes;
    bool null = false;
    // Raw bytes are tried first, which avoids a trip through QVariant and QString; SqlValue serves
    // the columns that SqlBytes declines.
    if (table->SqlBytes(ordinal - 1, &bytes, &null)) {
        if (null)
            value.clear();
        else
            SetStored(bytes);
        return 0;
    }
    const QVariant *v = table->SqlValue(ordinal - 1);
    // Here the buffer is emptied on failure, while a DAO read that throws in IsNull or Bytes
    // leaves the former text in it.
    if (!v) {
        value.clear();
        return 1;
    }
    if (v->isNull()) {
        value.clear();
        return 0;
    }
    // Only byte arrays go through SetStored and can be noted as over-long. Values of other types
    // are converted to text and cut without a note.
    if (v->typeId() == QMetaType::QByteArray)
        SetStored(v->toByteArray());
    else
        SetText(v->toString());
    return 0;
}

int TTextBinder::Put() {
    if (!table || ordinal == 0)
        return 1;
    const QString text = Text();
    if (!table->IsSqlTable()) {
        CDaoRecordset *rs = table->Recordset();
        if (!rs)
            return 1;
        try {
            rs->SetField(ordinal - 1, text);
            return 0;
        } catch (const CDaoException &e) {
            ShowError(49116, e.description());
            return 1;
        }
    }
    table->SqlPut(ordinal - 1, text);
    return 0;
}

int TNumBinder::Bind(TDbTable *t, int ord, const char *columnName) {
    int declared = 0;
    if (BindCommon(t, ord, columnName, &declared))
        return 1;
    return 0;
}

int TNumBinder::Get() {
    if (!table || ordinal == 0)
        return 1;
    if (table->IsSqlTable()) {
        const QVariant *v = table->SqlValue(ordinal - 1);
        if (!v)
            return 1;
        // Null reads as 0, so after a Get it cannot be told from a stored zero.
        value = v->isNull() ? 0 : v->toDouble();
        return 0;
    }
    CDaoRecordset *rs = table->Recordset();
    if (!rs)
        return 1;
    try {
        // Value can throw as well, which is why the fetch sits inside the try; the number then
        // keeps its former value.
        const QVariant v = rs->Value(ordinal - 1);
        if (v.isNull()) {
            value = 0;
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
            case QMetaType::Float:
                value = v.toDouble();
                break;
            default:
                break; // other kinds leave the value as it was
            }
        }
        return 0;
    } catch (const CDaoException &e) {
        ShowError(49115, e.description());
        return 1;
    }
}

int TNumBinder::Put() {
    if (!table || ordinal == 0)
        return 1;
    if (table->IsSqlTable()) {
        table->SqlPut(ordinal - 1, value);
        return 0;
    }
    CDaoRecordset *rs = table->Recordset();
    if (!rs)
        return 1;
    try {
        rs->SetField(ordinal - 1, value);
        return 0;
    } catch (const CDaoException &e) {
        ShowError(49116, e.description());
        return 1;
    }
}

int BindUserColumn(TDbTable *table, TTextBinder &binder, int ordinal) {
    if (binder.Bind(table, ordinal) != 0)
        return 0;
    // Matching ignores case and accepts English and French names, the latter with or without
    // accents. The accented ones are built with fromUtf8, since QLatin1String would turn each byte
    // of "é" into a character of its own.
    const QString n = binder.Name().toLower();
    UserColumnRole *role = nullptr;
    if (n == QLatin1String("price") || n == QLatin1String("prix"))
        role = &UserColumnRoles.price;
    else if (n == QLatin1String("modified") || n == QLatin1String("modifie") ||
             n == QString::fromUtf8("modifié"))
        role = &UserColumnRoles.modified;
    else if (n == QLatin1String("cost") || n == QLatin1String("cout") || n == QString::fromUtf8("coût"))
        role = &UserColumnRoles.cost;
    // Ordinal 3 gives index 0 and ordinal 5 gives index 2. If two columns match the same role, the
    // one bound last wins. A column that matches none leaves the roles untouched, so those of an
    // earlier table stay until Clear() is called.
    if (role) {
        role->present = true;
        role->index = ordinal - 3;
    }
    return 0;
}
