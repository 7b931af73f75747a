// Journeys where printing and the shopping list meet: Print All Drawings with its page header and under a
// serial filter, the print options shared with the order forms, the printed page's list mark and list
// name, a part added in the list dialog priced at once, a set member added with its set row's quantity,
// and the mail program chosen by the option.
#include "tests/support/journey.h"
#include "tests/support/program_output.h"

#include "data/tables/shop_list_table.h"
#include "dialogs/search_dlg.h"
#include "dialogs/serial_dlgs.h"
#include "platform/widgets/print_setup.h"
#include "print/print_dialogs.h"
#include "shell/options_record.h"
#include "shell/subsystem_hooks.h"
#include "shopping/list_commands.h"
#include "shopping/shop_services.h"
#include "shopping/shopping_list_dlg.h"
#include "tools/mkcatalogue/demo_list_folder.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using journey::Answer;
using journey::Bare;
using journey::Click;
using journey::Journey;
using journey::Key;
using journey::Program;
using support::PdfPageCount;
using support::ProgramOutput;

const QChar kTab(QLatin1Char('\t'));

QString PageText(const QString &pdf, int page) {
    const QString n = QString::number(page);
    return ProgramOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                                       QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
}

// The drawing area of one page of a PDF as pdftoppm renders it: the page without its header and
// page number.
QImage DrawingArea(const QString &pdf, int page, const QString &folder) {
    const QImage image = support::PdfPageImage(pdf, page, 40, folder, support::PdfShades::Colour);
    return image.isNull() ? image
                          : image.copy(0, image.height() / 12, image.width(), image.height() * 3 / 4)
                                .convertToFormat(QImage::Format_RGB32);
}

// The title fields the viewer's caption begins with (the printed header holds the same).
QStringList TitleFields(Program &p) {
    return p.Frame()->windowTitle().split(QStringLiteral("  "), Qt::SkipEmptyParts).mid(0, 2);
}

void ExpectHeader(Program &p, const QString &text, int page) {
    const QStringList fields = TitleFields(p);
    ASSERT_EQ(fields.size(), 2) << p.Frame()->windowTitle().toStdString();
    for (const QString &f : fields)
        EXPECT_TRUE(text.simplified().contains(f.simplified()))
            << "page " << page << " has no header field \"" << f.toStdString() << "\":\n"
            << text.toStdString();
}

// An assembly of three drawing pages, none of them limited to serials or models.
QString ThreeUnlimitedPages(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(DISTINCT ITEM_NO) = 3 "
        "AND COUNT(*) = 3 AND MAX(FROM_SN) = '' AND MAX(TO_SN) = '' AND MAX(MODEL) = '' "
        "ORDER BY FACTNO, ASSY_NO")));
}

// A part that is no assembly, has no revisions and carries a price.
QString PricedPart() {
    return Key(Program::Query(QStringLiteral(
        "SELECT p.FACTNO, p.PCS_NO FROM %SPCS p JOIN %SSPECIAL s ON s.FACTNO = p.FACTNO AND s.PCS_NO = "
        "p.PCS_NO WHERE p.ISASSY <> 'A' AND p.ISASSY <> 'T' AND p.SERIAL <> 'T' AND s.PRICE <> '' "
        "ORDER BY p.FACTNO, p.PCS_NO")));
}

double PriceOf(const QString &part) {
    const CatalogueRows r =
        Program::Query(QStringLiteral("SELECT PRICE FROM %SSPECIAL WHERE FACTNO = ? AND PCS_NO = ?"),
                       {part.section(kTab, 0, 0), part.section(kTab, 1, 1)});
    return r.ok && !r.rows.empty() ? r.rows.front().value(0).toString().toDouble() : -1;
}

