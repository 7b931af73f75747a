// Journeys of dialogs that return an answer, cancelled every way a user can (Cancel, Escape, the
// window's close): what the viewer shows and what is stored stay as they were. A Revisions dialog
// once wrote its first revision into the answer before it opened, so a cancelled List Revisions
// switched the machine on view.
#include "tests/support/journey.h"

#include "data/tables/assy_part_table.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/revisions_dlg.h"
#include "platform/widgets/print_setup.h"
#include "util/widgets/control_id.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/view_requests.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPrinter>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

using journey::Answer;
using journey::Journey;
using journey::Key;
using journey::OneDrawingAssemblyWithoutRevisions;
using journey::OneDrawingAssemblyWithRevisions;
using journey::Program;
using journey::Step;

// A sub-assembly of one drawing with parents.
QString SubAssemblyWithParents(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT l.FACTNOCHIL, l.PCS_NO FROM %SSSESSE l JOIN %SSSE s ON s.FACTNO = l.FACTNOCHIL AND s.ASSY_NO "
        "= "
        "l.PCS_NO WHERE s.HASSER <> 'T' AND (SELECT COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = l.FACTNOCHIL "
        "AND d.ASSY_NO = l.PCS_NO) = 1 GROUP BY l.FACTNOCHIL, l.PCS_NO ORDER BY l.FACTNOCHIL, l.PCS_NO")));
}

// The three ways of leaving a dialog without its answer.
enum class Leave { Cancel, Escape, Close };

void LeaveWithoutAnswer(QDialog *dlg, Leave how) {
    switch (how) {
    case Leave::Cancel:
        dlg->reject();
        break;
    case Leave::Escape: {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dlg->focusWidget() ? dlg->focusWidget() : dlg, &press);
        break;
    }
    case Leave::Close:
        dlg->close();
        break;
    }
}

QString &RevisionOnView() {
    static QString revision;
    return revision;
}

// Showing the starting assembly: its second revision, which the journey then expects to keep.
const Answer SecondRevision = journey::ChooseRevisionLine(1);

// Move > List Revisions: the revision on view is the one marked; then the dialog is left unanswered.
Answer MarksTheRevisionOnViewThenLeaves(Leave how) {
    return [how](QWidget *w) {
        auto *dlg = qobject_cast<TRevisionsDlg *>(w);
        ASSERT_NE(dlg, nullptr) << "not the Revisions dialog: " << w->metaObject()->className();
        auto *list = FindControl<QListWidget>(dlg, TRevisionsDlg::kListId);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->currentRow(), 1) << "the dialog should mark the revision on view";
        LeaveWithoutAnswer(dlg, how);
        if (dlg->isVisible())
            dlg->reject();
    };
}

Journey ListRevisionsLeft(const char *name, Leave how) {
    return {name,
            OneDrawingAssemblyWithRevisions,
            {},
            {{0, {}, [](Program &p) { RevisionOnView() = p.View()->CurrentItemKey; }},
             {16194, {MarksTheRevisionOnViewThenLeaves(how)}, {}}},
            [](Program &p) {
                ASSERT_FALSE(RevisionOf(RevisionOnView()).isEmpty()) << "the start chose no revision";
                EXPECT_EQ(p.View()->CurrentItemKey.toStdString(), RevisionOnView().toStdString());
            },
            true,
            {SecondRevision}};
}

// ---- every dialog that returns an answer, left every way

