// A part's specification stored longer than its field, in a catalogue whose dictionary holds an over-long
// text too: the parts list row of the part and its hotspot's menu show the specification cut to the
// field's width (the value, being no dictionary code, as stored), and each over-long field is named in a
// message, also the one met only after the message for the first had been shown. The specification used
// to vanish from both, and only the dictionary's field was named.
#include "tests/support/copy_database.h"
#include "tests/support/journey.h"

#include "platform/widgets/print_setup.h"
#include "print/print_dialogs.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using journey::Program;
using support::Backend;

// What the change made: the assembly showing the part, the part, another assembly without it, and the
// width its specification is read at.
struct Changed {
    QString assembly, part, other;
    int specWidth = 0, descriptionWidth = 0;
};

// Assemblies of one drawing page whose lines name a part with a specification, in key order.
const char *const kLinesOfOnePageAssemblies =
    "SELECT l.FACTNO, l.ASSY_NO, l.FACTNOCHIL, l.PCS_NO, p.DESCR FROM %SPCSSSE l JOIN %SPCS p ON p.FACTNO = "
    "l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO WHERE p.SPEC <> '' AND l.ITEM_SET = '' AND l.FACTNO || '/' || "
    "l.ASSY_NO IN (SELECT FACTNO || '/' || ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(*) = "
    "1) ORDER BY l.FACTNO, l.ASSY_NO, l.ITEM_NO";

// The part's SPEC and its description's DESC0 made longer than their fields. On the server the columns
// become unbounded texts, read at the program's width for texts of no declared width.
std::string MakeOverlong(const QString &folder, const QString &schema, Changed &out, bool everyRow = false) {
    support::CopyDatabase db(folder, schema);
    QSqlQuery &q = db.Query();
    db.Run(QString::fromLatin1(kLinesOfOnePageAssemblies));
    QString factNo, part, code;
    while (db.Why().empty() && q.next()) {
        const QString assembly = q.value(0).toString() + QLatin1Char('\t') + q.value(1).toString();
        if (out.assembly.isEmpty()) {
            out.assembly = assembly;
            factNo = q.value(2).toString();
            part = q.value(3).toString();
            code = q.value(4).toString();
            out.part = factNo + QLatin1Char('\t') + part;
        }
    }
    q.finish();
    if (out.assembly.isEmpty())
        return "no assembly of one drawing names a part with a specification";
    // Another assembly of one drawing that does not use the part.
    db.Run(
        QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(*) = 1 "
                       "ORDER BY FACTNO, ASSY_NO"));
    QStringList candidates;
    while (db.Why().empty() && q.next())
        candidates << q.value(0).toString() + QLatin1Char('\t') + q.value(1).toString();
    q.finish();
    for (const QString &c : candidates) {
        db.Run(QStringLiteral(
                   "SELECT COUNT(*) FROM %SPCSSSE WHERE FACTNO = ? AND ASSY_NO = ? AND FACTNOCHIL = ? "
                   "AND PCS_NO = ?"),
               {c.section(QLatin1Char('\t'), 0, 0), c.section(QLatin1Char('\t'), 1, 1), factNo, part});
        if (db.Why().empty() && q.next() && q.value(0).toInt() == 0) {
            out.other = c;
            break;
        }
    }
    q.finish();
    if (out.other.isEmpty())
        return "every assembly of one drawing uses the part";
    const bool pg = db.IsServer();
    if (pg) {
        db.Run(QStringLiteral("ALTER TABLE %SPCS ALTER COLUMN SPEC TYPE TEXT"));
        db.Run(QStringLiteral("ALTER TABLE %SDICT ALTER COLUMN DESC0 TYPE TEXT"));
    }
    // The specification, no dictionary code, is shown as stored cut to its field's width on both.
    out.specWidth = 30;
    out.descriptionWidth = pg ? 254 : 45;
    db.Run(QStringLiteral("UPDATE %SPCS SET SPEC = ? WHERE FACTNO = ? AND PCS_NO = ?"),
           {QString(pg ? 300 : 108, QLatin1Char('S')), factNo, part});
    db.Run(QStringLiteral("UPDATE %SDICT SET DESC0 = ? WHERE CODE = ?"),
           {QString(pg ? 300 : 110, QLatin1Char('D')), code});
    if (everyRow) {
        // Every text of both fields over its width, from the tables' first rows on.
        db.Run(QStringLiteral("UPDATE %SPCS SET SPEC = SPEC || ? WHERE SPEC NOT LIKE 'S%'"),
               {QString(pg ? 300 : 108, QLatin1Char('s'))});
        db.Run(QStringLiteral("UPDATE %SDICT SET DESC0 = DESC0 || ? WHERE DESC0 NOT LIKE 'DDD%'"),
               {QString(pg ? 300 : 110, QLatin1Char('d'))});
    }
    return db.Why();
}

// The message boxes that name over-long fields.
QStringList FieldBoxes(Program &p) {
    return p.Boxes().filter(QStringLiteral("longer than their fields"));
}

// The cells of the parts-list rows that show the changed specification (a run of its letter).
QString SpecificationRows(Program &p) {
    auto *list = qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane());
    if (!list)
        return {};
    QString rows;
    for (int row = 1; row <= list->RowCount; ++row) {
        QString cells;
        for (int column = 0; column <= list->GetGrid()->GetMaxCols(); ++column)
            cells += list->GetGrid()->GetData(column, row) + QLatin1Char('|');
        if (cells.contains(QStringLiteral("SSSSSSSSSS")))
            rows += cells + QLatin1Char('\n');
    }
    return rows;
}

