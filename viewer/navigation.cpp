/*
 * Walks the drawing view through the assembly structure, to children, parents, top levels,
 * neighbouring assemblies and where-used parents, and finds the path from an item up to the tree's
 * root. Structure lines and assembly records are read from the catalogue once and kept in maps
 * until another catalogue is open. Items travel as tab-joined texts: a command works out the key
 * to show, sets it as the view's current item and has the view show it. In top-levels mode the
 * view's item history holds the route from the top level to the item shown, so it has to be
 * changed before the new item is shown.
 */
#include "viewer/navigation.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/shared_tables.h"
#include "data/tables/assy_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/part_table.h"
#include "data/tables/product_table.h"
#include "data/where_used.h"
#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_rows.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "viewer/part_list.h"

#include <memory>

namespace {

const QChar kTab = QLatin1Char('\t');

// A column the query did not select reads as empty, because value() gives a null variant past the
// end of the row. ReadLines needs this for ITEM_SET, which is the eleventh column and there for
// PCSSSE only.
QString Col(const QVariantList &row, int i) {
    return row.value(i).isNull() ? QString() : row[i].toString().trimmed();
}

void Warn(const QString &text) {
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, QString());
}

void Note(const QString &text) {
    ShowMessageBox(text, MB_OK | MB_TASKMODAL, QString());
}

const QString NoChildren = QStringLiteral("There are no child assemblies");
const QString NoParents = QStringLiteral("There are no parent assemblies");

// Marks which catalogue the remembered lines belong to. The three cached readers compare it with
// readFor before each lookup, so a change of prefix, of database kind, of handle or of connection
// state empties the maps.
QString CatalogueIdentity() {
    return CatalogueSession.SchemaPrefix + QLatin1Char('|') + QString::number(CatalogueSession.IsSql) +
           QLatin1Char('|') + QString::number(quintptr(DbHandle(0))) + QLatin1Char('|') +
           QString::number(CatalogueSession.Connected);
}

// The order given here is the order in which callers see the lines: the next and preceding
// commands step by position in the result, and the upward walk expects equal parents to stand side
// by side. Only the key values are bound to the question marks; table, condition and order go into
// the text as they are, so they must come from the code and not from data.
std::vector<TNavigation::Line> ReadLines(const QString &table, const QString &where, const QString &order,
                                         const QStringList &values) {
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral(
            "SELECT FACTNO, ASSY_NO, SN_NO, ITEM_NO, POS_NO, POS2, FACTNOCHIL, PCS_NO, SN_NO_CHIL, "
            "NOTINTREE%1 FROM %2%3 WHERE %4 ORDER BY %5")
            .arg(table == QLatin1String("PCSSSE") ? QStringLiteral(", ITEM_SET") : QString(),
                 CatalogueSession.SchemaPrefix, table, where, order),
        values);
    std::vector<TNavigation::Line> lines;
    lines.reserve(r.rows.size());
    for (const QVariantList &row : r.rows) {
        TNavigation::Line l;
        l.fact = Col(row, 0);
        l.assy = Col(row, 1);
        l.sn = Col(row, 2);
        l.item = Col(row, 3);
        l.pos = Col(row, 4);
        l.pos2 = Col(row, 5);
        l.childFact = Col(row, 6);
        l.child = Col(row, 7);
        l.childSn = Col(row, 8);
        l.notInTree = Col(row, 9).startsWith(QLatin1Char('T'));
        l.itemSet = Col(row, 10);
        lines.push_back(std::move(l));
    }
    return lines;
}

} // namespace

// The target is clamped to 0 to 2 here and in StepSearchResult, so a value outside the range takes
// the nearest entry instead of reading past the array.
QString SearchEndText(int target, bool backward) {
    static const char *const names[3] = {"Part", "Assembly", "top level assembly"};
    return QString::fromLatin1(backward ? "This is the first " : "This is the last ") +
           QLatin1String(names[std::clamp(target, 0, 2)]) + QStringLiteral(" in selected index/order");
}

namespace {

// A table copy closed and deleted at the end of one step.
template <class T> struct ClosedCopy {
    std::unique_ptr<T> t;
    // The body of a destructor runs before the members are destroyed, so the table is closed first
    // and then deleted by the pointer. An empty holder does nothing.
    ~ClosedCopy() {
        if (t)
            t->Close();
    }
};

} // namespace

