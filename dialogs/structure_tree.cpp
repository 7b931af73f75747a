/*
 * Fills a tree widget with the structure of an assembly, downwards to its children or upwards to
 * the assemblies that use it. Fill resets the state, inserts the root and recurses through
 * FillDown or FillUp, each of which reads one level of lines by query and turns a line into one
 * node per revision. Each node carries a number that indexes three parallel lists: its key, its
 * load marker and its path entry. On a server catalogue the downward tree is loaded in steps as
 * nodes are expanded. In Machine mode the item history is followed to preselect a node and
 * rewritten by GetChosenKey.
 */
#include "dialogs/structure_tree.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/tables/lines_table.h"
#include "data/where_used.h"
#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_rows.h"
#include "dialogs/relation_list_services.h"
#include "platform/message_box.h"
#include "util/load_text.h"

namespace {

const QChar kTab = QLatin1Char('\t');

// An index past the end yields an invalid variant, which counts as null, so row[i] is reached only
// for an existing column. Trimming lets padded columns compare equal.
QString C(const QVariantList &row, int i) {
    return row.value(i).isNull() ? QString() : row[i].toString().trimmed();
}
// A flag is set when its text starts with "T"; NULL and empty count as not set.
bool Flag(const QVariantList &row, int i) {
    return C(row, i).startsWith(QLatin1Char('T'));
}
QString Blanks(int n) {
    return QString(std::max(0, n), QLatin1Char(' '));
}
// Stands in for a number that must not be shown: a dash and 14 blanks, 15 characters in all.
QString HiddenNumber() {
    return QStringLiteral("-") + Blanks(14);
}

// Columns of the line queries: the line, then the assembly the node stands for.
enum LineColumn {
    // The order must match the select lists of LinesDown and LinesUp, which are read by position.
    // LinesDown selects NULL for LOpt just to keep the later columns in place.
    LFact,
    LAssy,
    LSn,
    LItem,
    LPos,
    LPos2,
    LChildFact,
    LChild,
    LChildSn,
    LNotInTree,
    LHasOpt,
    LOpt,
    // From here on the values come from the outer join with SSE. They are all empty when the
    // assembly has no row there, so an empty NFact is the test for that.
    NFact,
    NAssy,
    NDescr,
    NSpec,
    NIsProd,
    NHideAssy,
    NHasSer,
    NSer
};

// Reads the lines below an assembly; the joined SSE row is the child. The match is on manufacturer
// and number alone, so lines of all the parent's revisions come back, in page and item order.
CatalogueRows LinesDown(const QString &fact, const QString &assy) {
    return QueryCatalogue(
        QStringLiteral(
            "SELECT l.FACTNO, l.ASSY_NO, l.SN_NO, l.ITEM_NO, l.POS_NO, l.POS2, l.FACTNOCHIL, l.PCS_NO, "
            "l.SN_NO_CHIL, l.NOTINTREE, l.HASOPT, NULL, s.FACTNO, s.ASSY_NO, s.DESCR, s.SPEC, s.ISPROD, "
            "s.HIDEASSY, s.HASSER, s.SER FROM %1SSESSE l LEFT JOIN %1SSE s ON s.FACTNO = l.FACTNOCHIL AND "
            "s.ASSY_NO = l.PCS_NO WHERE l.FACTNO = ? AND l.ASSY_NO = ? ORDER BY l.DPAGE, l.ITEM_NO, "
            "l.POS_NO, l.POS2, l.SN_NO")
            .arg(CatalogueSession.SchemaPrefix),
        {fact, assy});
}

// Reads the lines that use an item; the joined SSE row is the assembly above it. Within one child
// revision the sort puts lines of the same parent and revision next to each other, which FillUp
// relies on to drop repeats.
CatalogueRows LinesUp(const QString &fact, const QString &number) {
    return QueryCatalogue(
        QStringLiteral(
            "SELECT l.FACTNO, l.ASSY_NO, l.SN_NO, l.ITEM_NO, l.POS_NO, l.POS2, l.FACTNOCHIL, l.PCS_NO, "
            "l.SN_NO_CHIL, l.NOTINTREE, l.HASOPT, l.OPT, s.FACTNO, s.ASSY_NO, s.DESCR, s.SPEC, s.ISPROD, "
            "s.HIDEASSY, s.HASSER, s.SER FROM %1PCSSSE l LEFT JOIN %1SSE s ON s.FACTNO = l.FACTNO AND "
            "s.ASSY_NO = l.ASSY_NO WHERE l.FACTNOCHIL = ? AND l.PCS_NO = ? ORDER BY l.SN_NO_CHIL, "
            "l.FACTNO, l.ASSY_NO, l.SN_NO, l.DPAGE, l.ITEM_NO, l.POS_NO, l.POS2")
            .arg(CatalogueSession.SchemaPrefix),
        {fact, number});
}

// The applicability a label shows: each value after a blank, its text and another blank.
QString LabelApplicability(const QString &from, const QString &to, const QString &model) {
    QString out;
    if (!from.isEmpty())
        out += QLatin1Char(' ') + LoadText(45048) + QLatin1Char(' ') + from;
    if (!to.isEmpty())
        out += QLatin1Char(' ') + LoadText(45190) + QLatin1Char(' ') + to;
    if (!model.isEmpty())
        out += QLatin1Char(' ') + LoadText(45081) + QLatin1Char(' ') + model;
    return out;
}

QString FormatCycle(const QString &key) {
    // Message 45230 must hold two "%s". The first takes the manufacturer and the second the
    // number, so the replacements have to run in this order.
    QString text = LoadText(45230);
    text.replace(text.indexOf(QLatin1String("%s")), 2, key.section(kTab, 0, 0));
    text.replace(text.indexOf(QLatin1String("%s")), 2, key.section(kTab, 1, 1));
    return text;
}

} // namespace

