// The explosion of chosen top levels and assemblies into the parts proposal PARTPROP of "DBTEMP.MDB":
// every part below each chosen row with its quantity, by one of three ways of counting. The walk reads
// the shared structure tables (TabSse1, TabSseSse1, TabPcsSse1, TabPcs1, TabSets3, TabRevisions); an assembly
// met again in the same run (same revision, serial and model) is not read again: what it adds is kept once
// and multiplied at each further use. Where no serial or model narrows the lines, the structure below a
// top is read at once by two recursive queries and walked in memory.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHashFunctions>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CatalogueCells;

// One PARTPROP row; quantity is kept as a number until the row is written.
struct PartPropRow {
    QString partType, factNo, partNo, parentFactNo, parentNo, topFactNo, topNo, serial, model;
    qint64 quantity = 0;
};

class PartPropTable {
public:
    static constexpr int kDepthLimit = 50;
    static constexpr int kSetDepthLimit = 5;

    PartPropTable();
    ~PartPropTable();

    // Run options, set before the explosion.
    int selection = 0; // 0 all parts, 1 with TYPE "1".."4", 2 with MTYPE "A".."D"
    bool noAssemblies = false;
    bool cumulative = false;
    bool cumulativeByTopLevel = false; // switches cumulative on

    // A new "DBTEMP.MDB" with its PARTPROP table (part-number width of the parts table). 1 on success.
    int CreateTempDatabase();
    // Closes "DBTEMP.MDB".
    void CloseTempDatabase();

    // key: manufacturer tab number tab revision. False when the depth limit stopped the walk (what
    // was collected stays).
    bool ExplodeAssembly(const QString &key, const QString &topFactNo, const QString &topNo,
                         const QString &serial, const QString &model, int depth, qint64 multiplier);

    // The rows in the order of PARTPROP's index (type, part, parent, top level), byte order.
    std::vector<PartPropRow> Rows() const;
    int RowCount() const { return int(m_rows.size()); }
    // Writes the rows into PARTPROP of the open "DBTEMP.MDB" (database 7); false after the failure
    // was shown.
    bool WriteTable() const;
    // The part-number width w of PARTPROP.
    static int PartNumberWidth();

    // DESCR and SPEC of the parts, set members and assemblies the structure read at once named, by
    // manufacturer tab number; an item without a parts-table row is not there.
    const QHash<QString, std::pair<QString, QString>> &PartTexts() const { return m_texts; }

    // Lines and set rows read (not counting what was taken from memory), for measurements.
    qint64 LinesRead() const { return m_linesRead; }

private:
    // The texts of the walk's items as numbers: the walk carries each item up through every level, and
    // adds it there by comparing and hashing numbers only.
    class Names {
    public:
        int Id(const QString &text);
        const QString &Text(int id) const { return m_texts[size_t(id)]; }
        int Count() const { return int(m_texts.size()); }

    private:
        QHash<QString, int> m_ids;
        std::vector<QString> m_texts;
    };
    struct ContributionKey {
        int type = 0, factNo = 0, partNo = 0, parentFactNo = 0, parentNo = 0; // in m_names
        friend bool operator==(const ContributionKey &, const ContributionKey &) = default;
        friend size_t qHash(const ContributionKey &k, size_t seed = 0) {
            return qHashMulti(seed, k.type, k.factNo, k.partNo, k.parentFactNo, k.parentNo);
        }
    };
    struct Contribution {
        ContributionKey key;
        qint64 plain = 0;      // sum of the line quantities
        qint64 multiplied = 0; // sum of the line quantities times the enclosing quantities
    };
    // What one use of an assembly adds, at multiplier 1, in the order first met.
    struct Collected {
        std::vector<Contribution> items;
        QHash<ContributionKey, int> index; // -> items
        int height = 0;                    // levels walked below the assembly
        void Add(const Contribution &c, qint64 factor);
    };
    struct PartInfo {
        bool exists = false, isSet = false, various2 = false;
        QString type, mtype;
    };

