/*
 * Writes the open list's header and line files and reads the header file back. ShownListColumns
 * picks the columns, FormatColumnValue turns each into text, and the writers collect whole lines
 * in memory, convert them to ANSI and hand them to SaveWhole. The functions share the open table
 * TabShopList with its current record, the HeaderFields and the shop settings. Header fields are
 * stored as label, TAB and value, which is the form ReadHeaderFile looks for.
 */
#include "shopping/list_files.h"

#include "data/tables/shop_list_table.h"
#include "platform/codepage.h"
#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "print/field_list.h"
#include "shopping/header_fields.h"
#include "shopping/positions.h"
#include "util/files.h"
#include "util/load_text.h"
#include "util/tab_fields.h"
#include "util/text_helpers.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The format "%7.2lf" used below fills up to seven characters: 3.5 becomes three blanks and
// "3.50". A delimited file loses these blanks again through trimming.
QString Number(const char *format, double v) {
    return QString::asprintf(format, v);
}

// TabShopList must not be null; the callers test it first.
QString ListFile(const QString &extension) {
    return JoinPath(TabShopList->TableName() + extension, TabShopList->ListFolder());
}

bool IsDateOrTime(const QString &key) {
    return key.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("TIME"), Qt::CaseInsensitive) == 0;
}

// Any key other than DATE is answered with the time, so IsDateOrTime has to be asked first.
QString NowFor(const QString &key) {
    const QDateTime now = QDateTime::currentDateTime();
    return key.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0
               ? now.date().toString(QStringLiteral("yyyy/MM/dd"))
               : now.time().toString(QStringLiteral("HH:mm"));
}

// Writes the bytes whole or not at all; on failure the user reads the program's words for it, the file
// and the reason.
bool SaveWhole(const QString &path, const QByteArray &bytes, int failure) {
    QString why;
    if (WriteFileWhole(path, bytes, &why))
        return true;
    ShowMessageBox(LoadText(failure) + QStringLiteral("\n\n") + FileNotWrittenText(path, why),
                   MB_OK | MB_ICONSTOP);
    return false;
}

// Index counts from 0 in a TAB-separated key; a key with too few fields gives an empty string
// instead of an access past the end.
QString SecondKeyField(const QString &key, int index) {
    const QStringList parts = key.split(QLatin1Char('\t'));
    return index < parts.size() ? parts[index] : QString();
}

} // namespace

std::vector<ListColumn> ShownListColumns(int kind) {
    std::vector<ListColumn> out;
    // The range is tested before kind becomes an unsigned index. An open field list is used even
    // when all its entries are hidden; the result is then empty and the defaults below do not step
    // in.
    if (kind >= 0 && kind < FieldListKindCount && FieldLists[size_t(kind)]) {
        const TFieldList &list = *FieldLists[size_t(kind)];
        for (int i = 0; i < list.Count(); ++i) {
            const FieldListEntry &e = list.Entry(i);
            if (e.Position < 0)
                continue;
            // For code 13 the entry's HeadingText holds the number of the user field, which
            // FormatColumnValue needs to find the value; other codes get -1.
            out.push_back({e.FieldCode, e.FieldCode == 13 ? e.HeadingText : -1, e.Width, e.GetHeading(), i});
        }
        return out;
    }
    struct Default {
        int code, text, width;
    };
    // Each default gives field code, text number of the heading and width: {14, 46141, 60} is code
    // 14, headed by text 46141, 60 pixels wide.
    static const Default header[] = {{14, 46141, 60}, {6, 46105, 100}, {11, 46110, 80}, {7, 46106, 200}};
    static const Default detail[] = {{14, 46141, 60}, {6, 46105, 100}, {11, 46110, 80},
                                     {7, 46106, 200}, {5, 46104, 50},  {21, 46147, 30}};
    static const Default grid[] = {{6, 46105, 110}, {7, 46106, 230}, {5, 46104, 50},  {17, 46143, 70},
                                   {18, 46144, 80}, {15, 46142, 90}, {16, 46145, 60}, {24, 46149, 160}};
    // Kinds 2 and 3 have their own sets; any other kind, even one out of range, gets the grid set.
    const Default *first = kind == 2 ? header : kind == 3 ? detail : grid;
    const size_t n = kind == 2 ? std::size(header) : kind == 3 ? std::size(detail) : std::size(grid);
    for (size_t i = 0; i < n; ++i)
        out.push_back({first[i].code, -1, first[i].width, LoadText(first[i].text)});
    return out;
}

