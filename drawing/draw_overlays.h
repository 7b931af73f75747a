// The catalogue side of what is painted over a drawing (hotspots, annotations, redline objects)
// and of resolving a hotspot's link. The default reads the shared table objects; tests put rows of
// their own in its place. Every method has a safe "nothing there" default.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// One structure line (PCSSSE) of the current assembly as the link resolution reads it.
struct StructureLine {
    QString itemNo, posNo, pos2;
    QString grem;                        // global remark
    QString factNoChil, pcsNo, snNoChil; // the child
    QString itemSet;                     // set line when not empty
    QString rnote;                       // empty when the layout has none
    QString descr, spec;                 // the line's own description (text lines, DSPEC)
    QString seeFactNo, seeNumber;        // the referred part (extended layout); empty when none
    bool lassy = false;                  // the child is an assembly
    bool hasOpt = false;
    QString fromSn, toSn, model; // applicability when hasOpt
};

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

    // The shown SSEDRAW row.
    virtual QByteArray HotspotValue() { return {}; }
    virtual QByteArray RedlineValue() { return {}; }
    // Rows of the shown assembly's drawings; the callback sees each row's HOT and ITEM_NO. The
    // table is back on the shown row afterwards.
    virtual int DrawingRowCount() { return 0; }
    virtual void ForEachDrawingRow(const std::function<void(const QByteArray &, const QString &)> &) {}

    // The annotation row of the shown drawing.
    virtual bool AnnotationTableOpen() { return false; }
    // False when the drawing has no row.
    virtual bool ReadAnnotations(QByteArray &) { return false; }
    // An empty value deletes the row; a new row is made when there is none. False on failure.
    virtual bool WriteAnnotations(const QByteArray &) { return false; }

    // Link resolution. The assembly key is manufacturer, tab, number, tab, serial.
    virtual bool SeekLine(const QString & /*assemblyKey*/, const QString & /*key*/, StructureLine &) {
        return false;
    }
    // The line after the one found last; false at the end of the assembly.
    virtual bool NextLine(StructureLine &) { return false; }
    virtual bool ReadPart(const QString & /*factNo*/, const QString & /*number*/, LinkPart &) {
        return false;
    }
    virtual bool ReadManufacturer(const QString & /*factNo*/, QString & /*name*/, QString & /*alias*/) {
        return false;
    }
    virtual bool HasDictionary() { return false; }
    virtual QString DictText(const QString &code, const QString & /*language*/) { return code; }
    // The set member that the codes ("@" codes) select; 0 when they lead nowhere.
    virtual int FindSetLink(const StructureLine &, const QString & /*codes*/, QString & /*memberFact*/,
                            QString & /*memberNo*/) {
        return 0;
    }
    // The member of a set line; false when missing.
    virtual bool GetSetLink(const StructureLine &, QString & /*memberFact*/, QString & /*memberNo*/) {
        return false;
    }
    virtual QString RevisionText(const QString & /*serial*/) { return {}; }
    // The number in its manufacturer's template.
    virtual QString FormatByTemplate(const QString & /*factNo*/, const QString &number) { return number; }
    virtual bool HasInternalNumbersTable() { return false; }
    virtual QList<InternalNumberRow> InternalNumberRows(const QString &, const QString &) { return {}; }
    virtual bool HasRecommendedTable() { return false; }
    // An assembly by key (manufacturer, tab, number); the menu line of a redline assembly link.
    virtual bool SeekAssembly(const QString & /*key*/, QString & /*menuLine*/) { return false; }
    // The catalogue text languages other than the data language, for the menu.
    virtual QStringList OtherLanguages(const QString & /*dataLanguage*/) { return {}; }
};
