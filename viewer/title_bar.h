// The viewer's caption: one text per field of the title-bar field list, the assembly's
// applicability, the open shopping list and the modification mark.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The positioned part row as the caption fields read it.
struct TitlePart {
    QString PartNo, FormattedNo, FactNo, Description, Spec, Type, MType, Interno, Alias;
    bool HiddenNo = false;
    QStringList UserFields; // the user-defined columns of the part's row
    QString RevisionText;   // the requested revision's text, when one was requested
    bool HasDictionary = false;
    std::function<QString(int language)> DictDescription; // the description in a data language
};

// Text of one caption field (code as in the field lists; index -1 for none).
QString FormatTitleField(int code, const TitlePart &part, bool userFieldRow, int index,
                         const QString &revision);

// A shown entry of the title-bar list: its field code and user-field number.
struct TitleField {
    int Code = 0;
    int Index = -1;
};

struct TitleInputs {
    bool PartFound = false;
    TitlePart Part;
    bool UserFieldRow = false;
    QList<TitleField> Fields;
    QString Revision;
    QString FromSerial, ToSerial; // the assembly's applicability in its group
    QString ListAlias, ListName;  // non-empty name: a list is open
    QString ModifText;            // "Approved", "Modified" or empty
};

// The caption, at most 511 characters.
QString BuildTitleCaption(const TitleInputs &in);

// The page header of a printed assembly page: the title fields of the item's assembly, each followed
// by two blanks; empty for a hidden assembly.
QString AssemblyPageHeader(const QString &itemKey);
