// The Parts Selection run without its window: the report's columns from the criteria, and one ordered
// pass over the parts table that keeps the parts meeting the criteria, with their top-level parents.
// The restriction's where-used walks and the top-level walks are remembered for the run, so that a
// sub-assembly shared by many parts is walked once.
#pragma once

#include "dialogs/part_criteria.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QByteArrayView>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPartTable;
class TUserFieldTable;
class TWhereUsed;

// The report's rows kept compactly: each row's cells as UTF-8, in blocks, made into texts when asked for.
class SelectionRows {
public:
    explicit SelectionRows(int cells = 0) : m_cells(cells) {}
    size_t Size() const { return m_starts.size(); }
    int Cells() const { return m_cells; }
    // A row of texts: cells beyond Cells() are left out, missing ones are empty.
    void Add(const QStringList &row);
    // A row cell by cell: AddCell Cells() times (missing ones are empty), then EndRow.
    void AddCell(QByteArrayView utf8);
    void EndRow();
    QString Cell(size_t row, int cell) const;
    QStringList Row(size_t row) const;
    // Empties and gives the memory back.
    void Clear();

private:
    static constexpr size_t kBlock = size_t(1) << 20;
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t used = 0, size = 0;
    };
    int m_cells;
    int m_added = 0;   // cells of the row being built
    std::string m_row; // the row being built: per cell its length (7 bits a byte, lowest first), its bytes
    std::vector<Block> m_blocks;
    std::vector<quint64> m_starts; // block << 32 | offset
};

struct SelectionColumn {
    int property = -1;     // PartProperty, or -1 for a user field
    int languageSlot = -1; // a per-language Description column
    int userField = -1;
    QString header;
    QString widthKey; // profile section "F"
    int defaultWidth = 100;
};

class PartSelectionScan {
public:
    // descriptionLanguages: per-language flags of the Description column (used with a dictionary).
    PartSelectionScan(PartCriteria &criteria, const std::array<int, 16> &descriptionLanguages);
    ~PartSelectionScan();

    // The columns after the hidden key column; sets the top-level include flags and counts the
    // included user fields into the criteria.
    void SetupColumns();
    const std::vector<SelectionColumn> &Columns() const { return m_columns; }
    // Grid columns, the key column included.
    int ColumnCount() const { return 1 + int(m_columns.size()); }

    // One row: the key (manufacturer tab number), then the column texts.
    using Row = QStringList;
    // Walks every part in key order. `step` is called once per part with the parts done so far and
    // answers true to stop (the rows found so far stay). False when the parts table is missing or empty.
    bool Run(const std::function<bool(qint64 done)> &step);
    // The rows found; they are added as they are found, while `step` is called.
    SelectionRows &Rows() { return m_rows; }
    qint64 PartCount() const { return m_partCount; }

    // Test of the current part of `pcs` against the criteria.
    bool MatchesCriteria(TPartTable &pcs);

    static const QString kCyclic;
    static const QString kKitCyclic;

private:
    struct Assembly {
        bool exists = false;
        bool topLevel = false;
        QString descr;
        QStringList revisions; // keys, when the assembly has revisions
    };
    struct TopLevel {
        QString fact, assy, descr;
    };
    struct Above {
        std::vector<TopLevel> tops;
        bool cyclic = false;
    };

    QString Cell(const SelectionColumn &c, TPartTable &pcs);
    // The cell of a text column from its text; hidden: the part's number is hidden.
    QString TextCell(const SelectionColumn &c, const QString &text, bool hidden) const;
    // The criterion of a text row on its column's value.
    bool MatchesText(int property, QStringView value) const;
    // Run's walk when only texts are tested and shown: reads only those columns, tests the criteria on
    // their bytes and makes the rows found on other threads. False when the table cannot be read so.
    bool ScanTextColumns(TPartTable &pcs, const std::vector<int> &tested, const std::vector<int> &shown,
                         const std::function<bool(qint64)> &step);
    QString Flag(TPartTable &pcs, int property);
    bool IsTopLevelPart(TPartTable &pcs);
    bool IsRecommendedPart(const QString &fact, const QString &partNo);
    bool SeekUserRow(const QString &fact, const QString &partNo);
    QString DescriptionIn(const QString &descr, int slot) const;
    const Assembly &AssemblyInfo(const QString &fact, const QString &assy);
    // Top levels above an item (manufacturer tab number tab serial): its parents that are top levels
    // and theirs, in walk order, each once.
    const Above &TopLevelsAbove(const QString &key, int depth);
    void AddTopLevels(TPartTable &pcs, const Row &partRow);
    void AddKitTopLevels(const QString &fact, const QString &setNo, int depth, const Row &partRow,
                         QSet<QString> &listed, int &found);
    void ListTopLevel(const TopLevel &t, const Row &partRow, QSet<QString> &listed, int &found);
    void MarkLastRow(const QString &text);
    // Moves the rows made for the current part into Rows().
    void KeepPartRows();
    int TopColumn(int which) const; // grid column of top-level column 0..2, -1 when not shown

    PartCriteria &m_criteria;
    std::array<int, 16> m_languages;
    std::vector<SelectionColumn> m_columns;
    SelectionRows m_rows;
    std::vector<Row> m_partRows; // the current part's rows, while its top levels are added
    qint64 m_partCount = 0;
    bool m_dict = false;
    bool m_special = false;
    bool m_recom = false;
    bool m_userRowFound = false;
    TUserFieldTable *m_user = nullptr;
    std::unique_ptr<TWhereUsed> m_whereUsed;
    QHash<QString, Assembly> m_assemblies;
    QHash<QString, Above> m_above;
    QSet<QString> m_walking;
};