// An assembly with one drawing page and a part line that is no kit.
struct PageLine {
    QString assembly, part;
};
PageLine OnePageWithAPart() {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT l.FACTNO, l.ASSY_NO, l.FACTNOCHIL, l.PCS_NO FROM %SPCSSSE l JOIN %SPCS p ON p.FACTNO = "
        "l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO WHERE l.ITEM_SET = '' AND p.HIDEPARTNO <> 'T' AND (SELECT "
        "COUNT(*) FROM %SSSEDRAW d WHERE d.FACTNO = l.FACTNO AND d.ASSY_NO = l.ASSY_NO) = 1 "
        "ORDER BY l.FACTNO, l.ASSY_NO, l.ITEM_NO"));
    if (!r.ok || r.rows.empty())
        return {};
    const auto &row = r.rows.front();
    return {row.value(0).toString().trimmed() + kTab + row.value(1).toString().trimmed(),
            row.value(2).toString().trimmed() + kTab + row.value(3).toString().trimmed()};
}

// A line of the open list for the part, as the list holds it after an add.
void AddListLine(const QString &part) {
    ASSERT_NE(TabShopList, nullptr);
    TShopListTable &l = *TabShopList;
    ShopListTransaction written;
    l.ClearRecord();
    l.FACTNO.SetText(part.section(kTab, 0, 0));
    l.PCS_NO.SetText(part.section(kTab, 1, 1));
    l.QTY.value = 1;
    l.TODEL.SetText(QStringLiteral("F"));
    ASSERT_EQ(l.put_recappend(), 1);
    ASSERT_TRUE(written.Commit()) << written.Why().toStdString();
}

QString Pdf(Program &p, const QString &name) {
    return p.Folder() + QLatin1Char('/') + name;
}

// The application's printer writes this file in place of a printer.
std::function<void(Program &)> PrintInto(const QString &name) {
    return [name](Program &p) {
        AppPrinter().setOutputFormat(QPrinter::PdfFormat);
        AppPrinter().setOutputFileName(Pdf(p, name));
    };
}

QCheckBox *Check(QWidget *w, int id) {
    auto *box = FindControl<QCheckBox>(w, id);
    EXPECT_NE(box, nullptr) << "no check box " << id;
    return box;
}

// "Confirm To Print" for the drawing: the parts list and Print All Drawings as given, then OK.
Answer ConfirmDrawing(bool partsList, bool allDrawings) {
    return [=](QWidget *w) {
        ASSERT_NE(qobject_cast<TConfirmPrintDlg *>(w), nullptr) << w->metaObject()->className();
        QCheckBox *list = Check(w, TConfirmPrintDlg::kFirstCheckId + TConfirmPrintDlg::PartsList);
        QCheckBox *all = Check(w, TConfirmPrintDlg::kAllDrawingsId);
        ASSERT_TRUE(list && all);
        list->setChecked(partsList);
        all->setChecked(allDrawings);
        qobject_cast<QDialog *>(w)->accept();
    };
}

// The drawing choice of an assembly with several pages: the first page.
const Answer FirstPage = [](QWidget *w) {
    ASSERT_NE(qobject_cast<QDialog *>(w), nullptr) << w->metaObject()->className();
    qobject_cast<QDialog *>(w)->accept();
};