// Returns to the remembered record, moves one record in the requested order and stores the new
// place for the next call. Gone means that a table or the remembered record could not be had
// again; End means that there is no further record in that direction.
SearchStep StepSearchResult(const SearchRequest &request, SearchPosition &position, bool backward,
                            QString *key) {
    // The objects the Search dialog positioned (and filtered by description).
    static const char *const names[3] = {"TabPcs2", "TabSse2", "TabProduct2"};
    TCatalogueTable *table = DialogTable<TCatalogueTable>(names[std::clamp(request.target, 0, 2)]);
    if (!table)
        return SearchStepGone;
    ClosedCopy<TCatalogueTable> copy;
    // Order 0 steps the dialog's own table object. Another order steps a clone, which gets the
    // same secondary filter and whole-range key parts so that it passes over the same records as
    // the search result.
    if (request.order != 0) {
        copy.t.reset(dynamic_cast<TCatalogueTable *>(table->Clone(request.order)));
        if (!copy.t)
            return SearchStepGone;
        copy.t->SetSecondaryFilter(table->SecondaryFilter());
        copy.t->SetWholeRangeKeyParts(table->WholeRangeKeyParts());
        table = copy.t.get();
    }
    if (!table->gotorec(&position.key, &position.bookmark, &position.row) || !table->ReadRecord())
        return SearchStepGone;
    int moved = 0;
    // Order 1 with a dictionary follows the dictionary's order instead of the table's own index.
    // Language 0 uses TabDict2 as it stands; another language uses a clone of TabDict1 in order
    // language + 1, so language 2 takes order 3. If that clone cannot be made, dict is null and
    // the step ends as Gone.
    if (request.order == 1 && CatalogueTableFlags.Has(CatDict)) {
        const int language = ViewMode() != 0 ? TextLanguage() : 0;
        ClosedCopy<TDictTable> dictCopy;
        TDictTable *dict = DialogTable<TDictTable>("TabDict2");
        if (language != 0) {
            if (auto *d1 = DialogTable<TDictTable>("TabDict1"))
                dictCopy.t.reset(dynamic_cast<TDictTable *>(d1->Clone(language + 1)));
            dict = dictCopy.t.get();
        }
        if (!dict)
            return SearchStepGone;
        moved = backward ? table->PrevInDictOrder(dict, language) : table->NextInDictOrder(dict, language);
    } else {
        moved = backward ? table->recprev() : table->recnext();
    }
    if (!moved || table->AtEnd() || !table->ReadRecord())
        return SearchStepEnd;
    if (key)
        *key = table->Text(1) + kTab + table->Text(2);
    // Written back only after a successful move, so a step that hits the end does not store the
    // place past the last record.
    table->GetBookmark(&position.key, &position.bookmark, &position.row);
    return SearchStepMoved;
}

// Cuts a choice or list entry into its three-field key and the position text behind it: fields F,
// A, S, 10 and 2 give the head F, A, S and the rest 10, 2. With three fields or fewer the rest is
// empty.
void SplitAfterThird(const QString &text, QString &head, QString &rest) {
    const QStringList f = text.split(kTab);
    head = f.mid(0, 3).join(kTab);
    rest = f.mid(3).join(kTab);
}

// Both tabs are written even when the revision is empty, so keys built here have three fields and
// can be compared as whole strings.
QString TNavigation::Line::ParentKey() const {
    return fact + kTab + assy + kTab + sn;
}

// Trims the parts of the position text, which starts at the seventh field and is divided by bars:
// " 10 | 2 " becomes "10|2". The six key fields before it stay untouched, and an entry with fewer
// than seven fields comes back unchanged.
QString TreePathKeyTrimmed(const QString &entry) {
    QStringList fields = entry.split(kTab);
    if (fields.size() < 7)
        return entry;
    QStringList parts = fields.mid(6).join(kTab).split(QLatin1Char('|'));
    for (QString &part : parts)
        part = part.trimmed();
    fields = fields.mid(0, 6);
    fields << parts.join(QLatin1Char('|'));
    return fields.join(kTab);
}

QString TNavigation::Line::ItemKey() const {
    return LinePositionText(item, pos, pos2);
}

TNavigation::TNavigation(NavigationViewLink &v) : view(v) {}

// The identity is stored together with the clearing, so the reader that found a mismatch goes on
// to fill empty maps for the catalogue now open. References handed out by LinesDown and LinesUp do
// not survive this call.
void TNavigation::ClearMemory() {
    down.clear();
    up.clear();
    assemblies.clear();
    answeredNotAbove.clear();
    readFor = CatalogueIdentity();
}

// The lines of all revisions are kept under factory and assembly number alone; ChildLines picks
// those of one revision. An empty result is remembered too, so an assembly without lines is not
// queried again.
const std::vector<TNavigation::Line> &TNavigation::LinesDown(const QString &fact, const QString &assy) {
    if (readFor != CatalogueIdentity())
        ClearMemory();
    const QString k = fact + kTab + assy;
    auto it = down.find(k);
    if (it == down.end()) {
        ++queries;
        it = down.insert(k, ReadLines(QStringLiteral("SSESSE"), QStringLiteral("FACTNO = ? AND ASSY_NO = ?"),
                                      QStringLiteral("DPAGE, ITEM_NO, POS_NO, POS2, SN_NO"), {fact, assy}));
    }
    return *it;
}

