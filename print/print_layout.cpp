/*
 * Holds the process's parts-list layout and moves it between computed defaults, a byte archive and
 * a file on disk. Reading and writing walk one fixed item order: version, units, user entry count,
 * line height, columns, captions, fonts, then the user columns, so a change on one side needs its
 * twin on the other. ReadLayoutFile and WriteLayoutFile wrap the byte functions with a wait cursor
 * and messages, working on the global PrintLayout and the current catalogue's fields. The folder
 * and file name live apart from the layout, in the profile.
 */
#include "print/print_layout.h"

#include "data/lookups.h"
#include "platform/file_writer.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "print/catalogue_fields.h"
#include "print/layout_archive.h"
#include "util/load_text.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>

PrintLayoutData PrintLayout;
QString LayoutFolder;
QString LayoutFileName;

namespace {

constexpr qsizetype MaxAlign = 7;
constexpr qsizetype MaxManufacturerTypeAlign = 3;
// Still readable, but new archives carry 2.0. A 1.0 layout has no captions, so reading one leaves
// the Caption fields as they were.
const QString kVersion1 = QStringLiteral("1.0");
const QString kVersion2 = QStringLiteral("2.0");
const QString kSection = QStringLiteral("VL");

// The four stored members of a column, in file order.
void ReadColumn(LayoutArchiveReader &in, PrintColumn &c, qsizetype maxAlign = MaxAlign) {
    // Caption and Font are not read here: for the standard columns they come in separate runs
    // after the columns.
    in.ReadInt(c.Shown);
    in.ReadText(c.Align, maxAlign);
    in.ReadReal(c.Left);
    in.ReadReal(c.Width);
}

void WriteColumn(LayoutArchiveWriter &out, const PrintColumn &c) {
    out.WriteInt(c.Shown);
    out.WriteText(c.Align);
    out.WriteReal(c.Left);
    out.WriteReal(c.Width);
}

// Columns in the order of the captions (item 17) and of the fonts (item 18).
std::array<PrintColumn *, 10> CaptionOrder(PrintLayoutData &l) {
    // This order is part of the format and differs from that of items 2 to 16, where
    // InternalNumber comes last rather than fourth. The pointers lead into l, so one list serves
    // both reading and writing.
    return {&l.Reference,   &l.ManufacturerCode, &l.PartNumber,  &l.InternalNumber, &l.Quantity,
            &l.Description, &l.Specification,    &l.RemarksCode, &l.UserType,       &l.ManufacturerType};
}

std::array<LogFontRecord *, 11> FontOrder(PrintLayoutData &l) {
    // Eleven fonts against ten captions, because RemarksDescription has a font but no heading.
    return {&l.Reference.Font,     &l.Quantity.Font,        &l.InternalNumber.Font,
            &l.Specification.Font, &l.Description.Font,     &l.ManufacturerType.Font,
            &l.UserType.Font,      &l.RemarksCode.Font,     &l.RemarksDescription.Font,
            &l.PartNumber.Font,    &l.ManufacturerCode.Font};
}

// Items 2 to 16.
void ReadStandardPart(LayoutArchiveReader &in, PrintLayoutData &l, qint32 &entries) {
    in.ReadInt(l.Units);
    // The raw count stays in entries to drive the user part. When the catalogue has user fields,
    // UserColumnCount holds it only for now, as ReadUserEntries then replaces it with the number
    // of entries matched.
    if (in.ReadInt(entries))
        l.UserColumnCount = entries;
    in.ReadReal(l.LineHeight);
    ReadColumn(in, l.Reference);
    ReadColumn(in, l.ManufacturerCode);
    ReadColumn(in, l.PartNumber);
    ReadColumn(in, l.RemarksCode);
    in.ReadInt(l.RemarksDescription.Shown);
    in.ReadReal(l.RemarksDescription.Left);
    ReadColumn(in, l.UserType);
    ReadColumn(in, l.ManufacturerType, MaxManufacturerTypeAlign);
    in.ReadInt(l.AppendSpecification);
    ReadColumn(in, l.Description);
    ReadColumn(in, l.Specification);
    ReadColumn(in, l.Quantity);
    ReadColumn(in, l.InternalNumber);
}

// Matches entries to slots by field name, not by position, because the user fields may have
// another order than when the layout was saved. withCaptions must be false for a 1.0 layout, whose
// entries hold no caption to read.
void ReadUserEntries(LayoutArchiveReader &in, PrintLayoutData &l, qint32 entries, bool withCaptions,
                     const QStringList &names) {
    int matched = 0;
    for (int n = 0; n < entries && in.Ok(); ++n) {
        qint32 shown = 0;
        QString name;
        if (!in.ReadInt(shown) || !in.ReadText(name))
            return;
        // Takes an entry whose name is unknown, or whose field lies past the tenth slot. Its
        // values are read and dropped, since the next entry starts only after them.
        UserPrintColumn scratch;
        UserPrintColumn *target = &scratch;
        for (int j = 0; j < names.size(); ++j) {
            if (names[j] == name) {
                if (j < UserColumnSlots) {
                    target = &l.UserColumns[size_t(j)];
                    target->Shown = shown;
                    ++matched;
                }
                break;
            }
            if (j < UserColumnSlots)
                l.UserColumns[size_t(j)].Shown = 0;
        }
        in.ReadReal(target->Left);
        in.ReadReal(target->Width);
        in.ReadText(target->Align, MaxAlign);
        if (withCaptions)
            in.ReadText(target->Caption);
        SerializeLogFont(in, target->Font);
    }
    if (in.Ok())
        l.UserColumnCount = matched;
}

} // namespace

