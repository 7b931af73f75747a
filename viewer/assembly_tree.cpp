/*
 * Shows an assembly's structure as a tree and sends the chosen node to the view.
 * RebuildAssemblyTree has FillTree empty the tree and FillChildren add service manuals and
 * sub-assemblies, from lines that Children reads, filters and remembers. A node's number, kept in
 * its item, indexes parallel lists of keys, path keys, states and items; manuals carry it negated.
 * In lazy mode two levels are filled at a time and ExpandTreeItem goes on when a node opens.
 * OnSelect writes the path to the node into the view's history, and SelectHistoryPath walks that
 * path to find the node again.
 */
#include "viewer/assembly_tree.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/serv_db_table.h"
#include "data/tables/serv_link_table.h"
#include "data/tables/serv_master_table.h"
#include "data/where_used.h"
#include "dialogs/relation_list_rows.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "util/load_text.h"
#include "viewer/part_list.h"
#include "viewer/viewer_host.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>
#include <optional>

int TreeServiceLinkChosen = 0;

namespace {

const QChar kTab = QLatin1Char('\t');

// value() gives an invalid variant for a column beyond the row, so that case and a database null
// both end as an empty string before row[i] is touched.
QString Col(const QVariantList &row, int i) {
    return row.value(i).isNull() ? QString() : row[i].toString().trimmed();
}
bool Flag(const QVariantList &row, int i) {
    return Col(row, i).startsWith(QLatin1Char('T'));
}

QIcon MakeIcon(bool manual) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Ring and dot share the centre 8, 8 of the pixmap: 2.5 + 11 / 2 and 6 + 4 / 2. The ring is
    // drawn before a brush is set, so it stays hollow.
    if (manual) {
        g.setPen(QPen(QColor(200, 30, 30), 2.5));
        g.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        g.setBrush(QColor(200, 30, 30));
    } else {
        g.fillRect(QRect(1, 1, 14, 14), QColor(40, 80, 200));
        g.setBrush(Qt::white);
    }
    g.setPen(Qt::NoPen);
    g.drawEllipse(QRectF(6, 6, 4, 4));
    return QIcon(p);
}

// The applicability of a line (HASOPT set) from its parts-list twin; empty when the line passes the
// serial and model filter without text, none when the filter rejects it.
std::optional<QString> ApplicabilityText(const QVariantList &row) {
    QString from, to, model;
    // Column 12 is the OPT value of the twin. The key values go in the order FACTNO, ASSY_NO,
    // ITEM_NO, POS_NO, POS2, SN_NO, which is not the order of the columns: SN_NO, column 2, comes
    // last.
    LineApplicabilityValues(
        true, row.value(12).toByteArray(),
        {Col(row, 0), Col(row, 1), row.value(3).toString(), Col(row, 4), Col(row, 5), Col(row, 2)}, from, to,
        model);
    if (TabPcsSse1 && !TabPcsSse1->TestApplicability(from, to, model))
        return std::nullopt;
    QString out;
    if (!from.isEmpty())
        out += QLatin1Char(' ') + LoadText(45048).trimmed() + QLatin1Char(' ') + from;
    if (!to.isEmpty())
        out += QLatin1Char(' ') + LoadText(45190).trimmed() + QLatin1Char(' ') + to;
    if (!model.isEmpty())
        out += QLatin1Char(' ') + LoadText(45081).trimmed() + QLatin1Char(' ') + model;
    return out;
}