QString InternalNumberOfLine(const TShopListTable &list, const ShopPart &part) {
    // MORINT is read only from schema variant 2 on. It counts from 1, so "2" takes MoreInterno[1];
    // an empty or non-numeric text converts to 0 and falls back to the part's own number.
    if (list.SchemaVariant() >= 2) {
        const int n = list.MORINT.Text().trimmed().toInt();
        if (n > 0 && n <= part.MoreInterno.size())
            return part.MoreInterno[n - 1];
    }
    return part.Interno;
}

// Each case sets the text and, where the column is padded, a width; width 0 means no padding. An
// unknown code gives an empty column that still gets its TAB or blank, so the columns after it
// keep their place.
QString FormatColumnValue(int code, const TShopListTable *line, const ShopPart *part, int userField,
                          bool delimited) {
    ShopCatalogue &cat = ShopCatalogueNow();
    QString text;
    int width = 0;
    // Without a list line (the header file's assembly lines) the line's own columns stay empty.
    const int level = line ? line->SchemaVariant() : -1;
    switch (code) {
    case 5:
        if (line)
            text = QuantityText(line->QTY.value, 5);
        break;
    case 6:
        text = part ? part->PartNo : QString();
        width = cat.PartNumberWidth();
        break;
    case 7:
        text = part ? part->Description + QLatin1Char(' ') + part->Spec : QString();
        width = cat.DescriptionWidth() + 29;
        break;
    case 8:
        text = part ? part->FactNo : QString();
        break;
    case 9:
        text = part ? part->Type : QString();
        width = 1;
        break;
    case 10:
        text = part ? part->ManufType : QString();
        width = 1;
        break;
    case 11:
        text = part ? (line ? InternalNumberOfLine(*line, *part) : part->Interno) : QString();
        width = cat.PartNumberWidth();
        break;
    case 13:
        if (userField >= 0) {
            if (part && part->HasUserRow && userField < part->UserFields.size())
                text = part->UserFields[userField];
            // The width is set even when the part has no such user field, so a padded file stays
            // aligned.
            width = cat.UserFieldWidth(userField);
        }
        break;
    case 14:
        text = part ? cat.ManufacturerAlias(part->FactNo) : QString();
        width = 15;
        break;
    case 15:
        // level >= 1 must come first, since it proves that line is not null.
        if (level >= 1 && ShopSettings().AskPosition && !line->WOPOS.Text().isEmpty())
            text = PositionText(line->WOPOS.Text());
        width = 30;
        break;
    case 16:
        if (level >= 1)
            text = QuantityText(line->DELIV.value, 5);
        break;
    case 17:
        if (line)
            text = Number("%7.2lf", line->UPRICE.value);
        break;
    case 19:
        if (line)
            text = QuantityText(line->SUGG.value, 5);
        break;
    case 20:
        if (line)
            text = QuantityText(line->NBACC.value, 5);
        break;
    case 21:
        // A part missing from the catalogue counts as "P".
        text = part && part->IsAssembly ? QStringLiteral("A") : QStringLiteral("P");
        break;
    case 24:
        if (level >= 3) {
            text = line->COMMENT.Text();
            width = 250;
        }
        break;
    case 27:
        // A list below schema variant 4 has its cost written as 0.00, so UCOST is not read there.
        if (line)
            text = Number("%7.2lf", level >= 4 ? line->UCOST.value : 0.0);
        break;
    default:
        break;
    }
    if (delimited)
        return text.trimmed() + QLatin1Char('\t');
    // "ABC" in a column of width 15 gets 12 blanks and then the closing one, 16 characters in all.
    // Longer text is not cut and pushes the following columns to the right.
    if (width > 0 && text.size() < width)
        text += QString(width - text.size(), QLatin1Char(' '));
    return text + QLatin1Char(' ');
}

