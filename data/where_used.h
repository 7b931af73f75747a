// The where-used test: is a part used in the target assembly, directly or through sub-assemblies?
// The walk goes upwards through the lines by child (the where-used order of PCSSSE). What it has answered is
// kept: assemblies known to contain the target, and those known not to, so that a shared sub-tree is walked
// once and later rows of a list are answered from memory. The lines above an item are read at once by a
// recursive query, with the assemblies they name, and kept with the memory, so that a walk costs one
// query however many lines it meets.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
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
    // Items walked up, and the queries made to read the lines and assemblies above them.
    qint64 walkedItems = 0;
    qint64 lineQueries = 0;

    static constexpr int DepthLimit = 50;

private:
    struct UseLine {
        QString fact, assy, serial, childSerial;
        bool notInTree = false;
    };
    struct Assembly {
        bool hasSer = false;
        QByteArray ser;
    };
    // Reads the lines above the item (manufacturer tab number) and above every item they lead to, with
    // the assemblies they name; false (nothing kept) when the query failed.
    bool ReadUpwards(const QString &itemKey);
    // Forgets the lines read when the catalogue on view is another one.
    void CheckCatalogue();
    // The serial variants to walk for a parent line: the line's own, or every revision of an
    // assembly chosen by serial; nullopt when the assembly is not in the catalogue.
    std::optional<QStringList> ParentSerials(const QString &factno, const QString &assy,
                                             const QString &serial);

    QString target;
    QSet<QString> answeredThisWalk;
    std::unordered_map<QString, std::vector<UseLine>> linesByChild; // manufacturer tab number
    std::map<QString, std::optional<Assembly>> assemblies;          // nullopt: not in the catalogue
    QString readFor;                                                // the catalogue the lines were read from
};

// The revision keys of a packed SER value (4-byte keys with counted texts); empty for bad data.
QStringList RevisionKeys(const QByteArray &packed);

// The where-used state of the viewer's listings.
extern TWhereUsed WhereUsed;
