// The program's own databases: "ANNOT.MDB" of the annotations folder, one database per shopping list,
// and "DBTEMP.MDB" for the parts proposal, each created from a fixed table layout.
#pragma once

#include "data/dao_engine.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

// Column types of a layout.
enum LayoutFieldType : qint16 { LayoutDouble = 7, LayoutText = 10, LayoutLongBinary = 11 };

struct LayoutColumn {
    QString Name; // at most 20 characters
    qint16 Type = LayoutText;
    qint16 Size = 0; // text length; ignored for the other types
};

struct IndexLayout {
    QString Name;
    std::vector<int> Columns; // 1-based column numbers
};

// A table to create; the first index is the primary key. The engine names the n-th index of a table
// "<TABLE>_<n>" (indexes share their namespace with tables), so the index names of a layout serve the
// messages only.
struct TableLayout {
    CDaoDatabase *Database = nullptr;
    QString TableName;
    std::vector<LayoutColumn> Columns;
    std::vector<IndexLayout> Indexes;
};

// Handle-table numbers of the working databases.
constexpr int ShopListDbNumber = 3;
constexpr int AnnotDbNumber = 4;
constexpr int TempDbNumber = 7;
constexpr int SecondShopListDbNumber = 8;

// A new database file name + ".MDB" in the folder, open; null after the failure was shown (an existing
// file is never replaced here). A scratch database's writes wait for no disk: it is made again for each
// use and its content need not outlive a crash.
std::unique_ptr<CDaoDatabase> CreateJetDatabase(const QString &folder, const QString &name,
                                                bool scratch = false);

// 1 when the table and all its indexes were created; 0 after the failure was shown.
int CreateTableFromLayout(const TableLayout &layout);

// The layouts; w is the part-number width of the catalogue.
TableLayout AnnotationLayout(CDaoDatabase *db, int w);
TableLayout ShoppingListLayout(CDaoDatabase *db, const QString &listName, int w, bool withIndex);
TableLayout PartProposalLayout(CDaoDatabase *db, int w);

bool AnnotationDbExists(const QString &folder);
// Creates "ANNOT.MDB" in the folder with its table, as database 4, and closes it again.
int CreateAnnotationDb(const QString &folder, int w);
int CreateAnnotationTable(int w);

// A shopping-list name is a file name and a table name: it must stay inside the list folder.
bool IsValidListName(const QString &name);

// Replaces the list's database in the list folder by a new one holding the empty list table (without an
// index when withIndex is false). 1 on success.
int CreateShoppingListDb(const QString &name, const QString &listFolder, int w, bool withIndex);

// 1 when a new list of that name may be created: asks before overwriting an existing list, then closes
// the open list and deletes the list's ".MDB", ".ASC" and ".HEA" files.
int PrepareNewShoppingList(const QString &name, const QString &listFolder);

// The process's private temporary folder, which holds "DBTEMP.MDB"; removed when the process ends.
QString TempDbFolder();
// A new "DBTEMP.MDB" with its PARTPROP table, left open as database 7. 1 on success.
int CreateTempDb(int w);
void CloseTempDb();
