// The catalogue rows the drawing view reads to navigate: parts, assemblies, structure lines, drawing
// pages and manufacturers. SharedViewCatalogue reads the shared table objects; tests put their own.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ViewPart {
    QString FactNo, PartNo, Interno;
    bool IsAssembly = false, Serial = false, HasText = false, HiddenNo = false;
};

struct ViewLine {
    QString ItemNo, PosNo, Pos2, FactChild, PartChild, SnChild, Qty, ItemSet;
    bool SubAssembly = false; // LASSY
    QString ChildKey() const {
        return FactChild + QLatin1Char('\t') + PartChild + QLatin1Char('\t') + SnChild;
    }
};

struct ViewDrawingPage {
    QString ItemNo;
    bool Applies = true;       // passes the serial and model filter (or has no applicability)
    bool DrawingFound = false; // its DRAWING row exists
};

class ViewCatalogue {
public:
    virtual ~ViewCatalogue() = default;
    // The part row of "F\tN" (positions the parts table on it).
    virtual std::optional<ViewPart> FindPart(const QString &key) = 0;
    // The assembly row; kind 'T' top level, 'L' sub-assembly, 'B' both, ' ' other.
    virtual std::optional<QChar> FindAssembly(const QString &key) = 0;
    // "F\tN" of the part with this internal number (parts, then the other internal numbers).
    virtual QString FindInternalNumber(const QString &number) = 0;
    virtual QString FactNoOfAlias(const QString &alias) = 0;
    virtual QString AliasOf(const QString &factNo) = 0;
    // The line of an assembly at an item position ("ITEM|POS" or "ITEM|POS|POS2").
    virtual std::optional<ViewLine> FindLine(const QString &itemKey, const QString &position) = 0;
    virtual QList<ViewLine> Lines(const QString &itemKey) = 0;
    // The child key of the first line using "F\tN"; false when none does.
    virtual bool FirstUse(const QString &key, QString &childKey) = 0;
    // The upward walk from a child to `topLevel`: 2 reached it (path from the item up), 0 a cycle,
    // 1 not under it.
    virtual int WalkUp(const QString &childKey, const QString &topLevel, QStringList &path) = 0;
    virtual QList<ViewDrawingPage> DrawingPages(const QString &itemKey) = 0;
    // Positions the drawing table on page `index` (0-based) of the assembly; false when missing.
    virtual bool PositionDrawing(const QString &itemKey, int index) = 0;
    virtual bool HasNotes(const QString &assemblyKey) = 0;
    virtual bool HasServiceLink(const QString &assemblyKey) = 0;
};

class SharedViewCatalogue : public ViewCatalogue {
public:
    std::optional<ViewPart> FindPart(const QString &key) override;
    std::optional<QChar> FindAssembly(const QString &key) override;
    QString FindInternalNumber(const QString &number) override;
    QString FactNoOfAlias(const QString &alias) override;
    QString AliasOf(const QString &factNo) override;
    std::optional<ViewLine> FindLine(const QString &itemKey, const QString &position) override;
    QList<ViewLine> Lines(const QString &itemKey) override;
    bool FirstUse(const QString &key, QString &childKey) override;
    int WalkUp(const QString &childKey, const QString &topLevel, QStringList &path) override;
    QList<ViewDrawingPage> DrawingPages(const QString &itemKey) override;
    bool PositionDrawing(const QString &itemKey, int index) override;
    bool HasNotes(const QString &assemblyKey) override;
    bool HasServiceLink(const QString &assemblyKey) override;
};