// The first line (the item line) of the hotspot menu of the part, clicked as the mouse does.
QString HotspotItemLine(TDrawViewWnd &v, const QString &partKey) {
    for (int i = 1; i <= int(v.Hotspots().size()); ++i) {
        if (v.ResolveHotspotLink(i, nullptr, 0) != 1 ||
            v.Link.LinkFactNo + QLatin1Char('\t') + v.Link.LinkPartNo != partKey)
            continue;
        QPoint centre;
        if (!journey::HotspotCentre(v, i, &centre))
            continue;
        QString line;
        journey::WhenPopup([&line](QMenu *menu) {
            if (!menu->actions().isEmpty())
                line = menu->actions().first()->text();
            menu->close();
        });
        journey::Click(&v, centre);
        Program::Settle(50);
        return line;
    }
    return {};
}

class OverlongSpecificationJourney : public ::testing::TestWithParam<Backend> {};

TEST_P(OverlongSpecificationJourney, IsShownCutAndNamed) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Changed changed;
    Program p(GetParam(), [&changed](const QString &folder, const QString &schema) {
        return MakeOverlong(folder, schema, changed);
    });
    ASSERT_TRUE(p.Ok()) << p.Why();
    Program::Settle(100);

    // First an assembly without the part: its texts meet the dictionary's over-long text.
    ASSERT_TRUE(p.OpenItem(changed.other));
    Program::Settle(300);
    const QStringList first = FieldBoxes(p);
    ASSERT_EQ(first.size(), 1) << p.Boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(first.front().contains(QStringLiteral("DICT.DESC0"))) << first.front().toStdString();

    // Then the assembly with the part: the specification is met, shown cut and named.
    ASSERT_TRUE(p.OpenItem(changed.assembly));
    Program::Settle(300);
    const QString cut(changed.specWidth, QLatin1Char('S'));
    const QString rows = SpecificationRows(p);
    ASSERT_FALSE(rows.isEmpty()) << "no parts-list row shows the specification of "
                                 << changed.part.toStdString();
    EXPECT_TRUE(rows.contains(cut) && !rows.contains(cut + QLatin1Char('S'))) << rows.toStdString();
    // The menu's item line: the number, then the description and the specification, both cut, in the
    // line's own room of 302 characters.
    const QString line = HotspotItemLine(*p.View(), changed.part);
    const QString caption =
        (QString(changed.descriptionWidth, QLatin1Char('D')) + QLatin1Char(' ') + cut).left(302);
    EXPECT_TRUE(line.endsWith(QLatin1Char(' ') + caption)) << line.toStdString();
    const QString told = FieldBoxes(p).join(QStringLiteral(" | "));
    for (const char *field : {"DICT.DESC0", "PCS.SPEC"})
        EXPECT_EQ(told.count(QLatin1String(field)), 1) << field << " in: " << told.toStdString();

    // Met again, nothing more is said.
    const int boxes = int(p.Boxes().size());
    ASSERT_TRUE(p.OpenItem(changed.other));
    ASSERT_TRUE(p.OpenItem(changed.assembly));
    Program::Settle(300);
    EXPECT_EQ(p.Boxes().size(), boxes) << p.Boxes().join(QStringLiteral(" | ")).toStdString();
}

// The catalogue opened, the assembly shown with its parts list, then Drawing > Print of its list: the
// over-long fields are named once, in one message, not again by the print.
TEST_P(OverlongSpecificationJourney, TheListShownAndPrintedNameThemInOneMessage) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Changed changed;
    Program p(GetParam(), [&changed](const QString &folder, const QString &schema) {
        return MakeOverlong(folder, schema, changed, true);
    });
    ASSERT_TRUE(p.Ok()) << p.Why();
    Program::Settle(300);
    ASSERT_TRUE(p.OpenItem(changed.assembly));
    Program::Settle(300);
    const QString pdf = p.Folder() + QStringLiteral("/list.pdf");
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    AppPrinter().setOutputFileName(pdf);
    journey::WhenDialogs({[](QWidget *w) {
        ASSERT_NE(qobject_cast<TConfirmPrintDlg *>(w), nullptr) << w->metaObject()->className();
        FindControl<QCheckBox>(w, TConfirmPrintDlg::kFirstCheckId + TConfirmPrintDlg::PartsList)
            ->setChecked(true);
        FindControl<QCheckBox>(w, TConfirmPrintDlg::kFirstCheckId + TConfirmPrintDlg::Drawing)
            ->setChecked(false);
        qobject_cast<QDialog *>(w)->accept();
    }});
    ASSERT_TRUE(p.Command(16059)); // Drawing > Print
    Program::Settle(300);
    EXPECT_TRUE(QFileInfo(pdf).size() > 0) << "the list was not printed";
    const QStringList told = FieldBoxes(p);
    ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
    for (const char *field : {"DICT.DESC0", "PCS.SPEC"})
        EXPECT_TRUE(told.front().contains(QLatin1String(field))) << told.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, OverlongSpecificationJourney, support::BothBackends, support::BackendName);

} // namespace
