// Shared table objects of the open catalogue and the small lookups made through them: numbers in
// their manufacturer's picture, dictionary texts, revision texts.
#pragma once

#include "data/shared_tables.h"

#include <QList>
#include <QSet>
#include <QString>

// The catalogue's data languages (numbers, in dictionary column order; at most 16); { 0 } until set.
const QList<int> &DataLanguages();
void SetDataLanguages(const QList<int> &languages);

// Forgets what the lookups remember of a catalogue: call when a catalogue is opened or closed.
void ClearCatalogueLookups();

QString FormatByTemplate(const QString &number, const QString &factNo);
// A picture made ready to format many numbers: Apply(number) is ApplyTemplate(number, picture).
class NumberPicture {
public:
    explicit NumberPicture(const QString &picture = {});
    QString Apply(const QString &number) const;

private:
    QString m_picture;
    bool m_inputsOnly = false;
};
// The picture FormatByTemplate formats the numbers of a manufacturer by.
NumberPicture NumberPictureOf(const QString &factNo);
QString UnformatByTemplate(const QString &text, const QString &factNo);
// The pictures' walks on their own (no cache, no table).
QString ApplyTemplate(const QString &number, const QString &picture);
QString RemoveTemplate(const QString &text, const QString &picture);

QString GetDictDescription(const QString &code);
QString GetDictText(const QString &code, int language);
// The data language every display shows (the data-language option: 0 the catalogue's first).
int DisplayLanguage();
void SetDisplayLanguage(int language);
// A description or specification column as the displays show it: with a dictionary, the code's text in
// `language` (-1: DisplayLanguage()); without one, or for a value the dictionary does not hold, the
// stored value itself.
QString CatalogueWords(const QString &code, int language = -1);
// CatalogueWords of a description and of a specification column: a stored value shown as itself is cut to
// its field's width (a column of another tool's making may declare none and be read far longer).
QString DescriptionWords(const QString &code, int language = -1);
QString SpecificationWords(const QString &code, int language = -1);
// The description, a blank and the specification, through DescriptionWords and SpecificationWords.
QString DescriptionAndSpec(const QString &descr, const QString &spec, int language = -1);
// The dictionary codes whose GetDictText in language contains `lowered` once lowered: a filter on
// dictionary texts tests a row's code against it instead of looking each code up.
QSet<QString> DictCodesContaining(const QString &lowered, int language);
QString GetRevisionText(const QString &factNo, const QString &assyNo, const QString &revisionKey);