// A structure line naming a set whose members the parts list shows, with a member of a quantity above
// one: the assembly (one drawing page), the member's set code, part and quantity.
struct SetMember {
    QString assembly, itemSet, part;
    double qty = 0;
};
SetMember ShownSetMember() {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT l.FACTNO, l.ASSY_NO, s.ITEM_SET, s.FCHIL, s.PCS_LINK, s.QTY FROM %SPCSSSE l JOIN %SPCS c ON "
        "c.FACTNO = l.FACTNOCHIL AND c.PCS_NO = l.PCS_NO JOIN %SSETS s ON s.FACTNO = c.FACTNO AND s.PCS_NO = "
        "c.PCS_NO JOIN %SPCS m ON m.FACTNO = s.FCHIL AND m.PCS_NO = s.PCS_LINK WHERE l.ITEM_SET = '' AND "
        "(c.ISSET = 'T' OR c.ISSET = 'B') AND SUBSTR(c.VARIOUS, 2, 1) = '1' AND s.QTY <> '1' AND "
        "SUBSTR(m.VARIOUS, 1, 1) <> '1' AND m.HIDEPARTNO <> 'T' AND (SELECT COUNT(*) FROM %SSSEDRAW d "
        "WHERE d.FACTNO = l.FACTNO AND d.ASSY_NO = l.ASSY_NO) = 1 AND (SELECT COUNT(*) FROM %SPCSSSE o WHERE "
        "o.FACTNO = l.FACTNO AND o.ASSY_NO = l.ASSY_NO AND o.FACTNOCHIL = l.FACTNOCHIL AND o.PCS_NO = "
        "l.PCS_NO) = 1 ORDER BY l.FACTNO, l.ASSY_NO, l.ITEM_NO, s.ITEM_SET"));
    if (!r.ok || r.rows.empty())
        return {};
    const auto v = [&](int i) { return r.rows.front().value(i).toString().trimmed(); };
    return {v(0) + kTab + v(1), v(2), v(3) + kTab + v(4), v(5).toDouble()};
}