    // A line of the structure read at once below a walked top, as the table's walk would meet it.
    struct ReadLine {
        int group = 0;                    // lines of one item (ITEM_NO, POS_NO, POS2) next to each other
        QString variant;                  // SN_NO
        QString factNo, number, revision; // the child; revision on assembly lines only
        qint64 quantity = 0;
        bool taken = true;            // a part line with a number, or a sub-assembly line, in the tree
        QString key;                  // manufacturer tab number, of a taken part line
        int factId = 0, numberId = 0; // in m_names, of a taken part line
    };
    struct ReadAssembly {
        std::vector<ReadLine> parts, subs; // in the order of the tables' first index
    };
    // Reads the lines of every assembly below the item (manufacturer tab number) with the parts and
    // assemblies they name, in two queries, and the members of the sets on those lines in a third; false
    // when a query of the lines failed (no lines kept: the walk reads the tables).
    bool ReadBelow(const QString &itemKey);
    // Reads the members of the sets at once, in the order of the sets table's first index, with the parts
    // they name; a set whose members were not read is walked in the table.
    void ReadSetMembers(const QStringList &setKeys);
    // The assembly's lines read by ReadBelow (null when it has not read them, or a serial or model chooses
    // lines), with the lines of the key's revision chosen as the tables choose them.
    const ReadAssembly *ReadLines(const QString &key) const;
    // The lines a table's walk gives: with a revision and the table's variant choice on, one line of each
    // item, the revision's own or else a common one.
    static std::vector<const ReadLine *> Walked(const std::vector<ReadLine> &lines, const QString &revision,
                                                bool variants);
    QStringList Revisions(const QString &childKey);

    // The manufacturer and number of a key (manufacturer tab number [tab revision]) as m_names ids.
    using KeyIds = std::pair<int, int>;
    KeyIds IdsOf(const QString &key);

    bool Collect(const QString &key, int depth, Collected &out, int &height);
    void CollectAssemblyParts(const QString &key, Collected &out);
    int CollectSetMembers(const QString &setKey, int depth, KeyIds assembly, qint64 factor, Collected &out);
    void CollectPart(KeyIds part, const PartInfo &info, qint64 q, KeyIds assembly, qint64 factor,
                     Collected &out);
    const PartInfo &Part(const QString &partKey);
    // The part a query's row names, its columns from `first` on being the parts table's FACTNO (NULL where
    // there is no such part), ISSET, VARIOUS, TYPE, MTYPE, DESCR and SPEC; its DESCR and SPEC go into
    // `texts` under `key`.
    static PartInfo PartOfRow(const CatalogueCells &row, int first, const QString &key,
                              QHash<QString, std::pair<QString, QString>> &texts);
    bool IsAssembly(const QString &factNo, const QString &number);
    void Apply(const Collected &c, const QString &topFactNo, const QString &topNo, const QString &serial,
               const QString &model, qint64 multiplier);

    Names m_names;
    QString m_serial, m_model; // of the memory below
    QHash<QString, std::shared_ptr<const Collected>> m_memory;
    QHash<QString, PartInfo> m_parts;
    QHash<QString, bool> m_assemblies;
    QHash<QString, QStringList> m_revisions; // of assemblies chosen by serial, read by ReadBelow
    QHash<QString, ReadAssembly> m_read;
    QHash<QString, std::vector<std::pair<QString, qint64>>> m_setMembers; // read by ReadSetMembers
    QHash<QString, std::pair<QString, QString>> m_texts;
    QSet<QString> m_readFrom; // the items ReadBelow was asked for
    QSet<QString> m_walking;
    // A row's key as m_names ids: type, part, parent, top level; where quantities are cumulative the
    // parent (and the top level unless by top level) is left out as -1, which keeps one row per part.
    struct RowIds {
        std::array<int, 7> ids{};
        friend bool operator==(const RowIds &, const RowIds &) = default;
        friend size_t qHash(const RowIds &k, size_t seed = 0) {
            return qHashRange(k.ids.begin(), k.ids.end(), seed);
        }
    };
    std::vector<PartPropRow> m_rows; // in the order made
    std::vector<RowIds> m_rowIds;    // of m_rows, every field
    QHash<RowIds, int> m_rowAt;      // -> m_rows
    // m_rows in the order of PARTPROP's index: the key fields' UTF-8 bytes compared in turn.
    std::vector<int> IndexOrder() const;
    qint64 m_linesRead = 0;
};

// Quantity text as the catalogue holds it: a leading decimal integer, 0 when there is none.
qint64 QuantityValue(const QString &text); // defined with the relation lists