// The counterpart of LinesDown, looked up by child. It returns hidden lines and lines that belong
// to an item set as well, so each caller has to filter for itself.
const std::vector<TNavigation::Line> &TNavigation::LinesUp(const QString &fact, const QString &number) {
    if (readFor != CatalogueIdentity())
        ClearMemory();
    const QString k = fact + kTab + number;
    auto it = up.find(k);
    if (it == up.end()) {
        ++queries;
        it = up.insert(k, ReadLines(QStringLiteral("PCSSSE"), QStringLiteral("FACTNOCHIL = ? AND PCS_NO = ?"),
                                    QStringLiteral("FACTNO, ASSY_NO, SN_NO, DPAGE, ITEM_NO, POS_NO, POS2"),
                                    {fact, number}));
    }
    return *it;
}

// A number with no SSE row is remembered as an empty optional, so asking again about a plain part
// costs no query. Revisions are unpacked only when HASSER starts with T; otherwise the list stays
// empty.
std::optional<TNavigation::Assembly> TNavigation::AssemblyOf(const QString &fact, const QString &assy) {
    if (readFor != CatalogueIdentity())
        ClearMemory();
    const QString k = fact + kTab + assy;
    auto it = assemblies.find(k);
    if (it == assemblies.end()) {
        ++queries;
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral("SELECT ISPROD, HASSER, SER FROM %1SSE WHERE FACTNO = ? AND ASSY_NO = ?")
                .arg(CatalogueSession.SchemaPrefix),
            {fact, assy});
        std::optional<Assembly> a;
        if (!r.rows.empty()) {
            a = Assembly{};
            a->kind = Col(r.rows[0], 0);
            a->hasSer = Col(r.rows[0], 1).startsWith(QLatin1Char('T'));
            if (a->hasSer)
                a->revisions = RevisionKeys(r.rows[0].value(2).toByteArray());
        }
        it = assemblies.insert(k, a);
    }
    return *it;
}

// Membership in a set counts as having a parent, even if no assembly line names the item. The line
// lookup comes first because it may be answered from memory, while the SETS query runs anew on
// every call that gets that far.
bool TNavigation::HasParents(const QString &key) {
    const QString fact = key.section(kTab, 0, 0), number = key.section(kTab, 1, 1);
    if (!LinesUp(fact, number).empty())
        return true;
    ++queries;
    return !QueryCatalogue(QStringLiteral("SELECT FACTNO FROM %1SETS WHERE FCHIL = ? AND PCS_LINK = ?")
                               .arg(CatalogueSession.SchemaPrefix),
                           {fact, number})
                .rows.empty();
}

bool TNavigation::IsAssembly(const QString &key) {
    return AssemblyOf(key.section(kTab, 0, 0), key.section(kTab, 1, 1)).has_value();
}

// An empty revision on either side matches: for revision B the lines marked B and the unmarked
// ones stay and those marked C drop out, while a key without a revision gets all lines. The result
// is a copy, so callers may keep it while further reads change the maps.
std::vector<TNavigation::Line> TNavigation::ChildLines(const QString &key) {
    const QString revision = key.section(kTab, 2, 2);
    std::vector<Line> out;
    for (const Line &l : LinesDown(key.section(kTab, 0, 0), key.section(kTab, 1, 1)))
        // A line naming its own assembly is no step of the structure.
        if ((revision.isEmpty() || l.sn.isEmpty() || l.sn == revision) &&
            !(l.childFact == l.fact && l.child == l.assy))
            out.push_back(l);
    return out;
}

// A revision named by the line itself wins. Otherwise the child's own list supplies one: the first
// when moving forward, the last when moving backward, so both directions pass through the same
// revisions. The result is empty when the child has none.
QString TNavigation::ChildRevision(const Line &line, bool last) {
    if (!line.childSn.isEmpty())
        return line.childSn;
    const std::optional<Assembly> a = AssemblyOf(line.childFact, line.child);
    if (a && a->hasSer && !a->revisions.isEmpty())
        return last ? a->revisions.last() : a->revisions.first();
    return QString();
}

// Builds a history entry: fields 0 to 2 are the parent key, 3 to 5 the child key, and the position
// text starts at 6. LocateEntry and the section(kTab, 3, 5) calls depend on this layout.
QString TNavigation::Entry(const Line &line, const QString &revision) const {
    return line.ParentKey() + kTab + line.childFact + kTab + line.child + kTab + revision + kTab +
           line.ItemKey();
}

// Finds the line an entry was made from, by child and position. The entry's revision is not
// compared, since it may have been taken from the child's revision list and not from the line. The
// parent's lines go out through the reference so that the caller can look at the neighbours; -1
// means a short entry or a line no longer found.
int TNavigation::LocateEntry(const QString &entry, std::vector<Line> &lines) {
    const QStringList f = entry.split(kTab);
    if (f.size() < 7)
        return -1;
    lines = ChildLines(f.mid(0, 3).join(kTab));
    const QString itemKey = f.mid(6).join(kTab);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].childFact == f[3] && lines[i].child == f[4] && lines[i].ItemKey() == itemKey)
            return int(i);
    return -1;
}

