// The where-used test: is a part used in the target assembly, directly or through sub-assemblies?
// The walk goes upwards through the lines by child (the where-used order of PCSSSE). What it has answered is
// kept: assemblies known to contain the target, and those known not to, so that a shared sub-tree is walked
// once and later rows of a list are answered from memory.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TWhereUsed {
public:
    TWhereUsed();
    ~TWhereUsed();

    // The target: manufacturer tab assembly tab serial variant. Changing it empties the memory.
    void SetTarget(const QString &itemKey);
    const QString &Target() const { return target; }
    bool HasTarget() const { return !target.isEmpty(); }
    // Forgets what earlier tests found (the viewer does it when it starts a new listing).
    void ClearMemory();

    // 1 when the part (manufacturer, number) is used under the target; 0 otherwise or on a cycle.
    int MatchesTarget(const QString &factno, const QString &partNo);
    // 2 the target was found above the item, 1 it is not above it, 0 a cycle was found.
    int WhereUsedWalk(const QString &itemKey, int depth);

    bool memoryOff = false;
    QStringList pathList, visitedList;
    QSet<QString> containsList, notContainsList;
    int counter = 0;
    // Number of line queries made (each item walked up costs one).
    qint64 walkedItems = 0;

    static constexpr int DepthLimit = 50;

private:
    // The serial variants to walk for a parent line: the line's own, or every revision of an
    // assembly chosen by serial; nullopt when the assembly is not in the catalogue.
    std::optional<QStringList> ParentSerials(const QString &factno, const QString &assy,
                                             const QString &serial);

    QString target;
    QSet<QString> answeredThisWalk;
};

// The revision keys of a packed SER value (4-byte keys with counted texts); empty for bad data.
QStringList RevisionKeys(const QByteArray &packed);

// The where-used state of the viewer's listings.
extern TWhereUsed WhereUsed;
