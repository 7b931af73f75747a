#include "data/lookups.h"

#include "data/catalogue.h"
#include "data/table_position.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_table.h"
#include "data/tables/revisions_table.h"
#include "platform/codepage.h"
#include "util/tab_fields.h"

#include <QHash>

#include <algorithm>

namespace {

QList<int> &Languages() {
    static QList<int> languages = {0};
    return languages;
}

// The pictures of the makers met until the lookups are cleared: a list or report alternates between the
// makers of its parts, parents and top levels, and each miss is a seek (a query on a server).
struct TemplateCache {
    QHash<QString, QString> pictures[2]; // by code; [1] found the way UnformatByTemplate finds it
};
TemplateCache cache;
constexpr qsizetype kPicturesKept = 512;

bool IsInput(QChar c) {
    return c == QLatin1Char('9') || c == QLatin1Char('A') || c == QLatin1Char('N') || c == QLatin1Char('X');
}

// The picture of a manufacturer, from the cache or TabFact; wildcard "????" gets all "X" when formatting.
QString Picture(const QString &factNo, bool unformat) {
    const QString code = factNo.left(4);
    QHash<QString, QString> &pictures = cache.pictures[unformat ? 1 : 0];
    if (const auto it = pictures.constFind(code); it != pictures.constEnd())
        return *it;
    if (pictures.size() >= kPicturesKept)
        pictures.clear();
    QString picture;
    if (!unformat && code == QLatin1String("????")) {
        const int width = (TabPcs1 ? TabPcs1->partNoSize : 16) - 1;
        picture = QString(std::max(width, 0), QLatin1Char('X'));
    } else if (TabFact && TabFact->dbseek(code, 0, 99) && TabFact->ReadRecord()) {
        picture = TabFact->Template().left(47);
    } else if (!unformat) {
        picture = QString((TabPcs1 ? TabPcs1->partNoSize : 16) - 1, QLatin1Char('X'));
    }
    pictures.insert(code, picture);
    return picture;
}

} // namespace

const QList<int> &DataLanguages() {
    return Languages();
}

void SetDataLanguages(const QList<int> &languages) {
    Languages() = languages.isEmpty() ? QList<int>{0} : languages.mid(0, 16);
}

void ClearCatalogueLookups() {
    cache = {};
}

NumberPicture::NumberPicture(const QString &picture)
    : m_picture(picture), m_inputsOnly(std::all_of(picture.cbegin(), picture.cend(), IsInput)) {}

QString NumberPicture::Apply(const QString &number) const {
    if (m_picture.isEmpty())
        return number;
    // A picture of inputs alone, as long as the number, gives the number itself (most makers have one).
    if (m_inputsOnly && number.size() <= std::min<qsizetype>(m_picture.size(), 95))
        return number;
    // Each character of the picture gives at most one of the text.
    QString out(m_picture.size(), Qt::Uninitialized);
    QChar *o = out.data();
    qsizetype k = 0;
    int n = 0;
    for (int p = 0; p < m_picture.size() && n < number.size(); ++p) {
        const QChar c = m_picture[p];
        if (c == QLatin1Char('/')) {
            if (++p < m_picture.size())
                o[k++] = m_picture[p];
        } else if (IsInput(c)) {
            o[k++] = number[n++];
        } else {
            o[k++] = c;
        }
    }
    out.truncate(std::min<qsizetype>(k, 95));
    return out;
}

QString ApplyTemplate(const QString &number, const QString &picture) {
    return NumberPicture(picture).Apply(number);
}

QString RemoveTemplate(const QString &text, const QString &picture) {
    if (picture.isEmpty())
        return text;
    QString out;
    int t = 0;
    for (int p = 0; p < picture.size() && t < text.size(); ++p) {
        const QChar c = picture[p];
        if (c == QLatin1Char('/')) {
            ++p; // the literal after it takes its text character
            ++t;
        } else if (IsInput(c)) {
            out += text[t++];
        } else {
            ++t;
        }
    }
    return out.left(95);
}

QString FormatByTemplate(const QString &number, const QString &factNo) {
    return ApplyTemplate(number, Picture(factNo, false));
}

NumberPicture NumberPictureOf(const QString &factNo) {
    return NumberPicture(Picture(factNo, false));
}

QString UnformatByTemplate(const QString &text, const QString &factNo) {
    return RemoveTemplate(text, Picture(factNo, true));
}

QString GetDictDescription(const QString &code) {
    if (!CatalogueTableFlags.Has(CatDict))
        return code;
    if (code.isEmpty() || !TabDict1 || !TabDict1->dbseek(code, 0, 99) || !TabDict1->ReadRecord())
        return {};
    return TabDict1->Description(0);
}

QString GetDictText(const QString &code, int language) {
    return TabDict1 ? TabDict1->TextOf(code, language) : QString();
}

namespace {
int displayLanguage = 0;
}

int DisplayLanguage() {
    return displayLanguage;
}

void SetDisplayLanguage(int language) {
    displayLanguage = std::max(0, language);
}

QString CatalogueWords(const QString &code, int language) {
    if (!CatalogueTableFlags.Has(CatDict))
        return code;
    // A value the dictionary does not hold is shown as stored, not dropped.
    const QString text = GetDictText(code, language < 0 ? displayLanguage : language);
    return text.isEmpty() ? code : text;
}

namespace {
QString WordsCut(const QString &code, int language, int width) {
    const QString words = CatalogueWords(code, language);
    return CatalogueTableFlags.Has(CatDict) && words == code ? code.left(width) : words;
}
} // namespace

QString DescriptionWords(const QString &code, int language) {
    return WordsCut(code, language, LinkDescriptionWidth());
}

QString SpecificationWords(const QString &code, int language) {
    return WordsCut(code, language, LinkSpecificationWidth);
}

QString DescriptionAndSpec(const QString &descr, const QString &spec, int language) {
    return DescriptionWords(descr, language) + QLatin1Char(' ') + SpecificationWords(spec, language);
}

QSet<QString> DictCodesContaining(const QString &lowered, int language) {
    QSet<QString> codes;
    if (!TabDict1)
        return codes;
    const bool own = language >= 0 && language < TabDict1->LanguageCount();
    QString previous;
    TablePositionGuard keep(TabDict1);
    for (int ok = TabDict1->recfirst(); ok; ok = TabDict1->recnext()) {
        if (!TabDict1->ReadRecord())
            continue;
        // In code order: a repeated code answers as its first row does.
        const QString code = TabDict1->Code();
        if (code.isEmpty() || code == previous)
            continue;
        previous = code;
        QString text = own ? TabDict1->Description(language) : QString();
        if (text.isEmpty())
            text = TabDict1->Description(0);
        if (text.toLower().contains(lowered))
            codes.insert(code);
    }
    return codes;
}

QString GetRevisionText(const QString &factNo, const QString &assyNo, const QString &revisionKey) {
    if (!TabRevisions)
        return {};
    const QString key = JoinFields2(factNo, assyNo);
    TabRevisions->Load(&key);
    // A revision as the viewer carries it is the record: its key is the first four characters.
    if (!TabRevisions->dbseek(revisionKey.left(TRevisionsTable::KeyLength), 0, 0) ||
        !TabRevisions->ReadRecord())
        return {};
    return TabRevisions->Text();
}
