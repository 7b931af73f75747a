// Journeys of the searches that hand the viewer an assembly: the serial-number search asks the revision
// of the assembly it found, and the service-manual search of the top-levels viewer lists only the
// manuals whose links the tree accepts and takes the accepted link.
#include "tests/support/journey.h"

#include "data/lookups.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/part_criteria_dlg.h"
#include "dialogs/part_selection_dlg.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/revisions_dlg.h"
#include "dialogs/search_dlg.h"
#include "dialogs/serial_dlgs.h"
#include "dialogs/service_manual_search_dlg.h"
#include "dialogs/table_browse_dlg.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Click;
using journey::Journey;
using journey::Key;
using journey::Number;
using journey::PastTheProgress;
using journey::Program;
using journey::Step;

const QChar kTab(QLatin1Char('\t'));

// ---- the serial-number search

// An assembly with revisions that the serial-number search finds, and the first serial number of its
// ranges.
struct SerialAssembly {
    QString key, serial;
};
SerialAssembly FoundBySerial() {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT n.FACTNO, n.ASSY_NO, MIN(n.FROMSN) FROM %SSEARCHSN n JOIN %SSSE s ON s.FACTNO = n.FACTNO AND "
        "s.ASSY_NO = n.ASSY_NO WHERE s.HASSER = 'T' GROUP BY n.FACTNO, n.ASSY_NO ORDER BY n.FACTNO, "
        "n.ASSY_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    return {Key(r), r.rows.front().value(2).toString().trimmed()};
}

// Another assembly with revisions and one drawing, which no serial number finds: where the viewer is.
QString OtherAssemblyWithRevisions(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT s.FACTNO, s.ASSY_NO FROM %SSSE s JOIN %SSSEDRAW d ON d.FACTNO = s.FACTNO AND d.ASSY_NO = "
        "s.ASSY_NO WHERE s.HASSER = 'T' AND NOT EXISTS (SELECT 1 FROM %SSEARCHSN n WHERE n.FACTNO = "
        "s.FACTNO AND n.ASSY_NO = s.ASSY_NO) GROUP BY s.FACTNO, s.ASSY_NO HAVING COUNT(*) = 1 ORDER BY "
        "s.FACTNO, s.ASSY_NO")));
}

// The titles of the Revisions dialogs of the journey, in order.
QStringList &RevisionTitles() {
    static QStringList titles;
    return titles;
}

const Answer SearchBySerial = [](QWidget *w) {
    auto *search = qobject_cast<TSearchDlg *>(w);
    ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
    Click(search, TSearchDlg::kSerialId);
};

// The first serial number of the found assembly, "Start of Field": its range and the top level's
// first range both hold it, so the result list opens.
const Answer SerialOfTheFoundAssembly = [](QWidget *w) {
    auto *dlg = qobject_cast<TSerialSearchDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the serial-number dialog: " << w->metaObject()->className();
    FindControl<QLineEdit>(dlg, TSerialSearchDlg::kSerialId)->setText(FoundBySerial().serial);
    Click(dlg, TSerialSearchDlg::kModeIds[0]);
    dlg->accept();
};

const Answer ChooseTheFoundAssembly = [](QWidget *w) {
    auto *grid = qobject_cast<TTableBrowseDlg *>(w);
    ASSERT_NE(grid, nullptr) << "not the serial-number list: " << w->metaObject()->className();
    const QString wanted = FoundBySerial().key;
    ASSERT_GE(grid->Grid()->GetMaxRows(), 2) << "the list should hold the top level's range too";
    for (int row = 1; row <= grid->Grid()->GetMaxRows(); ++row) {
        if (Number(grid->Pager().KeyOf(row)) == wanted) {
            grid->Pager().Highlight(row);
            Click(grid, TTableBrowseDlg::kSelectId);
            return;
        }
    }
    ADD_FAILURE() << "the list has no range of " << wanted.toStdString();
    grid->close();
};