// The lines a serial variant holds, as the structure table's item groups give them: of the lines of one
// item (ITEM_NO, POS_NO, POS2) the variant's own, else the item's generic line when the item has one;
// an item with lines of other variants only is not in the variant. Without a variant every line counts.
// The rows come in item order, SN_NO last; columns 2 to 5 are SN_NO, ITEM_NO, POS_NO and POS2.
std::vector<QVariantList> VariantLines(const std::vector<QVariantList> &rows, const QString &revision) {
    const QString wanted = revision.left(4).trimmed();
    if (wanted.isEmpty())
        return rows;
    const auto item = [&](size_t at) {
        return QStringList{Col(rows[at], 3), Col(rows[at], 4), Col(rows[at], 5)};
    };
    std::vector<QVariantList> out;
    // Each turn takes one item's run of rows. With a blank SN_NO and A1 under item 10 and only A1
    // under item 20, variant A1 gets its own line of both items, while variant B2 gets the generic
    // line of item 10 and nothing of item 20.
    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        while (end < rows.size() && item(end) == item(i))
            ++end;
        std::optional<size_t> taken;
        for (size_t j = i; j < end && !taken; ++j)
            if (Col(rows[j], 2) == wanted)
                taken = j;
        // Only the first row of the run is tested for the generic line, so the query has to sort a
        // blank SN_NO first.
        if (!taken && Col(rows[i], 2).isEmpty())
            taken = i;
        if (taken)
            out.push_back(rows[*taken]);
        i = end;
    }
    return out;
}

// A SERV_LINK row (after the manual's three columns) passes the serial and model filter; every row
// does when the table has no applicability columns.
bool ServiceLinkApplies(const QVariantList &row) {
    if (!TabServLink || row.size() < 3 + 10)
        return true;
    return TabServLink->TestApplicability(Col(row, 10), Col(row, 11), Col(row, 12)) != 0;
}

} // namespace

// One sub-assembly line and the node texts it yields.
struct TTreeView::Child {
    QString fact, assy, childFact, child, itemKey, descr, spec, applicability;
    // Holds at least one entry: an empty string stands for a child without a revision, so that the
    // line still yields a node.
    QStringList revisions; // one node per entry
    bool hideAssy = false, leaf = false;
};

void TPartTreeCtrl::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Shift)
        ShiftKeyDown = true;
    else if (event->key() == Qt::Key_Control)
        CtrlKeyDown = true;
    // Enter acts as the pane's Select button on the current node.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        // The pane's layout makes the pane the tree's parent, so the cast finds it. Returning here
        // keeps the tree's own handling of Enter from running as well.
        if (auto *pane = qobject_cast<TTreeView *>(parentWidget())) {
            pane->OnSelect();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void TPartTreeCtrl::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TPartTreeCtrl::keyReleaseEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Shift)
        ShiftKeyDown = false;
    else if (event->key() == Qt::Key_Control)
        CtrlKeyDown = false;
    QTreeWidget::keyReleaseEvent(event);
}