TViewPartList *PartList(Program &p) {
    return p.Frame() ? qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane()) : nullptr;
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        // Every drawing page of a multi-drawing assembly carries the assembly's header and its page
        // number, also when the parts list is not printed.
        {"PrintAllDrawingsWithoutTheListHeadsEveryPage",
         ThreeUnlimitedPages,
         {},
         {{0, {}, PrintInto(QStringLiteral("drawings.pdf"))}, {16059, {ConfirmDrawing(false, true)}, {}}},
         [](Program &p) {
             const QString pdf = Pdf(p, QStringLiteral("drawings.pdf"));
             ASSERT_EQ(PdfPageCount(pdf), 3) << p.Boxes().join(QLatin1Char('|')).toStdString();
             for (int page = 1; page <= 3; ++page) {
                 const QString text = PageText(pdf, page);
                 ExpectHeader(p, text, page);
                 const QStringList lines = text.split(QLatin1Char('\n'));
                 EXPECT_TRUE(
                     std::any_of(lines.begin(), lines.end(),
                                 [&](const QString &l) { return l.trimmed() == QString::number(page); }))
                     << "page " << page << " has not its number:\n"
                     << text.toStdString();
             }
         },
         true,
         {FirstPage}},
        // With the middle page of three excluded by the serial filter, Print All Drawings prints the
        // first and the third page: the same pictures as the unfiltered job's first and third.
        {"PrintAllDrawingsUnderASerialFilterPrintsThePagesThatPass",
         [](Program &p) {
             const QString assembly = ThreeUnlimitedPages(p);
             if (!assembly.isEmpty()) {
                 EXPECT_TRUE(Program::Query(QStringLiteral("UPDATE %SSSEDRAW SET FROM_SN = '99999999' WHERE "
                                                           "FACTNO = ? AND ASSY_NO = ? AND ITEM_NO = '02'"),
                                            {assembly.section(kTab, 0, 0), assembly.section(kTab, 1, 1)})
                                 .ok);
             }
             return assembly;
         },
         {},
         {{0, {}, PrintInto(QStringLiteral("all.pdf"))},
          {16059, {ConfirmDrawing(false, true)}, PrintInto(QStringLiteral("filtered.pdf"))},
          {16201,
           {[](QWidget *w) {
                auto *dlg = qobject_cast<TSerialRangeDlg *>(w);
                ASSERT_NE(dlg, nullptr) << "not the serial dialog: " << w->metaObject()->className();
                FindControl<QLineEdit>(dlg, TSerialRangeDlg::kSerialId)->setText(QStringLiteral("10001000"));
                dlg->accept();
            },
            FirstPage},
           {}},
          {16059, {ConfirmDrawing(false, true)}, {}}},
         [](Program &p) {
             const QString all = Pdf(p, QStringLiteral("all.pdf")),
                           filtered = Pdf(p, QStringLiteral("filtered.pdf"));
             ASSERT_EQ(PdfPageCount(all), 3);
             ASSERT_EQ(PdfPageCount(filtered), 2) << p.Boxes().join(QLatin1Char('|')).toStdString();
             const QImage first = DrawingArea(all, 1, p.Folder()), third = DrawingArea(all, 3, p.Folder());
             ASSERT_FALSE(first.isNull() || third.isNull()) << "pdftoppm rendered nothing";
             ASSERT_FALSE(first == third) << "the pages' drawings cannot be told apart";
             EXPECT_TRUE(DrawingArea(filtered, 1, p.Folder()) == first)
                 << "the filtered job's first page is not the first drawing";
             EXPECT_TRUE(DrawingArea(filtered, 2, p.Folder()) == third)
                 << "the filtered job's second page is not the third drawing";
         },
         true,
         {FirstPage}},
        // The manufacturer code ticked in the drawing's "Confirm To Print" is ticked in the order form's,
        // and stays the option after the order form's confirmation.
        {"DrawingPrintOptionsReachTheOrderForm",
         [](Program &) {
             EXPECT_EQ(Options ? Options->PFN : -1, 0);
             return OnePageWithAPart().assembly;
         },
         {QStringLiteral("5JOURNEY")},
         {{0,
           {},
           [](Program &p) {
               PrintInto(QStringLiteral("page.pdf"))(p);
               QString error;
               ASSERT_TRUE(WriteDemoListFolder(p.ListFolder(), &error)) << error.toStdString();
               AddListLine(OnePageWithAPart().part);
           }},
          {16059,
           {[](QWidget *w) {
               QCheckBox *code =
                   Check(w, TConfirmPrintDlg::kFirstCheckId + TConfirmPrintDlg::ManufacturerCode);
               ASSERT_NE(code, nullptr);
               ASSERT_FALSE(code->isChecked());
               code->setChecked(true);
               qobject_cast<QDialog *>(w)->accept();
           }},
           PrintInto(QStringLiteral("form.pdf"))},
          {16177,
           {[](QWidget *w) {
                ASSERT_NE(qobject_cast<TShoppingListDlg *>(w), nullptr) << w->metaObject()->className();
                QPointer<QWidget> dialog = w;
                Click(w, TShoppingListDlg::kPrintId); // the confirmation gets the next answer
                if (dialog && dialog->isVisible())
                    Click(dialog, IDCANCEL);
            },
            [](QWidget *w) {
                auto *confirm = qobject_cast<TConfirmPrintDlg *>(w);
                ASSERT_NE(confirm, nullptr) << w->metaObject()->className();
                EXPECT_NE(confirm->Mode(), 0);
                QCheckBox *code =
                    Check(w, TConfirmPrintDlg::kFirstCheckId + TConfirmPrintDlg::ManufacturerCode);
                ASSERT_NE(code, nullptr);
                EXPECT_TRUE(code->isChecked()) << "the order form offers the old choice";
                confirm->accept();
            }},
           {}}},
         [](Program &) {
             ASSERT_NE(Options, nullptr);
             EXPECT_EQ(Options->PFN, 1) << "the order form wrote the old choice back";
         }},
        // A part of the page in the open list is marked "#" on the printed page, and the header names the
        // list.
        {"PrintedPageMarksTheListedPartAndNamesTheList",
         [](Program &) { return OnePageWithAPart().assembly; },
         {QStringLiteral("5JOURNEY")},
         {{0,
           {},
           [](Program &p) {
               PrintInto(QStringLiteral("page.pdf"))(p);
               AddListLine(OnePageWithAPart().part);
           }},
          {16059, {ConfirmDrawing(true, false)}, {}}},
         [](Program &p) {
             const QString text = PageText(Pdf(p, QStringLiteral("page.pdf")), 1);
             ExpectHeader(p, text, 1);
             EXPECT_TRUE(
                 text.contains(QStringLiteral("( ") + ShoppingListAlias() + QStringLiteral(": JOURNEY )")))
                 << text.toStdString();
             const QString number = Bare(OnePageWithAPart().part.section(kTab, 1, 1));
             int marked = 0, lines = 0;
             for (const QString &line : text.split(QLatin1Char('\n'))) {
                 if (!Bare(line).contains(number))
                     continue;
                 ++lines;
                 marked += line.trimmed().startsWith(QLatin1Char('#'));
             }
             EXPECT_GT(lines, 0) << text.toStdString();
             EXPECT_EQ(marked, lines) << "the listed part's line has no mark:\n" << text.toStdString();
             EXPECT_EQ(text.count(QLatin1Char('#')), lines) << text.toStdString();
         }},
        // A hidden assembly prints without the header.
        {"HiddenAssemblyPrintsNoHeader",
         [](Program &) {
             const QString assembly = OnePageWithAPart().assembly;
             EXPECT_TRUE(Program::Query(QStringLiteral("UPDATE %SSSE SET HIDEASSY = 'T' WHERE FACTNO = ? AND "
                                                       "ASSY_NO = ?"),
                                        {assembly.section(kTab, 0, 0), assembly.section(kTab, 1, 1)})
                             .ok);
             return assembly;
         },
         {},
         {{0, {}, PrintInto(QStringLiteral("page.pdf"))}, {16059, {ConfirmDrawing(true, false)}, {}}},
         [](Program &p) {
             const QString text = PageText(Pdf(p, QStringLiteral("page.pdf")), 1);
             ASSERT_FALSE(text.trimmed().isEmpty()) << "nothing printed";
             const QString number = Bare(p.View()->CurrentItemKey.section(kTab, 1, 1));
             for (const QString &line : text.split(QLatin1Char('\n')))
                 EXPECT_FALSE(Bare(line).contains(number)) << line.toStdString();
         }},
        // A part added with the list dialog's Add is priced when it is stored, and the order form printed
        // straight away shows its price.
        {"AddInTheListDialogPricesThePart",
         [](Program &) { return OnePageWithAPart().assembly; },
         {QStringLiteral("5JOURNEY")},
         {{0,
           {},
           [](Program &p) {
               PrintInto(QStringLiteral("form.pdf"))(p);
               QString error;
               ASSERT_TRUE(WriteDemoListFolder(p.ListFolder(), &error)) << error.toStdString();
           }},
          {16177,
           {[](QWidget *w) {
                ASSERT_NE(qobject_cast<TShoppingListDlg *>(w), nullptr) << w->metaObject()->className();
                QPointer<QWidget> dialog = w;
                Click(w, TShoppingListDlg::kAddId); // the search gets the next answer
                if (dialog && dialog->isVisible())
                    Click(dialog, TShoppingListDlg::kPrintId); // the confirmation the one after
                if (dialog && dialog->isVisible())
                    Click(dialog, IDOK);
            },
            [](QWidget *w) {
                auto *search = qobject_cast<TSearchDlg *>(w);
                ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
                const QString part = PricedPart();
                search->ShowItem(part.section(kTab, 0, 0), part.section(kTab, 1, 1));
                search->accept();
            },
            [](QWidget *w) {
                ASSERT_NE(qobject_cast<TConfirmPrintDlg *>(w), nullptr) << w->metaObject()->className();
                qobject_cast<QDialog *>(w)->accept();
            }},
           {}}},
         [](Program &p) {
             const QString part = PricedPart();
             const double price = PriceOf(part);
             ASSERT_GT(price, 0.0);
             ASSERT_NE(TabShopList, nullptr);
             ASSERT_EQ(TabShopList->recfirst(), 1);
             TabShopList->ReadRecord();
             EXPECT_EQ(TabShopList->FACTNO.Text() + kTab + TabShopList->PCS_NO.Text(), part);
             EXPECT_DOUBLE_EQ(TabShopList->UPRICE.value, price);
             const QString text = PageText(Pdf(p, QStringLiteral("form.pdf")), 1);
             EXPECT_TRUE(text.contains(QString::asprintf("%.2f", price))) << text.toStdString();
         }},
        // A set member picked with the list mark of its row in the parts list goes into the list with
        // the quantity of its set row.
        {"SetMemberMarkAddsTheSetRowsQuantity",
         [](Program &) { return ShownSetMember().assembly; },
         {QStringLiteral("5JOURNEY")},
         {{0,
           {},
           [](Program &p) {
               TViewPartList *list = PartList(p);
               ASSERT_NE(list, nullptr);
               const int column = list->ColumnOfCode(2);
               ASSERT_GT(column, 0) << "the parts list shows no list mark";
               const QString suffix = QLatin1Char('@') + ShownSetMember().itemSet;
               int row = 0;
               for (int r = 1; r <= list->RowCount && !row; ++r)
                   if (list->GetGrid()->GetData(1, r).endsWith(suffix))
                       row = r;
               ASSERT_GT(row, 0) << "no member row " << suffix.toStdString();
               ASSERT_TRUE(journey::ClickPartsListRow(p, row, column));
           }}},
         [](Program &p) {
             const SetMember member = ShownSetMember();
             ASSERT_NE(TabShopList, nullptr);
             ASSERT_EQ(TabShopList->recfirst(), 1) << p.Boxes().join(QLatin1Char('|')).toStdString();
             TabShopList->ReadRecord();
             EXPECT_EQ(TabShopList->FACTNO.Text() + kTab + TabShopList->PCS_NO.Text(), member.part);
             EXPECT_EQ(TabShopList->SUGG.value, member.qty);
             EXPECT_EQ(TabShopList->recnext(), 0) << "more than one line";
         },
         true},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(PrintAndListJourney, Table());