// Notes the title and takes the second revision.
const Answer SecondRevision = [](QWidget *w) {
    auto *dlg = qobject_cast<TRevisionsDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the Revisions dialog: " << w->metaObject()->className();
    RevisionTitles().append(dlg->windowTitle());
    auto *list = FindControl<QListWidget>(dlg, TRevisionsDlg::kListId);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->count(), 2);
    list->setCurrentRow(1);
    dlg->accept();
};

// Showing the starting assembly asks for its revision.
const Answer FirstRevision = [](QWidget *w) {
    ASSERT_NE(qobject_cast<TRevisionsDlg *>(w), nullptr)
        << "not the Revisions dialog: " << w->metaObject()->className();
    static_cast<QDialog *>(w)->accept();
};

// The start of a Revisions dialog's title for an assembly: its manufacturer and formatted number.
QString RevisionTitleOf(const QString &key) {
    return key.section(kTab, 0, 0) + QStringLiteral("  ") +
           FormatByTemplate(key.section(kTab, 1, 1), key.section(kTab, 0, 0));
}

// ---- the service-manual search and the tree

// Which manuals the tree of a top level accepts: those without links, and those with a link to an
// assembly under the top level or to a top level.
struct ManualTree {
    QString top;                     // FACTNO, tab, number of the top level
    QString outside;                 // a manual (FACTNO, tab, code) the tree does not accept
    QMap<QString, QString> accepted; // manual -> the link taken (empty for a manual without links)
    QMap<QString, int> linkCount;    // manual -> its links
    QStringList all;                 // every manual
};