void TNavigation::ShowKey(const QString &key) {
    view.SetCurrentItemKey(key);
    view.ShowCurrentItem(1, 0);
}

void TNavigation::CycleMessage(const QString &key) {
    Warn(QStringLiteral("There is a cyclic relation around %1 %2")
             .arg(key.section(kTab, 0, 0), key.section(kTab, 1, 1)));
}

void TNavigation::OnChildren() {
    const QString current = view.CurrentItemKey();
    if (current.isEmpty())
        return;
    if (!IsAssembly(current) || ChildLines(current).empty()) {
        Warn(NoChildren);
        return;
    }
    const QString choice = view.ChooseRelation(4, current);
    if (choice.isEmpty())
        return;
    if (topLevelsMode) {
        // Only the first count entries are in force, so what stands behind them is cut off before
        // the new step is added. The choice begins with the child key, which makes current plus
        // choice an entry in the layout of Entry.
        ItemHistoryList &h = view.ItemHistory();
        h.entries = h.entries.mid(0, h.count);
        h.entries.append(current + kTab + choice);
        ++h.count;
    }
    ShowKey(choice.section(kTab, 0, 2));
}

QString TNavigation::SubjectKey(const QString &partKey) const {
    return partKey.isEmpty() ? view.CurrentItemKey() : partKey;
}

// Outside top-levels mode the user chooses a parent from a list. In top-levels mode the command
// goes back up the recorded history, and only with an empty history is a path worked out from the
// where-used lines.
void TNavigation::OnParents(const QString &partKey) {
    const QString current = view.CurrentItemKey();
    if (current.isEmpty()) {
        Warn(NoParents);
        return;
    }
    if (!topLevelsMode) {
        const QString key = SubjectKey(partKey);
        if (!HasParents(key)) {
            Warn(NoParents);
            return;
        }
        const QString choice = view.ChooseRelation(0, key);
        if (choice.isEmpty())
            return;
        QString parent;
        SplitAfterThird(choice, parent, ChildPosition);
        if (!IsAssembly(parent)) {
            // A set: where is it used.
            OnWhere(parent);
            return;
        }
        ShowKey(parent);
        view.SyncPartList(ChildPosition);
        return;
    }
    ItemHistoryList &h = view.ItemHistory();
    // A single entry means that the item shown lies directly below the top level, so going up
    // empties the history and shows the top level itself.
    if (h.count == 1) {
        h.Clear();
        view.SetCurrentItemKey(view.TopLevelKey());
        view.ShowCurrentItem(1, 0);
        return;
    }
    if (h.count > 1) {
        // The child of the new last entry is the parent of the item shown. With three entries A to
        // B, B to C and C to D, the third is dropped and C is shown.
        h.entries = h.entries.mid(0, h.count - 1);
        --h.count;
        const QStringList f = h.entries.last().split(kTab);
        ShowKey(f.mid(3, 3).join(kTab));
        return;
    }
    const std::optional<Assembly> a = AssemblyOf(current.section(kTab, 0, 0), current.section(kTab, 1, 1));
    const bool kindL = a && (a->kind == QLatin1String("L") || a->kind == QLatin1String("B"));
    if (!kindL)
        return;
    // Build the path from the first where-used line of each level, bounded against cycles.
    auto firstUse = [this](const QString &key) -> const Line * {
        // Lines reached through an item set are passed over. The result points into the remembered
        // lines, so it is used up before the next read.
        for (const Line &l : LinesUp(key.section(kTab, 0, 0), key.section(kTab, 1, 1)))
            if (l.itemSet.isEmpty())
                return &l;
        return nullptr;
    };
    const Line *line = firstUse(current);
    if (!line) {
        Warn(NoParents);
        return;
    }
    QStringList entries{line->ParentKey() + kTab + line->childFact + kTab + line->child + kTab +
                        line->childSn + kTab + line->ItemKey()};
    QString top = line->ParentKey();
    // Each round puts one level in front, so the history runs from the top down. For C in B in A
    // the entries become A to B, B to C, and the top is A. A cycle is cut off with a message after
    // DepthLimit entries, and the part found so far is still used.
    for (int depth = 1; (line = firstUse(top)) != nullptr; ++depth) {
        if (depth >= DepthLimit) {
            CycleMessage(top);
            break;
        }
        entries.prepend(line->ParentKey() + kTab + line->childFact + kTab + line->child + kTab +
                        line->childSn + kTab + line->ItemKey());
        top = line->ParentKey();
    }
    h.entries = entries;
    h.count = int(entries.size());
    view.SetTopLevelKey(top);
    view.RebuildAssemblyTree();
    view.PostViewCommand(16150);
}