AssemblyTreeCtrl::AssemblyTreeCtrl(int mode, QWidget *parent) : QTreeWidget(parent), m_mode(mode) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Stays 0 without a dictionary or in view mode 0; the labels pass it on when they turn
    // dictionary codes into words.
    m_dictLanguage = CatalogueTableFlags.Has(CatDict) && ViewMode() != 0 ? TextLanguage() : 0;
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { OnExpanding(item); });
}

AssemblyTreeCtrl::~AssemblyTreeCtrl() = default;

// Gives 0 for no item. Real nodes start at 1, and entry 0 of the lists is an empty placeholder, so
// lookups with 0 yield an empty text.
int AssemblyTreeCtrl::NodeOf(const QTreeWidgetItem *item) {
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

bool AssemblyTreeCtrl::IsSql() const {
    return CatalogueSession.IsSql;
}

// The three appends and the count must stay in step, as the node number is the index into the
// lists. On a server catalogue a child gets the marker "N", meaning its children are still to be
// loaded; the root gets none because Fill loads below it directly.
QTreeWidgetItem *AssemblyTreeCtrl::Insert(QTreeWidgetItem *parent, const QString &label, const QString &key,
                                          const QString &pathEntry) {
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    ++m_nodeCount;
    item->setText(0, label);
    item->setData(0, Qt::UserRole, m_nodeCount);
    m_nodeKeys.append(key);
    m_loadMarkers.append(parent && IsSql() ? QStringLiteral("N") : QString());
    m_pathEntries.append(pathEntry);
    return item;
}

QString AssemblyTreeCtrl::RootLabel() const {
    const QString fact = m_rootKey.section(kTab, 0, 0), number = m_rootKey.section(kTab, 1, 1),
                  revision = m_rootKey.section(kTab, 2, 2);
    const QVariantList row = ItemLabelRow(fact, number);
    QString label;
    if (!RelationOption("HCT"))
        label = C(row, 0) + QStringLiteral("  ");
    label += Flag(row, 4) ? HiddenNumber() : FormatByTemplate(C(row, 1), C(row, 0));
    // With a dictionary both texts are its codes, as everywhere the catalogue's texts are shown.
    const bool dict = CatalogueTableFlags.Has(CatDict);
    label += QStringLiteral("  ") + (dict ? DescriptionWords(C(row, 2), m_dictLanguage) : C(row, 2)) +
             QLatin1Char(' ') + (dict ? SpecificationWords(C(row, 3), m_dictLanguage) : C(row, 3));
    if (!revision.isEmpty())
        label += QLatin1Char(' ') + GetRevisionText(fact, number, revision);
    return label;
}

// A structure line's node: the child assembly's number and texts indented by depth, with the
// revision's text read under the given item.
QString AssemblyTreeCtrl::NodeLabel(const QVariantList &l, int depth, const QString &revision,
                                    const QString &revisionFact, const QString &revisionNumber) const {
    // The depth is written into the text as blanks, before the number and again before the
    // description: a node at depth 2 gets four blanks in each place.
    QString label = Blanks(2 * depth);
    if (!RelationOption("HCT"))
        label += C(l, NFact) + QStringLiteral("  ");
    label += Flag(l, NHideAssy) ? HiddenNumber() : FormatByTemplate(C(l, NAssy), C(l, NFact));
    const bool dict = CatalogueTableFlags.Has(CatDict);
    label += QStringLiteral("  ") + Blanks(2 * depth) +
             (dict ? DescriptionWords(C(l, NDescr), m_dictLanguage) : C(l, NDescr)) + QLatin1Char(' ') +
             (dict ? SpecificationWords(C(l, NSpec), m_dictLanguage) : C(l, NSpec));
    if (!revision.isEmpty())
        label += QLatin1Char(' ') + GetRevisionText(revisionFact, revisionNumber, revision);
    return label;
}

// Starts from nothing on each call except for m_rootKey, which is kept once set. The path must be
// read before filling, because FollowPath compares nodes with it while they are inserted.
void AssemblyTreeCtrl::Fill() {
    clear();
    m_nodeCount = 0;
    m_chosenNumber = 0;
    m_preselected = nullptr;
    m_path.clear();
    m_onPath.clear();
    m_nodeKeys = QStringList{QString()};
    m_loadMarkers = QStringList{QString()};
    m_pathEntries = QStringList{QString()};
    if (m_mode == Machine) {
        // The root alone leaves one empty entry: no path.
        const QStringList *history = Relations().ItemHistory();
        for (const QString &entry : history ? *history : QStringList()) {
            if (entry.isEmpty())
                continue;
            // An entry has the layout FillDown stores with each node: three fields for the parent,
            // three for the child, then the line position. Fields 0 to 2 become step.parent, 3 to
            // 5 step.child, and the rest is split into item and positions.
            const QStringList f = entry.left(127).split(kTab);
            PathStep step{f.mid(0, 3).join(kTab), f.mid(3, 3).join(kTab), {}, {}, {}};
            SplitItemText(f.mid(6).join(kTab), step.item, step.pos, step.pos2);
            // Line values are trimmed when read, so the item must be trimmed too or it would not
            // match.
            step.item = step.item.trimmed();
            m_path.append(step);
        }
    }
    if (m_rootKey.isEmpty())
        m_rootKey = m_mode == Machine ? Relations().TopLevelKey() : ViewerItemKey();
    QTreeWidgetItem *root = Insert(nullptr, RootLabel(), m_rootKey, QString());
    // Entry k is the node matched at depth k, with the root at 0. FollowPath extends this list.
    m_onPath = {root};
    const int ok = m_mode == Up ? FillUp(m_rootKey, 0, root) : FillDown(m_rootKey, 0, root);
    if (!ok)
        ShowMessageBox(LoadText(49041), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, QString());
    // The server catalogue loads two levels: the path's nodes below are loaded along it.
    while (ok && !m_preselected && m_onPath.size() > 1 && m_onPath.size() <= m_path.size()) {
        // Expanding the deepest matched node loads its children, and FollowPath then adds the next
        // match. If no child matches, the last entry is unchanged and the loop ends, so it runs at
        // most once per path level.
        QTreeWidgetItem *deepest = m_onPath.last();
        if (!LoadPending(NodeOf(deepest)))
            break;
        deepest->setExpanded(true);
        if (m_onPath.last() == deepest)
            break;
    }
    // A path that could not be followed to its end selects the root.
    setCurrentItem(m_chosenNumber > 0 && m_preselected ? m_preselected : root);
}

// Tests whether a new node is the next step of the stored path and records it if so. Reaching the
// last step makes it the node to preselect.
void AssemblyTreeCtrl::FollowPath(QTreeWidgetItem *node, QTreeWidgetItem *parent, const QString &lineParent,
                                  const QString &key, const QVariantList &l) {
    if (m_mode != Machine || m_path.isEmpty())
        return;
    // Counted from the tree and not taken from the recursion, whose depth restarts at 0 when a
    // node is loaded by expanding. A child of the root has depth 1.
    int depth = 1;
    for (const QTreeWidgetItem *a = parent; a && a->parent(); a = a->parent())
        ++depth;
    // Only a child of the node matched one level higher can continue the path; the same assembly
    // elsewhere in the tree is ignored.
    if (depth > m_path.size() || m_onPath.size() < depth || m_onPath[depth - 1] != parent)
        return;
    // Parent and child are compared with their revisions, and the line position too, since one
    // assembly can occur on several lines of the same parent.
    const PathStep &step = m_path[depth - 1];
    if (lineParent != step.parent || key != step.child || C(l, LItem) != step.item ||
        C(l, LPos) != step.pos || C(l, LPos2) != step.pos2)
        return;
    // Drops matches from this depth downwards, so a later node that fits the same step replaces
    // the earlier one.
    m_onPath.resize(depth);
    m_onPath.append(node);
    if (depth == m_path.size()) {
        m_preselected = node;
        m_chosenNumber = NodeOf(node);
    }
}

// Adds the children of one assembly and recurses into them. A result of 0 means the depth limit
// was passed and ends the whole fill. The limit is what stops a structure that contains itself
// through other assemblies, because visited keys are not remembered.
int AssemblyTreeCtrl::FillDown(const QString &parentKey, int depth, QTreeWidgetItem *parentItem) {
    ++depth;
    if (depth > DepthLimit) {
        ShowMessageBox(FormatCycle(parentKey), MB_OK | MB_ICONEXCLAMATION, QString());
        return 0;
    }
    const CatalogueRows lines = LinesDown(parentKey.section(kTab, 0, 0), parentKey.section(kTab, 1, 1));
    for (const QVariantList &l : lines.rows) {
        // Leaves out lines marked as not in the tree and lines whose child is the parent itself,
        // which would recurse until the limit.
        if (Flag(l, LNotInTree) || (C(l, LChildFact) == C(l, LFact) && C(l, LChild) == C(l, LAssy)))
            continue;
        if (C(l, NFact).isEmpty())
            continue; // the child assembly is not in SSE
        // The revision on the line wins. If it is empty and the child has revisions, each of them
        // gets its own node, so three keys make three nodes; with no keys the one empty revision
        // remains.
        QStringList revisions{C(l, LChildSn)};
        if (revisions[0].isEmpty() && Flag(l, NHasSer)) {
            const QStringList keys = RevisionKeys(l.value(NSer).toByteArray());
            if (!keys.isEmpty())
                revisions = keys;
        }
        const QString itemKey = LinePositionText(C(l, LItem), C(l, LPos), C(l, LPos2));
        QString applicability;
        if (Flag(l, LHasOpt)) {
            QString from, to, model;
            LineApplicabilityValues(
                true, {},
                {C(l, LFact), C(l, LAssy), l.value(LItem).toString(), C(l, LPos), C(l, LPos2), C(l, LSn)},
                from, to, model);
            // LinesDown has no packed value to pass on, so without this table flag it is fetched
            // from PCSSSE by the six fields that identify the line, and the first row is used.
            if (!CatalogueTableFlags.Has(CatAssyPartSn)) {
                // The structure line of the same item carries the packed values.
                const CatalogueRows twin = QueryCatalogue(
                    QStringLiteral(
                        "SELECT OPT FROM %1PCSSSE WHERE FACTNO = ? AND ASSY_NO = ? AND ITEM_NO = ? AND "
                        "POS_NO = ? AND POS2 = ? AND SN_NO = ?")
                        .arg(CatalogueSession.SchemaPrefix),
                    {C(l, LFact), C(l, LAssy), l.value(LItem).toString(), C(l, LPos), C(l, LPos2),
                     C(l, LSn)});
                if (!twin.rows.empty())
                    LineApplicabilityValues(true, twin.rows[0].value(0).toByteArray(), {}, from, to, model);
            }
            applicability = LabelApplicability(from, to, model);
        }
        // Types "L" and "B" are not descended into. On a server catalogue they get no placeholder
        // child either, so they cannot be expanded.
        const bool leaf = C(l, NIsProd) == QLatin1String("L") || C(l, NIsProd) == QLatin1String("B");
        for (const QString &revision : revisions) {
            const QString key = C(l, NFact) + kTab + C(l, NAssy) + kTab + revision;
            const QString label =
                NodeLabel(l, depth, revision, C(l, LChildFact), C(l, LChild)) + applicability;
            // The parent as its node shows it, revision included: a line common to all revisions of the
            // parent leads to one node per revision, and the path tells them apart.
            const QString lineParent = parentKey.section(kTab, 0, 0) + kTab + parentKey.section(kTab, 1, 1) +
                                       kTab + parentKey.section(kTab, 2, 2);
            QTreeWidgetItem *node = Insert(parentItem, label, key, lineParent + kTab + key + kTab + itemKey);
            // The server catalogue stops at the second level: one child makes its parent expandable.
            if (IsSql() && depth == 2)
                return 1;
            FollowPath(node, parentItem, lineParent, key, l);
            if (!leaf && !FillDown(key, depth, node))
                return 0;
        }
    }
    return 1;
}

// The upward counterpart of FillDown, with the same depth limit and the same meaning of 0. It
// loads all levels at once, on a server catalogue too, and does not take part in path matching.
int AssemblyTreeCtrl::FillUp(const QString &childKey, int depth, QTreeWidgetItem *parentItem) {
    ++depth;
    if (depth > DepthLimit) {
        ShowMessageBox(FormatCycle(childKey), MB_OK | MB_ICONEXCLAMATION, QString());
        return 0;
    }
    const CatalogueRows lines = LinesUp(childKey.section(kTab, 0, 0), childKey.section(kTab, 1, 1));
    QString previous;
    for (const QVariantList &l : lines.rows) {
        const QString lineParent = C(l, LFact) + kTab + C(l, LAssy) + kTab + C(l, LSn);
        // An assembly that uses the item on several adjacent lines appears once, with the
        // applicability of the first of them.
        if (Flag(l, LNotInTree) || (C(l, LChildFact) == C(l, LFact) && C(l, LChild) == C(l, LAssy)) ||
            lineParent == previous)
            continue;
        previous = lineParent;
        if (C(l, NFact).isEmpty())
            continue;
        // Here the node is the assembly above, so the revision is the line's own SN_NO and not the
        // child's.
        QStringList revisions{C(l, LSn)};
        if (revisions[0].isEmpty() && Flag(l, NHasSer)) {
            const QStringList keys = RevisionKeys(l.value(NSer).toByteArray());
            if (!keys.isEmpty())
                revisions = keys;
        }
        QString applicability;
        if (Flag(l, LHasOpt)) {
            QString from, to, model;
            LineApplicabilityValues(
                true, l.value(LOpt).toByteArray(),
                {C(l, LFact), C(l, LAssy), l.value(LItem).toString(), C(l, LPos), C(l, LPos2), C(l, LSn)},
                from, to, model);
            applicability = LabelApplicability(from, to, model);
        }
        for (const QString &revision : revisions) {
            const QString key = C(l, NFact) + kTab + C(l, NAssy) + kTab + revision;
            const QString label = NodeLabel(l, depth, revision, C(l, NFact), C(l, NAssy)) + applicability;
            QTreeWidgetItem *node = Insert(parentItem, label, key, QString());
            // Insert marks children on a server catalogue as still to be loaded. This branch is
            // already filled, and with the marker left on, expanding the node would add the
            // assemblies below it to an upward tree.
            m_loadMarkers.last().clear();
            if (!FillUp(key, depth, node))
                return 0;
        }
    }
    return 1;
}

// Loads a marked node when it is first opened; nodes without a marker are left alone.
void AssemblyTreeCtrl::OnExpanding(QTreeWidgetItem *item) {
    const int n = NodeOf(item);
    if (!IsSql() || m_loadMarkers.value(n).isEmpty())
        return;
    // Cleared before loading, so opening the node again does not add its children twice.
    m_loadMarkers[n].clear();
    // Removes the placeholder child that made the node expandable. Its number is not given out
    // again, so the parallel lists stay aligned.
    if (item->childCount() > 0)
        delete item->takeChild(0);
    // Starting at depth 0 loads two levels again: the real children, and one placeholder under
    // each that has something below it.
    if (!FillDown(m_nodeKeys.value(n), 0, item))
        ShowMessageBox(LoadText(49041), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, QString());
}

QString AssemblyTreeCtrl::GetChosenKey() {
    QTreeWidgetItem *selected = currentItem();
    const int n = NodeOf(selected);
    // One less than the node number, so the root gives 0 and no selection gives -1.
    m_chosenNumber = n - 1;
    const QString key = m_nodeKeys.value(n);
    if (m_mode != Machine)
        return key;
    QStringList *history = Relations().ItemHistory();
    if (!history)
        return key;
    // Emptied before the test below, so choosing the root leaves an empty history, which Fill
    // reads as no path.
    history->clear();
    if (n <= 1)
        return m_rootKey;
    // One entry per level, from the root down to the chosen node.
    QStringList entries;
    // Climbs from the chosen node and stops at the root, which has no path entry. Prepending puts
    // the top level first, so a node at depth 3 gives three entries in the order Fill expects.
    for (QTreeWidgetItem *it = selected; it && it->parent(); it = it->parent())
        entries.prepend(m_pathEntries.value(NodeOf(it)));
    *history = entries;
    return key;
}