// What the user sees and what is stored: the item on view and its title, the filters, the list's rows,
// the profile (less what a window remembers of itself: its place, size and column widths) and the
// application printer's layout.
struct Seen {
    QString item, top, title, filters, list, profile, printer;
    bool operator==(const Seen &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Seen &s) {
    return os << "item [" << s.item.toStdString() << "] top [" << s.top.toStdString() << "] title ["
              << s.title.toStdString() << "] filters [" << s.filters.toStdString() << "] list ["
              << s.list.toStdString() << "] printer [" << s.printer.toStdString() << "] profile ["
              << s.profile.toStdString() << "]";
}

QString Filter(const ApplicabilityFilter &f) {
    return QStringList{f.serial, f.fromSerial, f.toSerial, f.model, QString::number(f.rangeSwitch)}.join('/');
}

// A window's own memory of itself, which closing it may write whatever the answer.
bool WindowMemory(const QString &key) {
    static const QStringList own = {"CX", "CY", "LF", "TO", "WIDTHS", "COLWIDTHS", "COLS", "PLACE"};
    const QString name = key.section(QLatin1Char('/'), -1).toUpper();
    return own.contains(name) || name.startsWith(QLatin1String("WIDTH")) ||
           name.startsWith(QLatin1String("COL"));
}

Seen Look(Program &p) {
    Seen s;
    s.item = p.View()->CurrentItemKey;
    s.top = p.View()->TopLevelKey;
    s.title = p.Frame() ? p.Frame()->windowTitle() : QString();
    if (auto *lines = DialogTable<TAssyPartTable>("TabPcsSse1"))
        s.filters = Filter(lines->filter);
    if (TabShopList) {
        QStringList rows;
        for (int ok = TabShopList->recfirst(); ok; ok = TabShopList->recnext()) {
            TabShopList->ReadRecord();
            rows << TabShopList->PCS_NO.Text() + QLatin1Char('=') + QString::number(TabShopList->QTY.value);
        }
        s.list = TabShopList->TableName() + QLatin1Char(':') + rows.join(QLatin1Char(','));
    }
    QSettings profile(qEnvironmentVariable("PELMORA_PROFILE"), QSettings::IniFormat);
    QStringList values;
    for (const QString &key : profile.allKeys())
        if (!WindowMemory(key))
            values << key + QLatin1Char('=') + profile.value(key).toString();
    values.sort();
    s.profile = values.join(QLatin1Char(';'));
    const QPageLayout layout = AppPrinter().pageLayout();
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    s.printer = QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                    .arg(m.left())
                    .arg(m.top())
                    .arg(m.right())
                    .arg(m.bottom())
                    .arg(int(layout.orientation()))
                    .arg(layout.pageSize().name(), AppPrinter().outputFileName());
    return s;
}

Seen before;
QStringList dialogsLeft;

// Leaves the first dialog the command opens unanswered, as `how` says.
Answer LeaveIt(Leave how) {
    return [how](QWidget *w) {
        dialogsLeft << QString::fromLatin1(w->metaObject()->className());
        auto *dlg = qobject_cast<QDialog *>(w);
        ASSERT_NE(dlg, nullptr) << "not a dialog: " << w->metaObject()->className();
        LeaveWithoutAnswer(dlg, how);
        if (dlg->isVisible())
            ADD_FAILURE() << w->metaObject()->className() << " stayed open";
        if (dlg->isVisible())
            dlg->reject();
    };
}

// The command opened each way, the dialog left each way; afterwards everything is as it was.
Journey LeftEveryWay(const char *name, int command,
                     std::function<QString(Program &)> start = OneDrawingAssemblyWithoutRevisions,
                     std::vector<Answer> startAnswers = {}) {
    std::vector<Step> steps = {{0, {}, [](Program &p) {
                                    dialogsLeft.clear();
                                    Program::Settle(50);
                                    before = Look(p);
                                }}};
    for (Leave how : {Leave::Cancel, Leave::Escape, Leave::Close})
        steps.push_back({command, {LeaveIt(how)}, [how](Program &p) {
                             Program::Settle(50);
                             EXPECT_EQ(Look(p), before) << "left by " << int(how);
                         }});
    return {name,
            std::move(start),
            {QStringLiteral("5CANCELS")},
            std::move(steps),
            [](Program &) { EXPECT_EQ(dialogsLeft.size(), 3) << dialogsLeft.join(' ').toStdString(); },
            true,
            std::move(startAnswers)};
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        ListRevisionsLeft("ListRevisionsCancelledKeepsTheRevisionOnView", Leave::Cancel),
        ListRevisionsLeft("ListRevisionsEscapedKeepsTheRevisionOnView", Leave::Escape),
        ListRevisionsLeft("ListRevisionsClosedKeepsTheRevisionOnView", Leave::Close),
        // Choosers.
        LeftEveryWay("Search", 16191),
        LeftEveryWay("SearchServiceManuals", 33100),
        LeftEveryWay("Parents", 16150, SubAssemblyWithParents),
        LeftEveryWay("Children", 16016),
        LeftEveryWay("TopLevels", 16223, SubAssemblyWithParents),
        LeftEveryWay("DatabasesTree", 16013),
        LeftEveryWay("ListRevisions", 16194, OneDrawingAssemblyWithRevisions, {SecondRevision}),
        // Filters and options.
        LeftEveryWay("SetSerialAndModel", 16201),
        LeftEveryWay("PartsTypes", 16032),
        LeftEveryWay("CustomizePartsList", 16143),
        LeftEveryWay("CustomizeTitleBar", 16144),
        LeftEveryWay("CustomizePrintLayout", 16145),
        LeftEveryWay("VectorOptions", 16241),
        // Print dialogs.
        LeftEveryWay("PrintDrawing", 16059),
        LeftEveryWay("SaveFileAs", 16062),
        // List dialogs.
        LeftEveryWay("NewList", 16180),
        LeftEveryWay("LoadList", 16179),
        LeftEveryWay("EditList", 16177),
        LeftEveryWay("ImportList", 16178),
        LeftEveryWay("AnnotationsList", 33056),
    };
    return table;
}

PELMORA_JOURNEY_SUITE(CancelChangesNothingJourney, Table());

} // namespace