void TNavigation::OnTopLevels(const QString &partKey) {
    const QString key = SubjectKey(partKey);
    if (key.isEmpty() || !HasParents(key)) {
        Warn(NoParents);
        return;
    }
    const QString choice = view.ChooseRelation(1, key);
    if (choice.isEmpty())
        return;
    ShowKey(choice.section(kTab, 0, 2));
}

// One check for both directions, whatever route the command came by.
QString TNavigation::TreeCommandKey(bool down, const QString &partKey) {
    if (view.CurrentItemKey().isEmpty() && partKey.isEmpty())
        return {};
    // In top-levels mode the downward command starts from the top level, not from the item shown.
    // A part key handed in matters only for the upward direction.
    const QString key =
        down ? (topLevelsMode ? view.TopLevelKey() : view.CurrentItemKey()) : SubjectKey(partKey);
    // Upward, only assembly lines count here. An item found in sets alone passes HasParents but is
    // refused by this check.
    const bool related = down ? IsAssembly(key) && !ChildLines(key).empty()
                              : !LinesUp(key.section(kTab, 0, 0), key.section(kTab, 1, 1)).empty();
    if (!related) {
        Warn(down ? NoChildren : NoParents);
        return {};
    }
    return key;
}

void TNavigation::OnBackToTopLevel() {
    const QString current = view.CurrentItemKey();
    if (current.isEmpty()) {
        Warn(NoParents);
        return;
    }
    // At the top level already, nothing is redrawn. Otherwise the history is emptied first, since
    // its entries describe the way down to the item being left.
    if (current == view.TopLevelKey())
        return;
    view.ItemHistory().Clear();
    ShowKey(view.TopLevelKey());
}

// Steps forward in depth-first order: first into the first visible child, then to the next
// revision or line on the same level, then the same on the levels above. With B and C below A, and
// D below B, the steps from A are B, D, C.
void TNavigation::OnNextAssembly() {
    const QString current = view.CurrentItemKey();
    if (current.isEmpty())
        return;
    ItemHistoryList &h = view.ItemHistory();
    h.entries = h.entries.mid(0, h.count);
    // First visible child.
    for (const Line &l : ChildLines(current)) {
        if (l.notInTree)
            continue;
        // In a cyclic structure there would be a child to enter every time, so the length of the
        // history is what stops the descent.
        if (h.count >= DepthLimit) {
            CycleMessage(current);
            return;
        }
        const QString revision = ChildRevision(l, false);
        h.entries.append(current + kTab + l.childFact + kTab + l.child + kTab + revision + kTab +
                         l.ItemKey());
        ++h.count;
        ShowKey(l.childFact + kTab + l.child + kTab + revision);
        return;
    }
    if (h.count == 0) {
        Warn(NoChildren);
        return;
    }
    // Entries taken off while climbing are kept here, so that the history can be put back whole
    // when no level has a successor.
    QStringList movedAside;
    for (;;) {
        const QString tail = h.entries.last();
        std::vector<Line> lines;
        const int at = LocateEntry(tail, lines);
        if (at >= 0) {
            const Line &line = lines[size_t(at)];
            const QString entryRevision = tail.section(kTab, 5, 5);
            QString next;
            // A revision that differs from the line's own came from the child's revision list, so
            // the same line is shown once for each of them. With revisions 1, 2 and 3, an entry at
            // 1 moves to 2; at 3 there is no successor and the search goes on with the following
            // line.
            if (!entryRevision.isEmpty() && entryRevision != line.childSn) {
                const std::optional<Assembly> a = AssemblyOf(line.childFact, line.child);
                const qsizetype i = a ? a->revisions.indexOf(entryRevision) : -1;
                if (i >= 0 && i + 1 < a->revisions.size())
                    next = Entry(line, a->revisions[i + 1]);
            }
            if (next.isEmpty() && size_t(at) + 1 < lines.size() && !lines[size_t(at) + 1].notInTree)
                next = Entry(lines[size_t(at) + 1], ChildRevision(lines[size_t(at) + 1], false));
            if (!next.isEmpty()) {
                // The step stays on this level, so the entry is replaced and count is unchanged.
                // Entries moved aside from deeper levels are dropped, because they led into the
                // branch now left.
                h.entries.last() = next;
                ShowKey(next.section(kTab, 3, 5));
                return;
            }
        }
        // The first entry is not taken off, so entries.last() stays valid in the next round.
        if (h.count < 2)
            break;
        movedAside.prepend(h.entries.takeLast());
        --h.count;
    }
    // No successor on any level: the entries go back in their old order, the position is as
    // before, and the user is told.
    h.entries += movedAside;
    h.count = int(h.entries.size());
    Note(QStringLiteral("This is the last ") + QStringLiteral("Assembly"));
}

