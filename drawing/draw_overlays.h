// The catalogue side of what is painted over a drawing (hotspots, annotations, redline objects)
// and of resolving a hotspot's link. The program's implementation reads the shared table objects
// (MakeCatalogueOverlays); tests put rows of their own in its place.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// One structure line (PCSSSE) of the current assembly as the link resolution reads it.
struct StructureLine {
    QString itemNo, posNo, pos2;
    QString grem;                        // global remark
    QString lrem;                        // local remark codes: one, or a comma-separated list
    bool notInAssy = false;              // the part is listed but not fitted in the assembly
    QString factNoChil, pcsNo, snNoChil; // the child
    QString itemSet;                     // set line when not empty
    QString rnote;                       // empty when the layout has none
    QString descr, spec;                 // the line's own description (text lines, DSPEC)
    QString seeFactNo, seeNumber;        // the referred part (extended layout); empty when none
    bool lassy = false;                  // the child is an assembly
    bool hasOpt = false;
    QString fromSn, toSn, model; // applicability when hasOpt
};

// The key of a drawing's annotation row: the SSEDRAW row's manufacturer, assembly, serial variant and
// item. Taken when the drawing is loaded, so that notes go to the page shown whatever the shared tables
// read since.
struct AnnotationRowKey {
    QString factNo, assyNo, snNo, itemNo;
    bool IsEmpty() const { return factNo.isEmpty() && assyNo.isEmpty(); }
    bool operator==(const AnnotationRowKey &) const = default;
};

enum class AnnotationWrite { Written, Refused, Failed };

// One part (PCS) as the link resolution reads it.
struct LinkPart {
    QString factNo, number;
    QString descr, spec;
    QString type, mtype;
    QString interno;
    bool hideNumber = false;
    bool isSet = false;
    bool hasRecommended = false;
    bool hasText = false;
    bool various1 = false;
    bool hasUserFields = false;
    bool hasInternalRows = false;
    bool isAssembly = false;
};

struct InternalNumberRow {
    QString code, interbis;
};

class DrawOverlays {
public:
    virtual ~DrawOverlays() = default;

    // The shown page's SSEDRAW row (see TakeShownPage).
    virtual QByteArray HotspotValue() = 0;
    virtual QByteArray RedlineValue() = 0;
    // Rows of the shown page's assembly; the callback sees each row's HOT and ITEM_NO.
    virtual int DrawingRowCount() = 0;
    virtual void ForEachDrawingRow(const std::function<void(const QByteArray &, const QString &)> &row) = 0;

    // Takes the drawing row on which the tables stand (the page being loaded) as the page shown, and
    // answers its annotation key. Its hotspots, redline objects and drawing rows are read from that row
    // from then on, whatever was read since (Redline On reads the page shown, not another).
    virtual AnnotationRowKey TakeShownPage() = 0;

    // The annotation rows.
    virtual bool AnnotationTableOpen() = 0;
    // False when the drawing has no row.
    virtual bool ReadAnnotations(const AnnotationRowKey &key, QByteArray &value) = 0;
    // Changes the drawing's notes as they are stored now, inside one write transaction, so that what other
    // programs stored meanwhile is kept: `change` is given the stored value (empty when the drawing has no
    // row) and makes the new one (empty: the row is deleted; a row is made when there is none), or answers
    // false and nothing is written (Refused). On Written, `stored` holds the value now stored; on Failed,
    // `why` says in words why nothing was stored.
    virtual AnnotationWrite ChangeAnnotations(const AnnotationRowKey &key,
                                              const std::function<bool(QByteArray &value)> &change,
                                              QByteArray *stored, QString *why) = 0;
    // In words why no note can be stored (a read-only folder); empty when notes can be stored.
    virtual QString WhyAnnotationsReadOnly() = 0;

    // Link resolution. The assembly key is manufacturer, tab, number, tab, serial.
    virtual bool SeekLine(const QString &assemblyKey, const QString &key, StructureLine &line) = 0;
    // The line after the one found last; false at the end of the assembly.
    virtual bool NextLine(StructureLine &line) = 0;
    virtual bool ReadPart(const QString &factNo, const QString &number, LinkPart &part) = 0;
    virtual bool ReadManufacturer(const QString &factNo, QString &name, QString &alias) = 0;
    virtual bool HasDictionary() = 0;
    // The code's text in a language, given by its slot (0 the catalogue's first language); a value the
    // dictionary does not hold (a text where a code belongs) as stored, cut to a description's width.
    virtual QString DictText(const QString &code, const QString &language) = 0;
    // The same for a specification's code: a value the dictionary does not hold is cut to a specification's
    // width.
    virtual QString SpecText(const QString &code, const QString &language) {
        return DictText(code, language);
    }
    // The set member that the codes ("@" codes) select; 0 when they lead nowhere.
    virtual int FindSetLink(const StructureLine &line, const QString &codes, QString &memberFact,
                            QString &memberNo) = 0;
    // The member of a set line (its ITEM_SET); false when missing.
    virtual bool GetSetLink(const StructureLine &line, QString &memberFact, QString &memberNo) = 0;
    // The description and specification codes of the SETS row that the codes ("@" codes) reach from
    // the line's part; false when there is no such row.
    virtual bool SetRowTexts(const StructureLine &line, const QString &codes, QString &descr,
                             QString &spec) = 0;
    // The revision text of the line's child in the line's serial variant; empty without one.
    virtual QString RevisionText(const StructureLine &line) = 0;
    // The number in its manufacturer's template.
    virtual QString FormatByTemplate(const QString &factNo, const QString &number) = 0;
    virtual bool HasInternalNumbersTable() = 0;
    virtual QList<InternalNumberRow> InternalNumberRows(const QString &factNo, const QString &number) = 0;
    virtual bool HasRecommendedTable() = 0;
    // An assembly by key (manufacturer, tab, number); the menu line of a redline assembly link, its
    // texts in the data language (a slot, as DictText takes it).
    virtual bool SeekAssembly(const QString &key, const QString &language, QString &menuLine) = 0;
    // The slots of the catalogue's text languages other than the data language's slot, for the menu.
    virtual QStringList OtherLanguages(const QString &dataLanguage) = 0;
};