PELMORA_SERVICE_DEFINE(PrintServices)

PrintLayoutOptions CurrentPrintLayoutOptions() {
    if (PrintServices *program = Service<PrintServices>::Find())
        return program->LayoutOptions();
    PrintLayoutOptions options;
    options.LanguageNumber = DataLanguages().value(0, 0);
    return options;
}

QString LayoutCaption(int base, int languageNumber) {
    // The texts of one caption lie at consecutive numbers: base 2100 with language 3 asks for
    // 2103. The bases are 50 apart, so a language number of 50 would reach the next column's text.
    const QString text = LoadText(base + languageNumber);
    return text.isEmpty() ? LoadText(base) : text;
}

void SetDefaultPrintLayout() {
    SetDefaultPrintLayout(PrintLayout, CurrentPrintLayoutOptions(), CurrentCatalogueFields());
}

void SetDefaultPrintLayout(PrintLayoutData &l, const PrintLayoutOptions &o, const CatalogueFields &cat) {
    const LogFontRecord font = DefaultLogFont();
    const auto set = [&](PrintColumn &c, bool shown, float left, float width, const char *align,
                         int caption) {
        c.Shown = shown ? 1 : 0;
        c.Left = left;
        c.Width = width;
        c.Align = QString::fromLatin1(align);
        c.Caption = LayoutCaption(caption, o.LanguageNumber);
        c.Font = font;
    };
    // Positions build on one another, so the columns have to be set in this order. With both
    // options on, PartNumber starts at 300 + 120 = 420, RemarksCode at 750, InternalNumber at 905,
    // Quantity at 905 + 325 + 30 = 1260, Description at 1440 and Specification at 2170. With both
    // off the two widths are 0 and Quantity moves left to 815.
    const bool pfn = o.PrintManufacturerCode;
    const bool pi = o.PrintInternalNumber;
    l.Version = kVersion2;
    l.Units = 2;
    l.UserColumnCount = 0;
    l.LineHeight = 38;
    set(l.Reference, true, 150, 90, "R", 2000);
    set(l.ManufacturerCode, pfn, 270, pfn ? 120 : 0, "L", 2050);
    set(l.PartNumber, true, 300 + l.ManufacturerCode.Width, 300, "L", 2100);
    set(l.RemarksCode, true, l.PartNumber.Left + 330, 125, "L", 2350);
    set(l.InternalNumber, pi, l.RemarksCode.Left + 155, pi ? 325 : 0, "L", 2150);
    set(l.Quantity, true, l.InternalNumber.Left + l.InternalNumber.Width + 30, 150, "R", 2200);
    set(l.Description, true, l.Quantity.Left + 180, 700, "L", 2250);
    set(l.Specification, true, l.Description.Left + 730, 500, "L", 2300);
    set(l.UserType, false, 0, 0, "L", 2400);
    set(l.ManufacturerType, false, 0, 0, "L", 2450);
    l.RemarksDescription.Shown = 1;
    l.RemarksDescription.Left = 150;
    l.RemarksDescription.Font = font;
    // The option and the field have opposite senses: separate means not appended.
    l.AppendSpecification = o.SeparateSpecification ? 0 : 1;
    if (cat.HasUserFields) {
        for (int i = 0; i < UserColumnSlots; ++i) {
            UserPrintColumn &c = l.UserColumns[size_t(i)];
            c.Shown = 0;
            c.FieldName = cat.UserFieldNames.value(i);
            c.Left = 0;
            c.Width = 0;
            c.Align = QStringLiteral("L");
            c.Font = font;
        }
    }
}