// The reverse of OnNextAssembly: the previous revision or line on the same level, and from there
// down to its last visible descendant. An empty history means that there is nothing before the
// item.
void TNavigation::OnPrecedingAssembly() {
    if (view.CurrentItemKey().isEmpty())
        return;
    ItemHistoryList &h = view.ItemHistory();
    if (h.count <= 0) {
        Note(QStringLiteral("This is the first ") + QStringLiteral("Assembly"));
        return;
    }
    h.entries = h.entries.mid(0, h.count);
    const QString tail = h.entries.last();
    std::vector<Line> lines;
    const int at = LocateEntry(tail, lines);
    if (at < 0)
        return;
    const Line &line = lines[size_t(at)];
    const QString entryRevision = tail.section(kTab, 5, 5);
    QString node;
    // Only when the line leaves the revision open was it taken from the child's list, and so can
    // be stepped back in it. With revisions 1, 2 and 3, an entry at 3 moves to 2, and one at 1
    // falls through to the line before.
    if (!entryRevision.isEmpty() && line.childSn.isEmpty()) {
        const std::optional<Assembly> a = AssemblyOf(line.childFact, line.child);
        const qsizetype i = a ? a->revisions.indexOf(entryRevision) : -1;
        if (i > 0)
            node = Entry(line, a->revisions[i - 1]);
    }
    if (node.isEmpty() && at > 0 && !lines[size_t(at) - 1].notInTree)
        node = Entry(lines[size_t(at) - 1], ChildRevision(lines[size_t(at) - 1], true));
    if (node.isEmpty()) {
        view.PostViewCommand(16150);
        return;
    }
    h.entries.last() = node;
    QString key = node.section(kTab, 3, 5);
    // Down to the last visible descendant, bounded against cycles.
    for (int depth = 0;; ++depth) {
        // Hidden lines are skipped from the end. Each level appends its entry and raises count
        // together, so the history matches the key shown even if the depth limit breaks the
        // descent off.
        const std::vector<Line> children = ChildLines(key);
        auto it = children.rbegin();
        while (it != children.rend() && it->notInTree)
            ++it;
        if (it == children.rend())
            break;
        if (depth >= DepthLimit) {
            CycleMessage(key);
            break;
        }
        const QString revision = ChildRevision(*it, true);
        h.entries.append(key + kTab + it->childFact + kTab + it->child + kTab + revision + kTab +
                         it->ItemKey());
        ++h.count;
        key = it->childFact + kTab + it->child + kTab + revision;
    }
    ShowKey(key);
}

// Search's start-up defaults.

QString TNavigation::StartupDefault() const {
    // Each mode has a default of its own in the profile, CURT for top-levels mode and CURA
    // otherwise. The set and reset commands choose the entry the same way and must stay in step
    // with this.
    return ProfileGetString(QStringLiteral("UD"),
                            topLevelsMode ? QStringLiteral("CURT") : QStringLiteral("CURA"));
}

bool TNavigation::SearchStartupDefault() {
    // The Ctrl state is taken over and reset before any return, so one key press affects one
    // search only.
    SearchWithCtrl = CtrlKeyDown;
    CtrlKeyDown = false;
    const QString key = StartupDefault();
    // The default applies only while no item is displayed. False tells the caller that nothing was
    // navigated to.
    if (!view.CurrentItemKey().isEmpty() || key.isEmpty())
        return false;
    view.Navigate(100, key);
    return true;
}

void TNavigation::OnSetStartupDefault(bool currentIsAssembly) {
    if (!currentIsAssembly)
        return;
    ProfileWriteString(QStringLiteral("UD"), topLevelsMode ? QStringLiteral("CURT") : QStringLiteral("CURA"),
                       topLevelsMode ? view.TopLevelKey() : view.CurrentItemKey());
}

void TNavigation::OnResetStartupDefault() {
    // An empty value stands for no default: SearchStartupDefault then returns false.
    ProfileWriteString(QStringLiteral("UD"), topLevelsMode ? QStringLiteral("CURT") : QStringLiteral("CURA"),
                       QString());
}

bool TNavigation::CheckSearchDone(bool backward) const {
    if (SearchDone)
        return true;
    ShowMessageBox(QStringLiteral("No search has been initiated"), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL,
                   backward ? QStringLiteral("Search") : QString());
    return false;
}

// Where-used and the stack.