TTreeView::TTreeView(NavigationViewLink *v, QWidget *parent) : QWidget(parent), view(v) {
    setObjectName(QStringLiteral("TTreeView"));
    manualIcon = MakeIcon(true);
    assemblyIcon = MakeIcon(false);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(tr("Expand to level:")));
    const struct {
        const char *text;
        int level, id;
    } buttons[] = {{"1", 1, 1098}, {"2", 2, 1099}, {"3", 3, 1100}, {"4", 4, 1101}, {"All", 100, 1102}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromLatin1(b.text));
        button->setObjectName(QStringLiteral("Button%1").arg(b.id));
        button->setFixedWidth(36);
        connect(button, &QPushButton::clicked, this, [this, level = b.level] { OnExpandLevel(level); });
        top->addWidget(button);
    }
    auto *select = new QPushButton(tr("Select"));
    select->setObjectName(QStringLiteral("Button2006"));
    select->setDefault(true);
    connect(select, &QPushButton::clicked, this, &TTreeView::OnSelect);
    top->addSpacing(12);
    top->addWidget(select);
    top->addStretch();
    Tree = new TPartTreeCtrl;
    Tree->setObjectName(QStringLiteral("Tree1095"));
    Tree->setHeaderHidden(true);
    Tree->setColumnCount(1);
    Tree->setRootIsDecorated(true);
    // A double click already means Select, so it must not open or close the node too.
    Tree->setExpandsOnDoubleClick(false);
    Tree->setDragEnabled(false);
    connect(Tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { ExpandTreeItem(item); });
    connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this] { OnSelect(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(Tree, 1);
    DescriptionLanguage = CatalogueTableFlags.Has(CatDict) ? ViewerOption("UL") : 0;
}

TTreeView::~TTreeView() {
    ProfileWriteInt(QStringLiteral("TV"), QStringLiteral("IE"), ExpandLevel);
}

int TTreeView::NodeOf(const QTreeWidgetItem *item) {
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

bool TTreeView::IsLazy() const {
    return ForceLazy || CatalogueSession.IsSql;
}

void TTreeView::RebuildAssemblyTree() {
    if (!view)
        return;
    const int height = ViewerOption("Z15");
    if (height != 17 && height != 0)
        Tree->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(height));
    FillTree();
    // A lazy tree opens at level 1 whatever was stored, since going deeper would load node after
    // node. A stored value other than the five the buttons use expands nothing.
    const int level = IsLazy() ? 1 : ProfileGetInt(QStringLiteral("TV"), QStringLiteral("IE"), 2);
    if (level == 1 || level == 2 || level == 3 || level == 4 || level == 100)
        OnExpandLevel(level);
}

// The caller raises NodeCount just before, and the lists start with one unused entry, so what is
// appended here lands at index NodeCount. A manual passes its number negated, but its entries
// still sit at the positive index.
QTreeWidgetItem *TTreeView::Insert(QTreeWidgetItem *parent, const QString &text, int data, const QString &key,
                                   const QString &state, const QString &pathKey, bool manual) {
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Tree);
    item->setText(0, text.left(511));
    item->setData(0, Qt::UserRole, data);
    item->setIcon(0, manual ? manualIcon : assemblyIcon);
    NodeKeys.append(key);
    NodeStates.append(state);
    // OnSelect hands these shortened keys to the history and SelectHistoryPath compares them for
    // equality, so both sides have to be cut alike.
    NodePathKeys.append(pathKey.left(127));
    NodeHandles.append(item);
    return item;
}

QString TTreeView::RootText() const {
    const QString fact = TopKey.section(kTab, 0, 0), number = TopKey.section(kTab, 1, 1),
                  revision = TopKey.section(kTab, 2);
    const QVariantList row = ItemLabelRow(fact, number);
    QString text;
    if (ViewerOption("HCT") == 0)
        text = Col(row, 0) + QStringLiteral("  ");
    if (!Flag(row, 5))
        text += FormatByTemplate(Col(row, 1), Col(row, 0)) + QStringLiteral("  ");
    // With a dictionary both texts are its codes, as everywhere the catalogue's texts are shown.
    const bool dict = CatalogueTableFlags.Has(CatDict);
    text += (dict ? DescriptionWords(Col(row, 2), DescriptionLanguage) : Col(row, 2)) + QLatin1Char(' ') +
            (dict ? SpecificationWords(Col(row, 3), DescriptionLanguage) : Col(row, 3));
    if (!revision.isEmpty())
        text += QLatin1Char(' ') + GetRevisionText(fact, number, revision);
    return text;
}

void TTreeView::FillTree() {
    if (!view)
        return;
    filling = true;
    Tree->clear();
    // The remembered lines have already been through the serial and model filter, so a new fill
    // must read them afresh.
    childMemo.clear();
    // Entry 0 is a filler: node numbers start at 1, and NodeOf gives 0 for no item.
    NodeStates = NodeKeys = NodePathKeys = QStringList{QString()};
    NodeHandles = {nullptr};
    NodeCount = 0;
    ReselectNode = 0;
    HistoryPresent = false;
    PathParentKey.clear();
    PathChildKey.clear();
    PathItemKey.clear();
    const ItemHistoryList &history = view->ItemHistory();
    HistoryPresent = history.count > 0;
    if (HistoryPresent) {
        // A path key, as FillChildren builds it, is the parent key, the node key and the item
        // position. Fields 0 to 2 and 3 to 5 are the two keys; whatever follows is the position.
        const QStringList f = history.Tail().left(127).split(kTab);
        PathParentKey = f.mid(0, 3).join(kTab);
        PathChildKey = f.mid(3, 3).join(kTab);
        PathItemKey = f.mid(6).join(kTab);
    }
    TopKey = view->TopLevelKey();
    ++NodeCount;
    QTreeWidgetItem *root = Insert(nullptr, RootText(), 1, TopKey, QString(), QString(), false);
    if (!FillChildren(TopKey, 0, root))
        ShowMessageBox(LoadText(49041), MB_OK | MB_ICONEXCLAMATION, QString());
    // When this fill did not reach the node of the path, as with deep nodes of a lazy tree,
    // ReselectNode is still 0 and the root becomes current.
    Tree->setCurrentItem(ReselectNode > 0 ? NodeHandles.value(ReselectNode) : root);
    filling = false;
}