LayoutReadResult ReadLayoutBytes(QByteArrayView bytes, PrintLayoutData &l, const CatalogueFields &cat) {
    LayoutArchiveReader in(bytes);
    const auto archiveError = [&] { return LayoutReadResult{LayoutReadResult::ArchiveError, in.Error()}; };
    QString version;
    if (!in.ReadText(version))
        return archiveError();
    l.Version = version;
    if (version != kVersion1 && version != kVersion2)
        return {LayoutReadResult::Corrupted, 0};
    qint32 entries = 0;
    ReadStandardPart(in, l, entries);
    if (version == kVersion2)
        for (PrintColumn *c : CaptionOrder(l))
            in.ReadText(c->Caption);
    for (LogFontRecord *f : FontOrder(l))
        SerializeLogFont(in, *f);
    if (in.Ok() && cat.HasUserFields) {
        // The count comes from the archive and is checked before it drives the loop. By now the
        // standard columns and fonts in l have already been replaced.
        if (entries < 0 || entries > UserColumnSlots)
            return {LayoutReadResult::ArchiveError, ArchiveBadFormat};
        ReadUserEntries(in, l, entries, version == kVersion2, cat.UserFieldNames);
    }
    if (!in.Ok())
        return archiveError();
    return {};
}

void WritePrintLayout(LayoutArchiveWriter &out, PrintLayoutData &l, const CatalogueFields &cat) {
    // Twelve user fields give 10 slots, three give 3, and a catalogue without user fields gives 0.
    const int slotCount =
        cat.HasUserFields ? std::min<int>(int(cat.UserFieldNames.size()), UserColumnSlots) : 0;
    // The count goes out ahead of the entries, so it is made first. It must equal the number of
    // entries written below, which is why both loops test Shown == 1 over the same slots.
    l.UserColumnCount = 0;
    for (int i = 0; i < slotCount; ++i)
        if (l.UserColumns[size_t(i)].Shown == 1)
            ++l.UserColumnCount;

    out.WriteText(kVersion2);
    out.WriteInt(l.Units);
    out.WriteInt(l.UserColumnCount);
    out.WriteReal(l.LineHeight);
    WriteColumn(out, l.Reference);
    WriteColumn(out, l.ManufacturerCode);
    WriteColumn(out, l.PartNumber);
    WriteColumn(out, l.RemarksCode);
    out.WriteInt(l.RemarksDescription.Shown);
    out.WriteReal(l.RemarksDescription.Left);
    WriteColumn(out, l.UserType);
    WriteColumn(out, l.ManufacturerType);
    out.WriteInt(l.AppendSpecification);
    WriteColumn(out, l.Description);
    WriteColumn(out, l.Specification);
    WriteColumn(out, l.Quantity);
    WriteColumn(out, l.InternalNumber);
    for (PrintColumn *c : CaptionOrder(l))
        out.WriteText(c->Caption);
    for (LogFontRecord *f : FontOrder(l))
        SerializeLogFont(out, *f);
    if (cat.HasUserFields) {
        for (int i = 0; i < slotCount; ++i) {
            const UserPrintColumn &c = l.UserColumns[size_t(i)];
            if (c.Shown != 1)
                continue;
            out.WriteInt(1);
            out.WriteText(c.FieldName);
            out.WriteReal(c.Left);
            out.WriteReal(c.Width);
            out.WriteText(c.Align);
            out.WriteText(c.Caption);
            SerializeLogFont(out, c.Font);
        }
    }
    // ReadLayoutBytes stops before these closing line breaks and does not look at them.
    out.WriteText(QStringLiteral("\n\n\n"));
}

