// Overlays for a drawing shown without a catalogue: no drawing row, no annotation table, no line, part
// or manufacturer, so no hotspots, annotations, redline or links.
#pragma once

#include "drawing/draw_overlays.h"

// Answers the viewer's catalogue questions with fixed replies, so that code written against
// DrawOverlays runs with no tables behind it. Reads give an empty value, zero or false and leave
// their output arguments untouched, which callers see as nothing found. Dictionary codes and part
// numbers are the exception and come back as they were given. The class holds no state, so its
// calls may come in any order.
class NoCatalogueOverlays : public DrawOverlays {
public:
    QByteArray HotspotValue() override { return {}; }
    QByteArray RedlineValue() override { return {}; }
    int DrawingRowCount() override { return 0; }
    // The callback is not run at all, in line with the row count of zero.
    void ForEachDrawingRow(const std::function<void(const QByteArray &, const QString &)> &) override {}
    bool AnnotationTableOpen() override { return false; }
    AnnotationRowKey TakeShownPage() override { return {}; }
    bool ReadAnnotations(const AnnotationRowKey &, QByteArray &) override { return false; }
    // Never asked: AnnotationTableOpen is false.
    AnnotationWrite ChangeAnnotations(const AnnotationRowKey &, const std::function<bool(QByteArray &)> &,
                                      QByteArray *, QString *why) override {
        // The reason is optional, so the pointer is tested first. The change function is not
        // called and the stored value is not filled in.
        if (why)
            *why = QStringLiteral("the drawing is shown without a catalogue");
        return AnnotationWrite::Failed;
    }
    QString WhyAnnotationsReadOnly() override { return {}; }
    bool SeekLine(const QString &, const QString &, StructureLine &) override { return false; }
    bool NextLine(StructureLine &) override { return false; }
    bool ReadPart(const QString &, const QString &, LinkPart &) override { return false; }
    bool ReadManufacturer(const QString &, QString &, QString &) override { return false; }
    bool HasDictionary() override { return false; }
    QString DictText(const QString &code, const QString &) override { return code; }
    int FindSetLink(const StructureLine &, const QString &, QString &, QString &) override { return 0; }
    bool GetSetLink(const StructureLine &, QString &, QString &) override { return false; }
    bool SetRowTexts(const StructureLine &, const QString &, QString &, QString &) override { return false; }
    QString RevisionText(const StructureLine &) override { return {}; }
    // Without a manufacturer there is no template, so the number is shown unformatted.
    QString FormatByTemplate(const QString &, const QString &number) override { return number; }
    bool HasInternalNumbersTable() override { return false; }
    QList<InternalNumberRow> InternalNumberRows(const QString &, const QString &) override { return {}; }
    bool HasRecommendedTable() override { return false; }
    bool SeekAssembly(const QString &, const QString &, QString &) override { return false; }
    QStringList OtherLanguages(const QString &) override { return {}; }
};