int TNavigation::CollectParents(const QString &key) {
    // Lists the parents of an item, first the direct ones and then those reached through sets,
    // each as a three-field parent key followed by the position text. Count and index start from
    // zero, so nothing of an earlier list stays in force.
    WhereUsedParents.clear();
    WhereUsedCount = 0;
    WhereUsedIndex = 0;
    listedParents.clear();
    const QString fact = key.section(kTab, 0, 0), number = key.section(kTab, 1, 1);
    // Read as the parents list shows them, which then takes them without reading them again.
    parentLines = ReadParentLines(fact, number);
    // Direct parents are noted in listedParents, so a set leading to the same parent does not list
    // it a second time.
    ForEachParentOf(parentLines, [&](const QString &parent, const QString &position) {
        listedParents.insert(parent);
        WhereUsedParents.append(parent + kTab + position);
    });
    const CatalogueRows sets = QueryCatalogue(
        QStringLiteral("SELECT s.FACTNO, s.PCS_NO, s.ITEM_SET, p.VARIOUS FROM %1SETS s LEFT JOIN "
                       "%1PCS p ON p.FACTNO = s.FACTNO AND p.PCS_NO = s.PCS_NO WHERE s.FCHIL = ? "
                       "AND s.PCS_LINK = ? ORDER BY s.FACTNO, s.PCS_NO, s.ITEM_SET")
            .arg(CatalogueSession.SchemaPrefix),
        {fact, number});
    // The set's code is added to the position behind an at sign, to show which way the item gets
    // into the parent. When the second character of VARIOUS is 1, the lines of the set are taken
    // whatever their set code.
    for (const QVariantList &row : sets.rows) {
        const QString various = Col(row, 3);
        CollectSetParents(0, QStringLiteral("@") + Col(row, 2), Col(row, 0), Col(row, 1), Col(row, 2),
                          various.size() > 1 && various[1] == QLatin1Char('1'));
    }
    listedParents.clear();
    WhereUsedCount = int(WhereUsedParents.size());
    return WhereUsedCount;
}

// Adds the assemblies that use a set and then climbs to the sets that contain it. Outer codes go
// in front: an item in set code 2 inside set code 5, at position 10, is listed as 10@5@2.
// SetDepthLimit ends the climb without a message when sets contain one another.
void TNavigation::CollectSetParents(int depth, const QString &suffix, const QString &fact, const QString &set,
                                    const QString &setCode, bool allLines) {
    if (depth + 1 > SetDepthLimit)
        return;
    for (const Line &l : LinesUp(fact, set)) {
        if (!allLines && l.itemSet != setCode)
            continue;
        const QString parent = l.ParentKey();
        // The first way found to a parent decides the position text; later ways to the same parent
        // are left out.
        if (!listedParents.contains(parent)) {
            listedParents.insert(parent);
            WhereUsedParents.append(parent + kTab + l.ItemKey() + suffix);
        }
    }
    const CatalogueRows outer = QueryCatalogue(
        QStringLiteral(
            "SELECT FACTNO, PCS_NO, ITEM_SET FROM %1SETS WHERE FCHIL = ? AND PCS_LINK = ? ORDER BY "
            "FACTNO, PCS_NO, ITEM_SET")
            .arg(CatalogueSession.SchemaPrefix),
        {fact, set});
    for (const QVariantList &row : outer.rows)
        CollectSetParents(depth + 1, QStringLiteral("@") + Col(row, 2) + suffix, Col(row, 0), Col(row, 1),
                          Col(row, 2), allLines);
}

void TNavigation::OnWhere(const QString &partKey) {
    WhereUsedCount = 0;
    const QString key = SubjectKey(partKey);
    if (key.isEmpty()) {
        Warn(QStringLiteral("No current part or assembly displayed"));
        return;
    }
    // An item without parents is shown itself, and where-used mode is not started.
    if (CollectParents(key) == 0) {
        view.SetCurrentItemKey(key);
        view.ShowCurrentItem(0, 0);
        return;
    }
    QString parent;
    if (WhereUsedCount == 1) {
        // With a single parent there is nothing to step through; a count of zero keeps the next
        // and prior commands disabled.
        WhereUsedCount = 0;
        SplitAfterThird(WhereUsedParents.first(), parent, ChildPosition);
    } else {
        const QString choice = view.ChooseParent(key, parentLines);
        if (choice.isEmpty())
            return;
        SplitAfterThird(choice, parent, ChildPosition);
        // The index is the chosen parent's place counted from 1, so that next and prior go on from
        // the choice.
        for (int i = 0; i < WhereUsedParents.size(); ++i)
            if (WhereUsedParents[i].section(kTab, 0, 2) == parent) {
                WhereUsedIndex = i + 1;
                break;
            }
    }
    view.SetCurrentItemKey(parent);
    view.SetTopLevelKey(parent);
    view.BeginWhereUsedMode();
    view.ShowCurrentItem(1, 1);
    view.SyncPartList(ChildPosition);
}

// The index counts from 1 to WhereUsedCount. With three parents, next is off at 3 and prior is off
// at 1.
bool TNavigation::OnUpdateWhereNext() const {
    return view.WhereUsedMode() && WhereUsedCount > 1 && WhereUsedIndex < WhereUsedCount;
}

bool TNavigation::OnUpdateWherePrior() const {
    return view.WhereUsedMode() && WhereUsedCount > 1 && WhereUsedIndex > 1;
}