QByteArray WriteLayoutBytes(PrintLayoutData &l, const CatalogueFields &cat) {
    LayoutArchiveWriter out;
    WritePrintLayout(out, l, cat);
    return out.Bytes();
}

QString LayoutArchiveErrorMessage(int error) {
    return QStringLiteral("Error: %1\nError: %2").arg(error).arg(ArchiveErrorText(error));
}

void ShowLayoutReadFailure(const LayoutReadResult &result) {
    if (result.status == LayoutReadResult::Corrupted)
        ShowMessageBox(LoadText(45250), MB_OK);
    else if (result.status == LayoutReadResult::ArchiveError)
        ShowMessageBox(LayoutArchiveErrorMessage(result.error), MB_OK | MB_ICONEXCLAMATION);
}

namespace {
// Shows the wait cursor until Restore or destruction. Qt stacks override cursors, so m_on makes
// sure that one set is met by one restore.
class WaitCursor {
public:
    // Setting a cursor needs a GUI application. In a console tool, or with no application object,
    // the cast gives null and the class does nothing.
    WaitCursor() : m_on(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr) {
        if (m_on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() { Restore(); }
    void Restore() {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on;
};
} // namespace

bool ReadLayoutFile(const QString &path, LayoutReadResult *result) {
    LayoutReadResult r;
    {
        // This block closes the file and takes the wait cursor away before ShowLayoutReadFailure
        // can wait for the user.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ShowMessageBox(QStringLiteral("%1 could not be opened.").arg(path), MB_OK | MB_ICONEXCLAMATION);
            if (result)
                *result = {LayoutReadResult::ArchiveError, ArchiveGenericError};
            return false;
        }
        WaitCursor wait;
        const QByteArray bytes = file.read(MaxLayoutFileSize);
        r = ReadLayoutBytes(bytes, PrintLayout, CurrentCatalogueFields());
    }
    if (result)
        *result = r;
    ShowLayoutReadFailure(r);
    return r.status == LayoutReadResult::Ok;
}

bool WriteLayoutFile(const QString &path) {
    // The bytes are complete before the file is touched, and the wait cursor is gone before
    // WriteFileOrTell can show its message.
    QByteArray bytes;
    {
        WaitCursor wait;
        bytes = WriteLayoutBytes(PrintLayout, CurrentCatalogueFields());
    }
    return WriteFileOrTell(path, bytes);
}

void LoadLayoutFileNames() {
    LayoutFolder = ProfileGetString(kSection, QStringLiteral("LDI"), CurrentPrintLayoutOptions().DataFolder);
    LayoutFileName = ProfileGetString(kSection, QStringLiteral("LFI"), LoadText(45067));
}

void SaveLayoutFileNames() {
    ProfileWriteString(kSection, QStringLiteral("LDI"), LayoutFolder);
    ProfileWriteString(kSection, QStringLiteral("LFI"), LayoutFileName);
}

bool IsDefaultLayoutName(const QString &name) {
    // The fixed English and French texts are tested as well as the current one, so that a name
    // saved under the other interface language is still recognised.
    return name == QLatin1String("Layout File: [Default Values]") ||
           name == QString::fromUtf8("Mise en page: [Valeurs par défaut]") || name == LoadText(45067);
}