// Email with "Directly send shopping list without email dialog interface" and a recipient in
// "EMAIL.TXT": the list dialog's "I Use the Desktop's Mail Program for email" sends it through the
// desktop's mail program, else sendmail sends it.
struct MailCase {
    bool desktop;
    const char *program;
};

class MailProgramJourney : public ::testing::TestWithParam<std::tuple<MailCase, journey::Backend>> {};

TEST_P(MailProgramJourney, FollowsTheOption) {
    const MailCase c = std::get<0>(GetParam());
    const Journey row = {
        "mail",
        [](Program &) { return OnePageWithAPart().assembly; },
        {QStringLiteral("5JOURNEY")},
        {{0, {}, journey::UseDesktopMail},
         {16177,
          {[c](QWidget *w) {
              ASSERT_NE(qobject_cast<TShoppingListDlg *>(w), nullptr) << w->metaObject()->className();
              QCheckBox *desktop = Check(w, TShoppingListDlg::kOtherMailId);
              ASSERT_NE(desktop, nullptr);
              desktop->setChecked(c.desktop);
              QPointer<QWidget> dialog = w;
              Click(w, TShoppingListDlg::kEmailId);
              if (dialog && dialog->isVisible())
                  Click(dialog, IDCANCEL);
          }},
          {}}},
        [c](Program &p) {
            EXPECT_EQ(p.Mail().Runs().join(QLatin1Char(' ')).toStdString(), std::string(c.program))
                << p.Boxes().join(QLatin1Char('|')).toStdString();
        }};
    journey::Run(row, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MailProgramJourney,
    ::testing::Combine(::testing::Values(MailCase{true, "xdg-email"}, MailCase{false, "sendmail"}),
                       ::testing::Values(journey::Backend::Sqlite, journey::Backend::Postgres)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).desktop ? "Desktop" : "Direct") +
               (std::get<1>(info.param) == journey::Backend::Sqlite ? "_Sqlite" : "_Postgres");
    });

} // namespace