const std::vector<TTreeView::Child> &TTreeView::Children(const QString &fact, const QString &assy,
                                                         const QString &revision) {
    // The revision belongs in the key because VariantLines can pick different lines for each
    // variant.
    const QString k = fact + kTab + assy + kTab + revision;
    auto it = childMemo.find(k);
    if (it != childMemo.end())
        return *it;
    // The columns are read by place below and in VariantLines and ApplicabilityText, so a new one
    // belongs at the end. OPT is fetched only for lines with HASOPT set, and the inner join drops
    // lines whose child has no SSE row.
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral(
            "SELECT l.FACTNO, l.ASSY_NO, l.SN_NO, l.ITEM_NO, l.POS_NO, l.POS2, l.FACTNOCHIL, l.PCS_NO, "
            "l.SN_NO_CHIL, l.NOTINTREE, l.HASOPT, s.ASSY_NO, CASE WHEN l.HASOPT LIKE 'T%' THEN (SELECT p.OPT "
            "FROM %1PCSSSE p WHERE p.FACTNO = l.FACTNO AND p.ASSY_NO = l.ASSY_NO AND p.DPAGE = l.DPAGE AND "
            "p.ITEM_NO = l.ITEM_NO AND p.POS_NO = l.POS_NO AND p.POS2 = l.POS2 AND p.SN_NO = l.SN_NO) END, "
            "s.DESCR, s.SPEC, s.ISPROD, s.HIDEASSY, "
            "s.HASSER, s.SER FROM %1SSESSE l JOIN %1SSE s ON s.FACTNO = l.FACTNOCHIL AND s.ASSY_NO = "
            "l.PCS_NO WHERE l.FACTNO = ? AND l.ASSY_NO = ? ORDER BY l.DPAGE, l.ITEM_NO, l.POS_NO, "
            "l.POS2, l.SN_NO")
            .arg(CatalogueSession.SchemaPrefix),
        {fact, assy});
    std::vector<Child> children;
    for (const QVariantList &l : VariantLines(r.rows, revision)) {
        // Besides lines marked NOTINTREE, a line that names its own assembly as the child is
        // skipped: following it would lead back to the same assembly every time.
        if (Flag(l, 9) || (Col(l, 6) == Col(l, 0) && Col(l, 7) == Col(l, 1)))
            continue;
        Child c;
        c.fact = Col(l, 6);
        c.assy = Col(l, 11);
        c.childFact = Col(l, 6);
        c.child = Col(l, 7);
        c.itemKey = LinePositionText(Col(l, 3), Col(l, 4), Col(l, 5));
        c.descr = DescriptionWords(Col(l, 13), DescriptionLanguage);
        c.spec = SpecificationWords(Col(l, 14), DescriptionLanguage);
        c.hideAssy = Flag(l, 16);
        c.leaf = Col(l, 15) == QLatin1String("L") || Col(l, 15) == QLatin1String("B");
        c.revisions = QStringList{Col(l, 8)};
        // A serial given by the line itself wins and makes one node. Without one, a child with
        // HASSER set gets a node for each key of its SER value: three keys make three nodes of the
        // same assembly.
        if (c.revisions[0].isEmpty() && Flag(l, 17)) {
            const QStringList keys = RevisionKeys(l.value(18).toByteArray());
            if (!keys.isEmpty())
                c.revisions = keys;
        }
        if (Flag(l, 10)) {
            const std::optional<QString> text = ApplicabilityText(l);
            if (!text)
                continue; // not under the serial and model filter
            c.applicability = *text;
        }
        children.push_back(std::move(c));
    }
    return *childMemo.insert(k, std::move(children));
}

