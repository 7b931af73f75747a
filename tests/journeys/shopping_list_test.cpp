// Shopping-list journeys through the running program: the list commands and the list dialog's buttons,
// with the mail programs and the printer replaced by recording fakes.
#include "tests/support/journey.h"

#include "data/tables/shop_list_table.h"
#include "dialogs/search_dlg.h"
#include "platform/app_globals.h"
#include "platform/widgets/print_setup.h"
#include "shell/options_record.h"
#include "shell/subsystem_hooks.h"
#include "shopping/shopping_list_dlg.h"
#include "util/widgets/control_id.h"
#include "viewer/draw_view_wnd.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

using journey::Key;

using journey::Answer;
using journey::Journey;
using journey::Program;
using journey::Step;

// The first assembly with a drawing, as FACTNO, tab, number.
QString AssemblyWithDrawing(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO ORDER BY FACTNO, ASSY_NO")));
}

// A part that is no assembly and has no revisions.
QString PlainPart() {
    return Key(Program::Query(QStringLiteral("SELECT FACTNO, PCS_NO FROM %SPCS WHERE ISASSY <> 'A' AND "
                                             "ISASSY <> 'T' AND SERIAL <> 'T' ORDER BY FACTNO, PCS_NO")));
}

void Click(QWidget *dialog, int id) {
    auto *button = FindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    button->click();
}

// The Search dialog finds the plain part.
const Answer SearchPlainPart = [](QWidget *w) {
    auto *search = qobject_cast<TSearchDlg *>(w);
    ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
    const QString part = PlainPart();
    search->ShowItem(part.section(QLatin1Char('\t'), 0, 0), part.section(QLatin1Char('\t'), 1, 1));
    search->accept();
};

Answer ListDialog(std::vector<int> buttons) {
    return [buttons](QWidget *w) {
        ASSERT_NE(qobject_cast<TShoppingListDlg *>(w), nullptr)
            << "not the Shopping List dialog: " << w->metaObject()->className();
        QPointer<QWidget> dialog = w;
        for (int id : buttons)
            if (dialog && dialog->isVisible())
                Click(dialog, id);
    };
}

const Answer Accept = [](QWidget *w) {
    if (auto *d = qobject_cast<QDialog *>(w))
        d->accept();
};

int ListLines() {
    if (!TabShopList)
        return -1;
    int n = 0;
    for (int ok = TabShopList->recfirst(); ok; ok = TabShopList->recnext())
        ++n;
    return n;
}

bool ArgsName(const QStringList &args, const QString &suffix) {
    for (const QString &a : args)
        if (a.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

void ExpectMailed(Program &p) {
    EXPECT_TRUE(p.Mail().DialogRan() || p.Mail().SendmailRan()) << "no mail program ran";
    const QStringList args = p.Mail().DialogRan() ? p.Mail().DialogArgs() : p.Mail().SendmailArgs();
    EXPECT_TRUE(ArgsName(args, QStringLiteral("JOURNEY.HEA"))) << args.join(' ').toStdString();
    EXPECT_TRUE(ArgsName(args, QStringLiteral("JOURNEY.ASC"))) << args.join(' ').toStdString();
}

// The option UR and a PDF file in place of the printer.
void UnloadAfterPrintToPdf(Program &p) {
    ASSERT_NE(Options, nullptr);
    Options->UR = 1;
    ApplyOptionsToSubsystems(*Options);
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    AppPrinter().setOutputFileName(p.Folder() + QStringLiteral("/list.pdf"));
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"EmailWritesTheFilesOnceAndMailsThem",
         AssemblyWithDrawing,
         {QStringLiteral("5JOURNEY")},
         {{16077, {}, {}}},
         [](Program &p) {
             EXPECT_TRUE(p.ListFile(QStringLiteral("JOURNEY.HEA")).contains("ASSEMBLIES"));
             ExpectMailed(p);
             // One command, one mail.
             EXPECT_EQ(p.Mail().Runs().size(), 1) << p.Mail().Runs().join(' ').toStdString();
         }},
        {"EmailButtonOfTheListDialogMails",
         AssemblyWithDrawing,
         {QStringLiteral("5JOURNEY")},
         {{16177, {ListDialog({TShoppingListDlg::kEmailId, IDCANCEL})}, {}}},
         ExpectMailed},
        {"AddInTheListDialogAddsThePartTheSearchFound",
         AssemblyWithDrawing,
         {QStringLiteral("5JOURNEY")},
         {{16177, {ListDialog({TShoppingListDlg::kAddId, IDOK}), SearchPlainPart}, {}}},
         [](Program &) {
             ASSERT_EQ(ListLines(), 1);
             // The line is the part the search found, once.
             ASSERT_EQ(TabShopList->recfirst(), 1);
             TabShopList->ReadRecord();
             EXPECT_EQ(TabShopList->FACTNO.Text() + QLatin1Char('\t') + TabShopList->PCS_NO.Text(),
                       PlainPart());
             EXPECT_EQ(TabShopList->QTY.value, 1.0);
         }},
        {"RepairMarksOneHeaderFile",
         AssemblyWithDrawing,
         {QStringLiteral("5JOURNEY")},
         {{16182,
           {},
           [](Program &p) {
               EXPECT_TRUE(p.ListFile(QStringLiteral("JOURNEY.HEA")).startsWith("REPAIR\r\nASSEMBLIES"));
           }},
          {16077, {}, {}}},
         [](Program &p) {
             const QByteArray hea = p.ListFile(QStringLiteral("JOURNEY.HEA"));
             EXPECT_TRUE(hea.startsWith("ASSEMBLIES")) << hea.left(40).toStdString();
         }},
        {"ReplaceMarksOneHeaderFile",
         AssemblyWithDrawing,
         {QStringLiteral("5JOURNEY")},
         {{16183,
           {},
           [](Program &p) {
               EXPECT_TRUE(p.ListFile(QStringLiteral("JOURNEY.HEA")).startsWith("REPLACE\r\nASSEMBLIES"));
           }},
          {16077, {}, {}}},
         [](Program &p) { EXPECT_FALSE(p.ListFile(QStringLiteral("JOURNEY.HEA")).contains("REPLACE")); }},
        {"PrintWithUnloadClosesTheList",
         AssemblyWithDrawing,
         {QStringLiteral("5JOURNEY")},
         {{0, {}, UnloadAfterPrintToPdf},
          {16177,
           {ListDialog({TShoppingListDlg::kAddId, TShoppingListDlg::kPrintId}), SearchPlainPart, Accept},
           {}}},
         [](Program &p) {
             EXPECT_EQ(TabShopList, nullptr) << "the list is still open";
             EXPECT_TRUE(QFileInfo(p.Folder() + QStringLiteral("/list.pdf")).size() > 0) << "nothing printed";
         }},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(ShoppingListJourney, Table());

} // namespace
