// The viewer's structure moves, where-used and the stack of recent items, worked on the drawing view
// through NavigationViewLink. Structure lines and assemblies read from the catalogue are remembered
// until ClearMemory (the catalogue is read-only while it is viewed), so that steps through shared
// sub-assemblies cost no further queries.
#pragma once

#include "dialogs/relation_list_rows.h"
#include "dialogs/search_dlg.h"
#include "viewer/navigation_view_link.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A tree path key with its item key's parts as the tree, the moves and the navigation hold them: each
// of ITEM_NO, POS_NO and POS2 without the blanks that the catalogue pads them with.
QString TreePathKeyTrimmed(const QString &entry);

class TNavigation {
public:
    static constexpr int DepthLimit = 50;
    static constexpr int SetDepthLimit = 5;
    static constexpr int StackSize = 6;

    // One structure line: parent (with its revision SN_NO), position and child (with SN_NO_CHIL).
    struct Line {
        QString fact, assy, sn, item, pos, pos2, childFact, child, childSn, itemSet;
        bool notInTree = false;
        QString ParentKey() const;
        QString ItemKey() const; // ITEM_NO|POS_NO||POS2 as the tree path keys hold it
    };
    struct Assembly {
        QString kind; // ISPROD
        bool hasSer = false;
        QStringList revisions;
    };

    explicit TNavigation(NavigationViewLink &view);

    void SetTopLevelsMode(bool on) { topLevelsMode = on; }
    bool TopLevelsMode() const { return topLevelsMode; }
    void ClearMemory();

    // Move menu. Parents, Top Levels, Tree Up and Where act on `partKey` when one is given (a parts-list
    // row's part from the row's menu, a set Parents met, a part asked for that is not on view), else on
    // the item on view: the part is the command's argument, never state left for a later command.
    void OnChildren();
    void OnParents(const QString &partKey = {});
    void OnTopLevels(const QString &partKey = {});
    // Tree Down and Tree Up, from every route: the item the tree opens on. Down: the top level (top-levels
    // mode) or the item on view, when it has child assembly lines; up: the subject (above), when a
    // structure line uses it. Empty, after "There are no child assemblies" or "There are no parent
    // assemblies", when there is none.
    QString TreeCommandKey(bool down, const QString &partKey = {});
    void OnBackToTopLevel();
    void OnNextAssembly();
    void OnPrecedingAssembly();

    // Search: the start-up default of the mode ("CURA" assemblies and parts, "CURT" top levels, in
    // section "UD"). Search's first steps: takes and clears CtrlKeyDown (into SearchWithCtrl) and, when
    // no item is current and a default is stored, navigates to it (100); true when that ended the search.
    bool SearchStartupDefault();
    void OnSetStartupDefault(bool currentIsAssembly);
    void OnResetStartupDefault();
    QString StartupDefault() const;
    // Search Forward and Backward before any search: the message; false when they may go on.
    bool CheckSearchDone(bool backward) const;
    bool SearchDone = false, SearchWithCtrl = false;

    // Where-used and the stack. With a part that is not on view (a request, a search, a row) the item
    // shown stays current until a parent is shown.
    void OnWhere(const QString &partKey = {});
    void OnWhereNext();
    void OnWherePrior();
    bool OnUpdateWhereNext() const;
    bool OnUpdateWherePrior() const;
    void OnStack();
    // The view calls it when ShowCurrentItem pushes (assemblies-and-parts mode).
    void PushRecentItem(const QString &key);
    // Fills WhereUsedParents for `key`; the number of entries.
    int CollectParents(const QString &key);

    // The upward walk from `key` to TreeRootKey: 0 a cycle (message shown once per walk), 1 the root
    // is not above, 2 found (StructurePath holds the path from the part's line upwards).
    int WalkAssemblyTree(const QString &key, int depth);
    // Empties the path and the walk's memory, then walks; the history entries head first on success.
    int FindPathToRoot(const QString &key, QStringList &history);

    // Reads (remembered).
    const std::vector<Line> &LinesDown(const QString &fact, const QString &assy);
    const std::vector<Line> &LinesUp(const QString &fact, const QString &number);
    std::optional<Assembly> AssemblyOf(const QString &fact, const QString &assy);
    qint64 Queries() const { return queries; }

    // State.
    QString ChildPosition, TreeRootKey;
    bool SearchFromAssembly = false;
    QStringList WhereUsedParents;
    int WhereUsedCount = 0, WhereUsedIndex = 0;
    QStringList RecentItems;
    QStringList StructurePath;
    int StructurePathDepth = 0;

private:
    // The visible sub-assembly lines of an assembly key (manufacturer tab number tab revision).
    std::vector<Line> ChildLines(const QString &key);
    // The child revision a line yields: its own, else the first (or last) revision of a serial assembly.
    QString ChildRevision(const Line &line, bool last);
    QString Entry(const Line &line, const QString &revision) const;
    // The index in ChildLines(parent of entry) of the entry's line, -1 when gone.
    int LocateEntry(const QString &entry, std::vector<Line> &lines);
    void ShowKey(const QString &key);
    void CycleMessage(const QString &key);
    void CollectSetParents(int depth, const QString &suffix, const QString &fact, const QString &set,
                           const QString &setCode, bool allLines);
    bool IsAssembly(const QString &key);
    // What Parents, Top Levels, Tree Up and Where act on: the part given, else the item on view.
    QString SubjectKey(const QString &partKey) const;
    // Lines or sets use the item.
    bool HasParents(const QString &key);

    NavigationViewLink &view;
    bool topLevelsMode = false;
    bool cycleReported = false;
    QSet<QString> answeredNotAbove;
    QSet<QString> listedParents; // the parents CollectParents has listed so far
    ParentLines parentLines;     // the item's where-used lines CollectParents read
    QHash<QString, std::vector<Line>> down, up;
    QHash<QString, std::optional<Assembly>> assemblies;
    QString readFor;
    qint64 queries = 0;
};

// Search Forward and Backward: one row on from the last search's result in the table of its target and
// in its order. 0 moved (key: manufacturer tab number; position updated), 1 the result's row is gone,
// 2 no further row.
enum SearchStep { SearchStepMoved = 0, SearchStepGone = 1, SearchStepEnd = 2 };
SearchStep StepSearchResult(const SearchRequest &request, SearchPosition &position, bool backward,
                            QString *key);
// "This is the first Part in selected index/order" and its kin.
QString SearchEndText(int target, bool backward);

// Splits a "parent key tab rest" text after its third field.
void SplitAfterThird(const QString &text, QString &head, QString &rest);