void TTreeView::InsertServiceManuals(const QString &key, QTreeWidgetItem *parent) {
    const QString fact = key.section(kTab, 0, 0), assy = key.section(kTab, 1, 1);
    if (CatalogueTableFlags.Has(CatServMaster)) {
        // The link's own columns follow the manual's three; the applicability ones are 8 to 10.
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral(
                "SELECT m.CODE, m.DESCR, m.SPEC, l.* FROM %1SERV_LINK l LEFT JOIN %1SERV_MASTER m ON "
                "m.FACT_NO = l.MASTERFACTNO AND m.CODE = l.CODE WHERE l.FACTNO = ? AND l.ASSYNO = ? ORDER BY "
                "l.ITEMNO, l.POSNO, l.MASTERFACTNO, l.CODE, l.TOPIC")
                .arg(CatalogueSession.SchemaPrefix),
            {fact, assy});
        int sequence = 0;
        for (const QVariantList &row : r.rows) {
            if (!ServiceLinkApplies(row))
                continue;
            // A link without a manual still uses up a number, a filtered one does not: when the
            // second of three passing links has no manual, the other two are numbered 0 and 2.
            const int number = sequence++;
            if (row.value(0).isNull())
                continue; // the manual is not in SERV_MASTER
            QString text;
            if (ViewerOption("Z29") == 0)
                text = Col(row, 0) + QLatin1Char(' ');
            text +=
                CatalogueTableFlags.Has(CatDict) ? GetDictText(Col(row, 1), ViewerOption("UL")) : Col(row, 1);
            if (!Col(row, 2).isEmpty())
                text += QLatin1Char(' ') + Col(row, 2);
            if (!Col(row, 9).isEmpty())
                text += QLatin1Char(' ') + Col(row, 9);
            ++NodeCount;
            // A manual carries the key of its assembly and an empty path key, which is why
            // OnSelect moves to the parent before it writes the history.
            Insert(parent, text, -NodeCount, key, QString::asprintf("%3d", number), QString(), true);
        }
        return;
    }
    if (!CatalogueTableFlags.Has(CatServDb) || !TabServDb1 || TabServDb1->SchemaVariant() != 1)
        return;
    // The eight-column layout: the eighth column describes the link.
    const CatalogueRows r =
        QueryCatalogue(QStringLiteral("SELECT * FROM %1SERVDB WHERE FACTNO = ? AND ASSY_NO = ? ORDER BY "
                                      "ITEM_NO, POS_NO")
                           .arg(CatalogueSession.SchemaPrefix),
                       {fact, assy});
    int sequence = 0;
    for (const QVariantList &row : r.rows) {
        ++NodeCount;
        Insert(parent, Col(row, 7), -NodeCount, key, QString::asprintf("%3d", sequence++), QString(), true);
    }
}