// The key holds the FACTNO value first and the part number second, the order in which
// WriteAsciiFile calls FindPart too. No list line is passed on, so columns such as quantity and
// price stay empty.
QByteArray AsciiPartLine(const QString &key, bool delimited) {
    const std::optional<ShopPart> part =
        ShopCatalogueNow().FindPart(SecondKeyField(key, 0), SecondKeyField(key, 1));
    if (!part || !TabShopList)
        return {};
    QString line;
    for (const ListColumn &c : ShownListColumns(2))
        line += FormatColumnValue(c.Code, nullptr, &*part, c.UserField, delimited);
    return ToAnsi(line) + "\r\n";
}

int WriteHeaderFile() {
    if (!TabShopList)
        return 0;
    ShopViewerLink *view = ShopViewer();
    const bool delimited = ShopSettings().TabDelimited;
    QByteArray out;
    if (view && view->RepairMark())
        out += "REPAIR\r\n";
    if (view && view->ReplaceMark())
        out += "REPLACE\r\n";
    out += "ASSEMBLIES\r\n";
    if (view) {
        if (view->TreeMode()) {
            const QString top = view->TopLevelKey();
            // Only the first two fields of the top key are passed on. In the history entries the
            // same pair stands in fields 3 and 4.
            out +=
                AsciiPartLine(SecondKeyField(top, 0) + QLatin1Char('\t') + SecondKeyField(top, 1), delimited);
            for (const QString &entry : view->TreeHistory())
                out += AsciiPartLine(SecondKeyField(entry, 3) + QLatin1Char('\t') + SecondKeyField(entry, 4),
                                     delimited);
        } else {
            const QString item = view->CurrentItemKey();
            out += AsciiPartLine(SecondKeyField(item, 0) + QLatin1Char('\t') + SecondKeyField(item, 1),
                                 delimited);
        }
    }
    out += "HEADER\r\n";
    if (HeaderFields)
        for (const auto &f : *HeaderFields)
            out += ToAnsi(f->Label) + '\t' + ToAnsi(f->Value) + "\r\n";
    return SaveWhole(ListFile(QStringLiteral(".HEA")), out, 49030) ? 1 : 0;
}

int ReadHeaderFile() {
    if (!HeaderFields || !TabShopList)
        return 1;
    // Automatic values come first, so they stand when the file is missing or has no line for a
    // field.
    for (const auto &f : *HeaderFields)
        f->SetAutomaticValue(TabShopList->TableName());
    const QString path = FindFileNoCase(ListFile(QStringLiteral(".HEA")));
    QByteArray bytes;
    if (!QFileInfo(path).isFile() || !ReadTextFile(path, bytes))
        return 1;
    const QString text = FromAnsi(bytes);
    // CR LF splits into an empty piece that is skipped, so files with a single CR or LF as line
    // end are read as well.
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Section words such as "HEADER" have no TAB and are passed over here.
        if (tab < 0)
            continue;
        const QString label = line.left(tab);
        for (const auto &f : *HeaderFields) {
            if (f->Label.compare(label, Qt::CaseInsensitive) != 0)
                continue;
            // Date and time are set to the present moment; the values saved in the file are
            // ignored.
            if (IsDateOrTime(f->Key))
                f->Value = NowFor(f->Key);
            else
                f->SetValue(line.mid(tab + 1));
            break;
        }
    }
    return 1;
}

int WriteAsciiFile(bool delimited) {
    if (!TabShopList)
        return 0;
    const std::vector<ListColumn> columns = ShownListColumns(3);
    ShopCatalogue &cat = ShopCatalogueNow();
    QByteArray out;
    // The loop moves the table's current record and does not put it back, so a caller that needs
    // its place must find it again.
    for (int ok = TabShopList->recfirst(); ok; ok = TabShopList->recnext()) {
        TabShopList->ReadRecord();
        const std::optional<ShopPart> part =
            cat.FindPart(TabShopList->FACTNO.Text(), TabShopList->PCS_NO.Text());
        if (part) {
            QString line;
            for (const ListColumn &c : columns)
                line += FormatColumnValue(c.Code, TabShopList, &*part, c.UserField, delimited);
            out += ToAnsi(line);
        }
        // Written outside the test so that line n of the file still belongs to list line n when a
        // part is not found.
        out += "\r\n";
    }
    return SaveWhole(ListFile(QStringLiteral(".ASC")), out, 49025) ? 1 : 0;
}