ManualTree TreeOfManuals(bool wantOutside) {
    ManualTree t;
    QSet<QString> tops;
    const CatalogueRows product =
        Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SPRODUCT ORDER BY FACTNO, ASSY_NO"));
    for (int i = 0; i < int(product.rows.size()); ++i)
        tops.insert(Key(product, i));
    QMultiMap<QString, QString> children;
    const CatalogueRows structure =
        Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO, FACTNOCHIL, PCS_NO FROM %SSSESSE"));
    for (const QVariantList &r : structure.rows)
        children.insert(r.value(0).toString().trimmed() + kTab + r.value(1).toString().trimmed(),
                        r.value(2).toString().trimmed() + kTab + r.value(3).toString().trimmed());
    const CatalogueRows masters =
        Program::Query(QStringLiteral("SELECT FACT_NO, CODE FROM %SSERV_MASTER ORDER BY FACT_NO, CODE"));
    for (int i = 0; i < int(masters.rows.size()); ++i)
        t.all.append(Key(masters, i));
    QMap<QString, QStringList> links;
    const CatalogueRows l = Program::Query(
        QStringLiteral("SELECT MASTERFACTNO, CODE, FACTNO, ASSYNO FROM %SSERV_LINK ORDER BY MASTERFACTNO, "
                       "CODE, FACTNO, ASSYNO, ITEMNO, POSNO"));
    for (const QVariantList &r : l.rows)
        links[r.value(0).toString().trimmed() + kTab + r.value(1).toString().trimmed()].append(
            r.value(2).toString().trimmed() + kTab + r.value(3).toString().trimmed());

    const CatalogueRows kindT = Program::Query(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSE WHERE ISPROD = 'T' ORDER BY FACTNO, ASSY_NO"));
    for (int i = 0; i < int(kindT.rows.size()); ++i) {
        const QString top = Key(kindT, i);
        QSet<QString> under{top};
        QStringList open{top};
        while (!open.isEmpty())
            for (const QString &c : children.values(open.takeFirst()))
                if (!under.contains(c)) {
                    under.insert(c);
                    open.append(c);
                }
        ManualTree candidate = t;
        candidate.top = top;
        for (const QString &m : t.all) {
            const QStringList &ml = links[m];
            candidate.linkCount[m] = int(ml.size());
            if (ml.isEmpty()) {
                candidate.accepted[m] = QString();
                continue;
            }
            bool taken = false;
            for (const QString &a : ml)
                if (under.contains(a) || tops.contains(a)) {
                    candidate.accepted[m] = a;
                    taken = true;
                    break;
                }
            if (!taken && candidate.outside.isEmpty())
                candidate.outside = m;
        }
        if (!wantOutside || !candidate.outside.isEmpty())
            return candidate;
    }
    return t;
}

// The viewer of top levels on the top level whose tree leaves a manual out.
const Step OpenTopLevel = {0, {}, [](Program &p) {
                               qApp->setProperty("journeyManualChosen", QString());
                               qApp->setProperty("journeyManualLink", QString());
                               const ManualTree t = TreeOfManuals(true);
                               ASSERT_FALSE(t.top.isEmpty())
                                   << "no top level leaves a manual with links outside its tree";
                               ASSERT_TRUE(p.OpenTopLevel(t.top));
                               ASSERT_EQ(Number(p.View()->CurrentItemKey), t.top);
                           }};

// Every manual in description order, through &List.
const Answer ListEveryManual = [](QWidget *w) {
    auto *dlg = qobject_cast<TServiceManualSearchDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the manual search: " << w->metaObject()->className();
    dlg->SetOrder(1);
    dlg->TypedEdit()->clear();
    dlg->ContainsEdit()->clear();
    Click(dlg, TServiceManualSearchDlg::kListId);
};

// The manuals a mode-16 list shows (FACTNO, tab, code) and the link of each row's key.
QMap<QString, QString> ListedManuals(TRelationListDlg *dlg) {
    QMap<QString, QString> listed;
    for (int row = 1; row <= dlg->Grid()->GetMaxRows(); ++row) {
        const QString key = dlg->Grid()->GetData(1, row);
        listed.insert(key.section(kTab, 0, 1), key.section(kTab, 2, 3).trimmed());
    }
    return listed;
}

QString Joined(const QStringList &keys) {
    return QStringList(keys).replaceInStrings(kTab, QStringLiteral(" ")).join(QStringLiteral(", "));
}

// The tree's list: exactly the accepted manuals, each with the link the tree took; then the row of a
// manual with several links is chosen (the tree's link is taken without the list of links).
const Answer TreeListOfManuals = [](QWidget *w) {
    auto *dlg = qobject_cast<TRelationListDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the manuals list: " << w->metaObject()->className();
    ASSERT_EQ(dlg->Mode(), 16);
    const ManualTree t = TreeOfManuals(true);
    const QMap<QString, QString> listed = ListedManuals(dlg);
    EXPECT_FALSE(listed.contains(t.outside)) << t.outside.toStdString() << " is listed outside the tree";
    EXPECT_EQ(Joined(listed.keys()).toStdString(), Joined(t.accepted.keys()).toStdString());
    QString several;
    for (auto it = t.accepted.cbegin(); it != t.accepted.cend(); ++it) {
        if (!listed.contains(it.key()))
            continue;
        EXPECT_EQ(listed.value(it.key()).toStdString(), it.value().toStdString())
            << "the link of " << it.key().toStdString();
        if (several.isEmpty() && t.linkCount.value(it.key()) > 1)
            several = it.key();
    }
    qApp->setProperty("journeyManualChosen", several);
    qApp->setProperty("journeyManualLink", t.accepted.value(several));
    for (int row = 1; row <= dlg->Grid()->GetMaxRows() && !several.isEmpty(); ++row)
        if (dlg->Grid()->GetData(1, row).section(kTab, 0, 1) == several) {
            emit dlg->Grid()->Click(2, row);
            return;
        }
    dlg->OnQuit();
};

// Outside tree mode every manual is listed.
const Answer ClassicListOfManuals = [](QWidget *w) {
    auto *dlg = qobject_cast<TRelationListDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the manuals list: " << w->metaObject()->className();
    ASSERT_EQ(dlg->Mode(), 16);
    const ManualTree t = TreeOfManuals(false);
    EXPECT_EQ(Joined(ListedManuals(dlg).keys()).toStdString(), Joined(t.all).toStdString());
    dlg->OnQuit();
};

// The first word of the first part's description, as the dictionary gives it.
QString WordOfADescription() {
    const CatalogueRows r =
        Program::Query(QStringLiteral("SELECT d.DESC0 FROM %SPCS p JOIN %SDICT d ON d.CODE = p.DESCR WHERE "
                                      "d.DESC0 <> '' ORDER BY p.FACTNO, "
                                      "p.PCS_NO"));
    return r.rows.empty()
               ? QString()
               : r.rows[0].value(0).toString().section(QRegularExpression(QStringLiteral("[ ,]")), 0, 0);
}

// Search > List with Desc. contains filled; the list is answered next, then the search is left.
const Answer ListByDescription = [](QWidget *w) {
    auto *search = qobject_cast<TSearchDlg *>(w);
    ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
    const QString word = WordOfADescription();
    ASSERT_FALSE(word.isEmpty()) << "no part has a description";
    FindControl<QLineEdit>(search, TSearchDlg::kDescId)->setText(word.toLower());
    Click(search, TSearchDlg::kListId);
    search->reject();
};

// Every part listed holds the word, in its description or specification.
const Answer EveryListedPartHoldsTheWord = [](QWidget *w) {
    auto *list = qobject_cast<TPartBrowseDlg *>(w);
    ASSERT_NE(list, nullptr) << "not the parts list: " << w->metaObject()->className();
    const QString word = WordOfADescription();
    TSpread *grid = list->Grid();
    ASSERT_GE(grid->GetMaxRows(), 1) << "nothing listed for " << word.toStdString();
    for (int row = 1; row <= grid->GetMaxRows(); ++row) {
        QStringList cells;
        for (int col = 1; col <= grid->GetMaxCols(); ++col)
            cells << grid->GetData(col, row);
        if (cells.join(QLatin1Char('|')).trimmed().isEmpty())
            continue; // the page's empty rows
        EXPECT_TRUE(cells.join(QLatin1Char('|')).contains(word, Qt::CaseInsensitive))
            << "row " << row << ": " << cells.join(QLatin1Char('|')).toStdString();
    }
    Click(list, TBrowseDlgBase::kQuitId);
};

// ---- Parts Selection on a text criterion

// The first three characters of the last part's number: a criterion some parts meet and many do not.
QString PartNumberStart() {
    const CatalogueRows r = Program::Query(
        QStringLiteral("SELECT PCS_NO FROM %SPCS WHERE PCS_NO <> '' ORDER BY FACTNO DESC, PCS_NO DESC"));
    return r.rows.empty() ? QString() : r.rows[0].value(0).toString().left(3);
}

// Parts Selection's criteria: Part No starting with those characters, the columns as they come.
const Answer PartNumberStartsWith = [](QWidget *w) {
    auto *criteria = qobject_cast<TPartCriteriaDlg *>(w);
    ASSERT_NE(criteria, nullptr) << "not the criteria: " << w->metaObject()->className();
    ASSERT_TRUE(journey::ChooseCriteriaOperator(criteria, PropPartNo, OpStartWith));
    FindControl<QLineEdit>(criteria, TPartCriteriaDlg::kValueId + PropPartNo)
        ->setText(PartNumberStart().toLower());
    journey::AcceptAndClose(criteria);
};

// The report lists every part whose number starts so, and no other, with its specification in words.
const Answer ReportHoldsThePartsAndTheirWords = [](QWidget *w) {
    auto *report = qobject_cast<TPartSelectionDlg *>(w);
    ASSERT_NE(report, nullptr) << "not the report: " << w->metaObject()->className();
    const QString start = PartNumberStart();
    const CatalogueRows expected = Program::Query(
        QStringLiteral(
            "SELECT p.FACTNO, p.PCS_NO, COALESCE(NULLIF(d.DESC0, ''), p.SPEC) FROM %SPCS p LEFT JOIN "
            "%SDICT d ON d.CODE = p.SPEC WHERE lower(substr(p.PCS_NO, 1, 3)) = ? ORDER BY p.FACTNO, "
            "p.PCS_NO"),
        {start.toLower()});
    ASSERT_GT(expected.rows.size(), 0u);
    TSpread *grid = report->Grid();
    int spec = -1;
    for (int c = 2; c <= report->ColumnCount(); ++c)
        if (grid->GetData(c, 0) == QStringLiteral("Specification"))
            spec = c;
    ASSERT_GT(spec, 0) << "no Specification column";
    ASSERT_EQ(report->RowCount(), int(expected.rows.size())) << "parts starting with " << start.toStdString();
    for (int row = 1; row <= report->RowCount(); ++row) {
        const QVariantList &e = expected.rows[size_t(row - 1)];
        EXPECT_EQ(grid->GetData(1, row).toStdString(),
                  (e.value(0).toString() + kTab + e.value(1).toString()).toStdString())
            << "row " << row;
        EXPECT_EQ(grid->GetData(spec, row).toStdString(), e.value(2).toString().toStdString())
            << "row " << row;
    }
    report->done(IDOK);
};

// ---- the Search dialog's list in the top-levels viewer

// The items under a top level (FACTNO, tab, number), through the structure of assemblies and of parts.
QSet<QString> ItemsUnder(const QString &top) {
    QMultiMap<QString, QString> children;
    for (const char *table : {"SSESSE", "PCSSSE"}) {
        const CatalogueRows lines = Program::Query(
            QStringLiteral("SELECT FACTNO, ASSY_NO, FACTNOCHIL, PCS_NO FROM %S") + QLatin1String(table));
        for (const QVariantList &r : lines.rows)
            children.insert(r.value(0).toString().trimmed() + kTab + r.value(1).toString().trimmed(),
                            r.value(2).toString().trimmed() + kTab + r.value(3).toString().trimmed());
    }
    QSet<QString> under{top};
    QStringList open{top};
    while (!open.isEmpty())
        for (const QString &c : children.values(open.takeFirst()))
            if (!under.contains(c)) {
                under.insert(c);
                open.append(c);
            }
    return under;
}

// The top level with the fewest parts under it that still has some: the list of the whole catalogue
// cannot pass for its list.
QString SmallTopLevel() {
    const CatalogueRows product =
        Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SPRODUCT ORDER BY FACTNO, ASSY_NO"));
    QString best;
    qsizetype fewest = 0;
    for (int i = 0; i < int(product.rows.size()); ++i) {
        const qsizetype n = ItemsUnder(Key(product, i)).size();
        if (n > 1 && (best.isEmpty() || n < fewest)) {
            best = Key(product, i);
            fewest = n;
        }
    }
    return best;
}

const Step OpenSmallTopLevel = {0, {}, [](Program &p) {
                                    const QString top = SmallTopLevel();
                                    ASSERT_FALSE(top.isEmpty()) << "no top level with parts";
                                    ASSERT_TRUE(p.OpenTopLevel(top));
                                    ASSERT_EQ(Number(p.View()->TopLevelKey), top);
                                }};

// Search > an order > List with nothing typed; the list is answered next, then the search is left.
Answer ListInOrder(int order) {
    return [order](QWidget *w) {
        auto *search = qobject_cast<TSearchDlg *>(w);
        ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
        Click(search, TSearchDlg::kOrderIds[order]);
        FindControl<QLineEdit>(search, TSearchDlg::kNumberId)->clear();
        Click(search, TSearchDlg::kListId);
        search->reject();
    };
}

// Every part the list shows lies under the top level on view.
const Answer EveryListedPartIsUnderTheTopLevel = [](QWidget *w) {
    auto *list = qobject_cast<TPartBrowseDlg *>(w);
    ASSERT_NE(list, nullptr) << "not the parts list: " << w->metaObject()->className();
    const QSet<QString> under = ItemsUnder(SmallTopLevel());
    int listed = 0;
    for (int row = 1; row <= list->Grid()->GetMaxRows(); ++row) {
        const QString key = list->Pager().KeyOf(row);
        if (key.isEmpty())
            continue;
        ++listed;
        EXPECT_TRUE(under.contains(Number(key))) << "row " << row << ": " << key.toStdString();
    }
    EXPECT_GT(listed, 0) << "nothing listed";
    Click(list, TBrowseDlgBase::kQuitId);
};

Journey ListKeepsTheTopLevel(const char *name, int order) {
    return {name,
            {},
            {},
            {OpenSmallTopLevel, {16191, {ListInOrder(order), EveryListedPartIsUnderTheTopLevel}, {}}},
            {}};
}

QString AnyAssembly(Program &) {
    return Key(journey::OneDrawingAssemblies());
}

// ---- a part searched twice

// A part used on one line only, of an assembly without revisions that has several drawing pages: the
// search shows that assembly, whose page is then chosen.
QString PartOfAnAssemblyWithPages() {
    return Key(Program::Query(QStringLiteral(
        "SELECT l.FACTNOCHIL, l.PCS_NO FROM %SPCSSSE l JOIN %SPCS p ON p.FACTNO = l.FACTNOCHIL AND p.PCS_NO "
        "= "
        "l.PCS_NO JOIN %SSSE s ON s.FACTNO = l.FACTNO AND s.ASSY_NO = l.ASSY_NO WHERE p.ISASSY <> 'T' AND "
        "l.ITEM_SET = '' AND COALESCE(s.HASSER, 'F') <> 'T' AND (SELECT COUNT(*) FROM %SPCSSSE u WHERE "
        "u.FACTNOCHIL = l.FACTNOCHIL AND u.PCS_NO = l.PCS_NO) = 1 AND (SELECT COUNT(*) FROM %SSSEDRAW d "
        "WHERE d.FACTNO = l.FACTNO AND d.ASSY_NO = l.ASSY_NO) > 1 ORDER BY l.FACTNOCHIL, l.PCS_NO")));
}

QString AssemblyOf(const QString &part) {
    return Key(Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SPCSSSE WHERE FACTNOCHIL = ? AND "
                                             "PCS_NO = ?"),
                              {part.section(kTab, 0, 0), part.section(kTab, 1, 1)}));
}