void TNavigation::OnWhereNext() {
    // The same test as the enable rule is made again, because it also keeps the list access below
    // within its bounds.
    if (!OnUpdateWhereNext())
        return;
    ++WhereUsedIndex;
    QString parent;
    SplitAfterThird(WhereUsedParents[WhereUsedIndex - 1], parent, ChildPosition);
    view.SetCurrentItemKey(parent);
    view.ShowCurrentItem(1, 1);
    view.SyncPartList(ChildPosition);
}

void TNavigation::OnWherePrior() {
    if (!OnUpdateWherePrior())
        return;
    --WhereUsedIndex;
    QString parent;
    SplitAfterThird(WhereUsedParents[WhereUsedIndex - 1], parent, ChildPosition);
    view.SetCurrentItemKey(parent);
    view.ShowCurrentItem(1, 1);
    view.SyncPartList(ChildPosition);
}

// Holds at most StackSize keys; the oldest gives way to the newest, and a repeated key is entered
// again.
void TNavigation::PushRecentItem(const QString &key) {
    if (RecentItems.size() >= StackSize)
        RecentItems.removeFirst();
    RecentItems.append(key);
}

void TNavigation::OnStack() {
    if (topLevelsMode)
        return;
    // The last key belongs to the item shown, so going back takes at least two. With A, B and C on
    // the stack, C is removed and B is shown.
    if (RecentItems.size() <= 1) {
        Warn(QStringLiteral("The stack is empty"));
        return;
    }
    RecentItems.removeLast();
    view.SetCurrentItemKey(RecentItems.last());
    view.ShowCurrentItem(0, 0);
}

// The upward walk.

int TNavigation::WalkAssemblyTree(const QString &key, int depth) {
    // Climbs depth first from the key towards TreeRootKey and keeps the current route in
    // StructurePath. Returns 2 when the root was reached, 1 when it is not above the key, and 0
    // when the depth limit was passed, which is reported once in a search.
    ++depth;
    if (depth > DepthLimit) {
        if (!cycleReported)
            CycleMessage(key);
        cycleReported = true;
        return 0;
    }
    if (answeredNotAbove.contains(key))
        return 1;
    QString previous;
    // The lines are copied because the recursive calls read more lines into the same map.
    const std::vector<Line> lines = LinesUp(key.section(kTab, 0, 0), key.section(kTab, 1, 1));
    for (const Line &l : lines) {
        // LinesUp sorts by parent, so comparing with the previous parent is enough to try each one
        // once. A hidden line does not set previous, so a later visible line of the same parent
        // still counts.
        if (l.notInTree || (l.fact == l.childFact && l.assy == l.child) || l.ParentKey() == previous)
            continue;
        previous = l.ParentKey();
        const std::optional<Assembly> a = AssemblyOf(l.fact, l.assy);
        if (!a)
            continue;
        // A line without a revision holds for all revisions of its assembly, so each is tried as a
        // parent; otherwise only the line's own is.
        QStringList revisions{l.sn};
        if (l.sn.isEmpty() && a->hasSer && !a->revisions.isEmpty())
            revisions = a->revisions;
        const bool kindT = a->kind == QLatin1String("T") || a->kind == QLatin1String("B");
        for (const QString &revision : revisions) {
            const QString parent = l.fact + kTab + l.assy + kTab + revision;
            ++StructurePathDepth;
            StructurePath.append(parent + kTab + key.section(kTab, 0, 2) + kTab + l.ItemKey());
            // Reaching the root key counts only for a search from an assembly or for kinds T and
            // B. In other cases the climb goes on above it.
            if ((SearchFromAssembly || kindT) && parent == TreeRootKey)
                return 2;
            const int r = WalkAssemblyTree(parent, depth);
            // Found and broken off both go straight up without removing the entry, which leaves
            // the full route in StructurePath on success. Only a dead end takes its entry off
            // again.
            if (r != 1)
                return r;
            StructurePath.removeLast();
            --StructurePathDepth;
        }
    }
    // Entered only after all parents gave 1. A climb broken off by the depth limit returns before
    // this line, so an unfinished answer is not remembered.
    answeredNotAbove.insert(key);
    return 1;
}

int TNavigation::FindPathToRoot(const QString &key, QStringList &history) {
    StructurePath.clear();
    StructurePathDepth = 0;
    // Answers from an earlier search held for the root of that time, so they are dropped before a
    // new one.
    answeredNotAbove.clear();
    cycleReported = false;
    const int r = WalkAssemblyTree(key, 0);
    if (r == 2) {
        // The walk records from the item upward, while the history runs from the top down. For C
        // in B in root A, the path B to C, A to B is turned into A to B, B to C. With any other
        // result the caller's history stays as it was.
        history.clear();
        for (auto it = StructurePath.crbegin(); it != StructurePath.crend(); ++it)
            history.append(*it);
    }
    return r;
}