int TTreeView::FillChildren(const QString &key, int depth, QTreeWidgetItem *parent) {
    ++depth;
    // Depth serves as the cycle check: A within B within A descends until the limit is passed, and
    // the 0 returned then ends a full fill at each level above, up to FillTree's message. A lazy
    // fill starts again from 0 at each opening and stops at depth 2, so it follows a cycle only as
    // far as nodes are opened.
    if (depth > DepthLimit) {
        ShowMessageBox(QStringLiteral("There is a cyclic relation around %1 %2")
                           .arg(key.section(kTab, 0, 0), key.section(kTab, 1, 1)),
                       MB_OK | MB_ICONEXCLAMATION, QString());
        return 0;
    }
    InsertServiceManuals(key, parent);
    const bool lazy = IsLazy();
    // Copied: a lazy expansion's fill may read the same assembly again.
    const std::vector<Child> children =
        Children(key.section(kTab, 0, 0), key.section(kTab, 1, 1), key.section(kTab, 2, 2));
    for (const Child &c : children) {
        for (const QString &rev : c.revisions) {
            const QString nodeKey = c.fact + kTab + c.assy + kTab + rev;
            QString text;
            if (ViewerOption("HCT") == 0)
                text = c.fact + QStringLiteral("  ");
            text += c.hideAssy ? QStringLiteral("-") + QString(14, QLatin1Char(' '))
                               : FormatByTemplate(c.assy, c.fact);
            text += QStringLiteral("  ") + QString(2 * depth, QLatin1Char(' ')) + c.descr + QLatin1Char(' ') +
                    c.spec;
            if (!rev.isEmpty())
                text += QLatin1Char(' ') + GetRevisionText(c.childFact, c.child, rev);
            text += c.applicability;
            const QString pathKey = key + kTab + nodeKey + kTab + c.itemKey;
            ++NodeCount;
            const int node = NodeCount;
            // The state N marks a node whose children are not fully loaded; ExpandTreeItem and
            // SelectHistoryPath only test that the state is not empty.
            QTreeWidgetItem *item = Insert(parent, text, node, nodeKey,
                                           lazy && !c.leaf ? QStringLiteral("N") : QString(), pathKey, false);
            if (HistoryPresent && key.section(kTab, 0, 2) == PathParentKey && nodeKey == PathChildKey &&
                c.itemKey == PathItemKey)
                ReselectNode = node;
            // A leaf gets neither sub-assemblies nor manuals, as both are added by the
            // FillChildren call skipped here.
            if (c.leaf)
                continue;
            if (lazy) {
                // Two levels per pass: one child is enough to make a node expandable.
                if (depth >= 2)
                    return 1;
                FillChildren(nodeKey, depth, item);
            } else if (!FillChildren(nodeKey, depth, item)) {
                return 0;
            }
        }
    }
    return 1;
}

void TTreeView::ExpandTreeItem(QTreeWidgetItem *item) {
    // Manuals have negative numbers and loaded nodes an empty state, so neither is filled here;
    // the root, which FillTree has already filled, is not either.
    const int n = NodeOf(item);
    if (!IsLazy() || n <= 0 || NodeStates.value(n).isEmpty())
        return;
    NodeStates[n].clear();
    // The old children's numbers are not used again.
    std::function<void(QTreeWidgetItem *)> forget = [&](QTreeWidgetItem *parent) {
        for (int i = 0; i < parent->childCount(); ++i) {
            const int number = std::abs(NodeOf(parent->child(i)));
            if (number < NodeHandles.size())
                NodeHandles[number] = nullptr;
            forget(parent->child(i));
        }
    };
    // The numbers are read from the children themselves, so this has to come before they are
    // deleted. The whole set is then built anew, because the earlier pass may have stopped at the
    // first expandable child.
    forget(item);
    qDeleteAll(item->takeChildren());
    FillChildren(NodeKeys.value(n), 0, item);
}

bool TTreeView::ConfirmLongExpansion() {
    if (!CatalogueSession.IsSql)
        return true;
    return ShowMessageBox(QStringLiteral("Expanding may take a LONG time!\n\nIs it OK to expand?"),
                          MB_YESNO | MB_ICONQUESTION, QStringLiteral("Warning")) == IDYES;
}

void TTreeView::ExpandToLevel(int level, QTreeWidgetItem *item) {
    if (!item)
        return;
    // The recursion opens levels above ExpandLevel and closes the one equal to it: with 2, the
    // root at 0 and the nodes at 1 open, while those at 2 are closed and hide what lies below
    // them.
    const bool collapse = level == ExpandLevel;
    QTreeWidgetItem *parent = item->parent();
    QList<QTreeWidgetItem *> siblings;
    const int count = parent ? parent->childCount() : Tree->topLevelItemCount();
    for (int i = parent ? parent->indexOfChild(item) : Tree->indexOfTopLevelItem(item); i >= 0 && i < count;
         ++i)
        siblings.append(parent ? parent->child(i) : Tree->topLevelItem(i));
    for (QTreeWidgetItem *it : siblings) {
        if (it->childCount() == 0)
            continue;
        it->setExpanded(!collapse); // a lazy node loads its children here
        // The child is fetched only after setExpanded, since a lazy load replaces the children. If
        // none came back, child(0) is null and the call returns at once.
        if (level + 1 <= ExpandLevel)
            ExpandToLevel(level + 1, it->child(0));
    }
}