// The part's manufacturer and number in the Search dialog, then OK.
const Answer SearchThePart = [](QWidget *w) {
    auto *search = qobject_cast<TSearchDlg *>(w);
    ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
    const QString part = PartOfAnAssemblyWithPages();
    search->ShowItem(part.section(kTab, 0, 0), part.section(kTab, 1, 1));
    Click(search, IDOK);
};

// The page choice of a load: a page must be chosen (no Quit); the last page is taken.
const Answer LastPageMustBeChosen = [](QWidget *w) {
    auto *dlg = qobject_cast<TRelationListDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the drawing list: " << w->metaObject()->className();
    auto *quit = FindControl<QAbstractButton>(dlg, TRelationListDlg::kQuitId);
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(quit->isHidden()) << "the page choice of a load offers Quit";
    const int rows = dlg->Grid()->GetMaxRows();
    ASSERT_GE(rows, 2);
    dlg->Grid()->SetActiveCell(2, rows);
    dlg->OnSelect();
};

// Each search of the part asks for the page of its assembly and shows the page chosen.
Step SearchThePartAndChooseThePage() {
    return {16191, {SearchThePart, LastPageMustBeChosen}, [](Program &p) {
                const QString part = PartOfAnAssemblyWithPages();
                EXPECT_EQ(Number(p.View()->CurrentItemKey).toStdString(), AssemblyOf(part).toStdString());
                const CatalogueRows pages = Program::Query(
                    QStringLiteral("SELECT COUNT(*) FROM %SSSEDRAW WHERE FACTNO = ? AND ASSY_NO = ?"),
                    {AssemblyOf(part).section(kTab, 0, 0), AssemblyOf(part).section(kTab, 1, 1)});
                ASSERT_FALSE(pages.rows.empty());
                EXPECT_EQ(p.View()->CurrentPage, pages.rows[0].value(0).toInt());
            }};
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        // A part number searched a second time is shown as the first time: both searches show the
        // part's assembly and ask which of its pages to show.
        {"PartSearchedTwiceAsksForThePageBothTimes",
         AnyAssembly,
         {},
         {SearchThePartAndChooseThePage(), SearchThePartAndChooseThePage()},
         {}},
        // Search > Serial No on an assembly with revisions, the found one chosen in the result list:
        // the revision asked is the found assembly's, and the viewer ends on it.
        {"SerialSearchAsksTheRevisionOfTheAssemblyFound",
         OtherAssemblyWithRevisions,
         {},
         {{0,
           {},
           [](Program &) {
               RevisionTitles().clear();
               ASSERT_FALSE(FoundBySerial().key.isEmpty()) << "no assembly with revisions has a serial range";
           }},
          {16191,
           {SearchBySerial, SerialOfTheFoundAssembly, ChooseTheFoundAssembly, SecondRevision, SecondRevision},
           {}}},
         [](Program &p) {
             const QString found = FoundBySerial().key;
             ASSERT_FALSE(RevisionTitles().isEmpty()) << "no revision was asked";
             EXPECT_TRUE(RevisionTitles().first().startsWith(RevisionTitleOf(found)))
                 << "asked for " << RevisionTitles().first().toStdString();
             EXPECT_EQ(Number(p.View()->CurrentItemKey).toStdString(), found.toStdString());
             EXPECT_FALSE(p.View()->CurrentItemKey.section(kTab, 2).isEmpty()) << "shown without a revision";
         },
         false,
         {FirstRevision}},
        // In the top-levels viewer the manual list leaves out a manual whose links all lie outside the
        // tree, and a manual with several links is taken at the link the tree accepted (the list of its
        // links does not open: no answer is armed for it).
        {"ManualSearchInTreeModeFollowsTheTree",
         {},
         {},
         {OpenTopLevel,
          {33100,
           {ListEveryManual, TreeListOfManuals},
           [](Program &) {
               EXPECT_FALSE(qApp->property("journeyManualChosen").toString().isEmpty())
                   << "no manual with several links in the tree";
           }}},
         // The viewer ends on the assembly of the link the tree took, or, when that is another top level,
         // stays on the top level it shows.
         [](Program &p) {
             const QString link = qApp->property("journeyManualLink").toString();
             ASSERT_FALSE(link.isEmpty());
             const QString top = TreeOfManuals(true).top;
             const bool otherTop =
                 link != top && !Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SPRODUCT WHERE "
                                                               "FACTNO = ? AND ASSY_NO = ?"),
                                                {link.section(kTab, 0, 0), link.section(kTab, 1, 1)})
                                     .rows.empty();
             EXPECT_EQ(Number(p.View()->CurrentItemKey).toStdString(), (otherTop ? top : link).toStdString());
             EXPECT_EQ(Number(p.View()->TopLevelKey).toStdString(), top.toStdString());
         }},
        // Search > List with Desc. contains lists only parts whose description or specification holds
        // the text, in the dictionary's words.
        {"DescContainsListsOnlyPartsHoldingTheText",
         AnyAssembly,
         {},
         {{16191, {ListByDescription, EveryListedPartHoldsTheWord}, {}}},
         {}},
        // Parts Selection with Part No starting with a text lists exactly the parts whose number starts
        // so, in key order, each with its specification in the dictionary's words.
        {"PartsSelectionOnATextCriterionListsExactlyThoseParts",
         AnyAssembly,
         {},
         {{16156,
           {PartNumberStartsWith, journey::AcceptAsItComes,
            PastTheProgress({ReportHoldsThePartsAndTheirWords})},
           {}}},
         {}},
        // In the top-levels viewer, Search > List lists the parts under the top level in every order.
        ListKeepsTheTopLevel("SearchListInManufacturerOrderKeepsTheTopLevel", 0),
        ListKeepsTheTopLevel("SearchListInAlphabeticOrderKeepsTheTopLevel", 1),
        ListKeepsTheTopLevel("SearchListInNumericOrderKeepsTheTopLevel", 3),
        {"ManualSearchOutsideTreeModeListsEveryManual",
         AnyAssembly,
         {},
         {{33100, {ListEveryManual, ClassicListOfManuals}, {}}},
         {}},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(SearchesJourney, Table());

} // namespace
