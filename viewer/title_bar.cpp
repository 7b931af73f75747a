/*
 * Builds the viewer's caption from a list of field codes. BuildTitleCaption puts each entry
 * through FormatTitleField in list order, then adds the serial range, the open list and the
 * modification text where present. The fields and serials need a found part; the list and
 * modification text do not.
 */
#include "viewer/title_bar.h"

#include "util/load_text.h"

QString FormatTitleField(int code, const TitlePart &part, bool userFieldRow, int index,
                         const QString &revision) {
    switch (code) {
    case 6:
        return part.HiddenNo ? QString() : part.FormattedNo;
    case 7: {
        QString text = part.Description + QLatin1Char(' ') + part.Spec + QLatin1Char(' ');
        // The revision argument only switches the text on; what is shown is RevisionText.
        if (!revision.isEmpty())
            text += QLatin1Char(' ') + part.RevisionText;
        return text;
    }
    case 8:
        return part.FactNo;
    case 9:
        return part.Type;
    case 10:
        return part.MType;
    case 11:
        return part.Interno;
    case 13:
        // A number beyond the part's user columns gives an empty text.
        if (index != -1 && userFieldRow && index >= 0 && index < part.UserFields.size())
            return part.UserFields.at(index);
        return {};
    case 14:
        return part.Alias;
    case 22:
        // The callback may be unset, so it is tested before the call.
        if (index != -1 && part.HasDictionary && part.DictDescription)
            return part.DictDescription(index);
        return {};
    default:
        return {};
    }
}

QString BuildTitleCaption(const TitleInputs &in) {
    QString caption;
    if (in.PartFound) {
        // An empty field still adds its two blanks.
        for (const TitleField &f : in.Fields)
            caption += FormatTitleField(f.Code, in.Part, in.UserFieldRow, f.Index, in.Revision) +
                       QLatin1String("  ");
        if (!in.FromSerial.isEmpty())
            caption += LoadText(45048) + QLatin1Char(' ') + in.FromSerial + QLatin1String("  ");
        if (!in.ToSerial.isEmpty())
            caption += QLatin1Char(' ') + LoadText(45190) + QLatin1Char(' ') + in.ToSerial;
    }
    if (!in.ListName.isEmpty())
        caption +=
            QLatin1String("( ") + in.ListAlias + QLatin1String(": ") + in.ListName + QLatin1String(" )");
    if (!in.ModifText.isEmpty())
        caption += QLatin1String(" (") + in.ModifText + QLatin1Char(')');
    // Cutting comes last, so an overlong caption loses its end, the list name and modification
    // text first.
    return caption.left(511);
}