void TTreeView::OnExpandLevel(int level) {
    ExpandLevel = level;
    QTreeWidgetItem *selected = Tree->currentItem();
    QTreeWidgetItem *root = Tree->topLevelItem(0);
    if (level >= 3 && !ConfirmLongExpansion())
        return;
    ExpandToLevel(0, root);
    QTreeWidgetItem *target = selected ? selected : root;
    if (target) {
        Tree->setCurrentItem(target);
        if (level >= 2)
            Tree->scrollToItem(target);
    }
    Tree->setFocus();
    ProfileWriteInt(QStringLiteral("TV"), QStringLiteral("IE"), ExpandLevel);
}

void TTreeView::OnSelect() {
    QTreeWidgetItem *item = Tree->currentItem();
    if (!item || !view)
        return;
    if (NodeOf(item) < 0) {
        TreeServiceLinkChosen = 1;
        item = item->parent();
        if (!item)
            return;
    } else {
        TreeServiceLinkChosen = 0;
    }
    const int n = NodeOf(item);
    const QString key = NodeKeys.value(n);
    ItemHistoryList &history = view->ItemHistory();
    history.Clear();
    // The root's path key is empty and is not counted. With B chosen under A under the root, the
    // entries become A, B and count rises by 2; with the root chosen there is one empty entry and
    // count does not rise.
    history.entries.prepend(NodePathKeys.value(n));
    if (n > 1)
        ++history.count;
    for (QTreeWidgetItem *a = item->parent(); a; a = a->parent())
        if (NodeOf(a) > 1) {
            history.entries.prepend(NodePathKeys.value(NodeOf(a)));
            ++history.count;
        }
    // The view shows the node within the same top level: the tree keeps its nodes (a component catalogued
    // on its own becomes a top level, and the tree is built from it).
    view->Navigate(52, key);
    // The view takes the link by its place among the assembly's links (the node's state).
    if (TreeServiceLinkChosen)
        view->PostViewCommand(16196);
}

void TTreeView::SelectHistoryPath() {
    if (!view)
        return;
    const ItemHistoryList &history = view->ItemHistory();
    int found = 0;
    if (history.count <= 0) {
        found = 1;
    } else {
        // Children are numbered after their parent, so each search goes on behind the last match.
        // In a lazy tree with root 1, A 2 and its child 3, B 4 and its child 5, take the path B,
        // B1: B matches at 4, and opening it drops 5 and adds B1 as 6. The next search starts at
        // 5, passes over it and ends at 6.
        int start = 1;
        for (int e = 0; e < history.count && e < history.entries.size(); ++e) {
            int j = start;
            // A dropped node keeps its path key, which can equal that of its replacement; the null
            // handle tells the two apart.
            while (j <= NodeCount && (!NodeHandles.value(j) || NodePathKeys.value(j) != history.entries[e]))
                ++j;
            // The deepest node matched so far stays the target. If not even the first entry
            // matched, found is 0 and the current node is left as it is.
            if (j > NodeCount)
                break;
            found = j;
            if (IsLazy() && !NodeStates.value(j).isEmpty()) {
                NodeHandles.value(j)->setExpanded(true); // loads the children
                NodeStates[j].clear();
            }
            start = j + 1;
        }
    }
    if (found > 0 && NodeHandles.value(found)) {
        Tree->setCurrentItem(NodeHandles.value(found));
        Tree->scrollToItem(NodeHandles.value(found));
    }
    Tree->setFocus();
}
