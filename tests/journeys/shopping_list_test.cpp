// Shopping-list journeys through the running program: the list commands and the list dialog's buttons,
// with the mail programs and the printer replaced by recording fakes.
#include "tests/support/journey.h"

#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/dict_table.h"
#include "data/tables/part_table.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/search_dlg.h"
#include "platform/app_globals.h"
#include "platform/widgets/print_setup.h"
#include "shell/main_frame.h"
#include "shell/options_record.h"
#include "shell/subsystem_hooks.h"
#include "shopping/selected_parts_dlg.h"
#include "shopping/shopping_list_dlg.h"
#include "util/widgets/control_id.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

using journey::Bare;
using journey::Click;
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

// ---- the list dialog's Add with another maker's number

// A part of a maker whose number does not fit the first maker's template (its letters would be dropped).
QString PartOfAnotherMaker() {
    return Key(Program::Query(QStringLiteral(
        "SELECT FACTNO, PCS_NO FROM %SPCS WHERE FACTNO = 'NORM' AND ISASSY <> 'A' AND ISASSY <> 'T' AND "
        "HIDEPARTNO <> 'T' AND VARIOUS NOT LIKE '1%' AND PCS_NO > 'A' ORDER BY PCS_NO")));
}

void Type(QWidget *w, const QString &text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void ChooseMaker(TSearchDlg *search, const QString &code) {
    auto *combo = FindControl<QComboBox>(search, TSearchDlg::kManufComboId);
    ASSERT_NE(combo, nullptr);
    const int i = combo->findText(code);
    ASSERT_GE(i, 0) << "no maker " << code.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

QStringList &NumberFieldTexts() {
    static QStringList texts;
    return texts;
}

// The number typed under the first maker's template, typed again after Ctrl+A, then the maker
// switched to the part's own; OK.
const Answer TypeAnotherMakersNumber = [](QWidget *w) {
    auto *search = qobject_cast<TSearchDlg *>(w);
    ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
    const QString part = PartOfAnotherMaker();
    const QString number = part.section(QLatin1Char('\t'), 1, 1);
    ChooseMaker(search, QStringLiteral("BRVK"));
    auto *field = FindControl<QLineEdit>(search, TSearchDlg::kNumberId);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->clear();
    NumberFieldTexts().clear();
    Type(field, number);
    NumberFieldTexts() << field->text();
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(field, &selectAll);
    Type(field, number);
    NumberFieldTexts() << field->text();
    ChooseMaker(search, part.section(QLatin1Char('\t'), 0, 0));
    NumberFieldTexts() << field->text();
    search->accept();
};

// ---- Select Region and "Selected parts"

// An assembly of one drawing with an item that has a line without a position and one with a position.
QString AssemblyWithPositionedItem(Program &) {
    const CatalogueRows one = journey::OneDrawingAssemblies();
    QStringList assemblies;
    for (int i = 0; i < int(one.rows.size()); ++i)
        assemblies << Key(one, i);
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT a.FACTNO, a.ASSY_NO FROM %SPCSSSE a JOIN %SPCSSSE b ON b.FACTNO = a.FACTNO AND b.ASSY_NO = "
        "a.ASSY_NO AND b.ITEM_NO = a.ITEM_NO WHERE a.POS_NO = '' AND b.POS_NO <> '' AND a.PCS_NO <> '' AND "
        "b.PCS_NO <> '' AND a.ITEM_SET = '' AND b.ITEM_SET = '' GROUP BY a.FACTNO, a.ASSY_NO ORDER BY "
        "a.FACTNO, a.ASSY_NO"));
    for (int i = 0; i < int(r.rows.size()); ++i)
        if (assemblies.contains(Key(r, i)))
            return Key(r, i);
    return {};
}

struct ShownLine {
    QString item, factNo, number;
    double quantity = 0;
};
QList<ShownLine> &Shown() {
    static QList<ShownLine> shown;
    return shown;
}

// "Selected parts": its lines noted, then Add and Quit.
const Answer AddWhatIsShown = [](QWidget *w) {
    ASSERT_NE(qobject_cast<TSelectedPartsDlg *>(w), nullptr) << w->metaObject()->className();
    auto *list = FindControl<QListWidget>(w, TSelectedPartsDlg::kListId);
    ASSERT_NE(list, nullptr);
    Shown().clear();
    for (int i = 0; i < list->count(); ++i) {
        const QStringList f = list->item(i)->text().split(QLatin1Char('\t'));
        QString number = f.value(2).trimmed();
        if (number.endsWith(QLatin1String("(S)"))) // a sub-assembly's mark
            number.chop(3);
        Shown().append({f.value(0).trimmed(), f.value(1).trimmed(), number, f.value(3).toDouble()});
    }
    QPointer<QWidget> dialog = w;
    Click(w, TSelectedPartsDlg::kAddId);
    if (dialog)
        Click(dialog, TSelectedPartsDlg::kQuitId);
};

void ClickAt(QWidget *view, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    }
    Program::Settle(10);
}

// The region: the drawing's corners, closed on the first.
void DrawRegionOverTheDrawing(Program &p) {
    const QRect r = p.View()->DrawingExtentRect.adjusted(3, 3, -3, -3);
    ASSERT_TRUE(r.isValid()) << "no drawing shown";
    for (const QPoint &corner : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()})
        ClickAt(p.View(), corner);
}

// An assembly with a kit line whose set names a member that the catalogue lacks: "Selected parts" lists
// the line with the member's number. Its item is noted for finding the page with its balloon.
QString &KitItem() {
    static QString item;
    return item;
}
QString AssemblyWithAKitOfAMissingMember(Program &) {
    const CatalogueRows r = Program::Query(QStringLiteral(
        "SELECT L.FACTNO, L.ASSY_NO, L.ITEM_NO FROM %SPCSSSE L JOIN %SSETS S ON S.FACTNO = L.FACTNOCHIL AND "
        "S.PCS_NO = L.PCS_NO AND S.ITEM_SET = L.ITEM_SET WHERE L.ITEM_SET <> '' AND S.PCS_LINK <> '' AND NOT "
        "EXISTS (SELECT 1 FROM %SPCS P WHERE P.FACTNO = S.FCHIL AND P.PCS_NO = S.PCS_LINK) AND EXISTS "
        "(SELECT "
        "1 FROM %SSSEDRAW D WHERE D.FACTNO = L.FACTNO AND D.ASSY_NO = L.ASSY_NO) ORDER BY L.FACTNO, "
        "L.ASSY_NO, L.ITEM_NO"));
    KitItem() = r.rows.empty() ? QString() : r.rows.front().value(2).toString().trimmed();
    return Key(r);
}

// Next Drawing until the page shown carries the kit line's balloon.
void ShowThePageOfTheKit(Program &p) {
    ASSERT_FALSE(KitItem().isEmpty());
    for (int page = 0; page < 20; ++page) {
        for (const auto &h : p.View()->HotspotSource().Hotspots())
            if (h.Shape != 0 && h.Shape != 6 && h.Text.section(QLatin1Char('|'), 0, 0).trimmed() == KitItem())
                return;
        ASSERT_TRUE(p.Frame()->UpdateCommand(16055).Enabled)
            << "no page carries balloon " << KitItem().toStdString();
        p.Command(16055); // Next Drawing
        Program::Settle(50);
    }
    FAIL() << "no page carries balloon " << KitItem().toStdString();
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
        // The header file's assembly line gives the description the dictionary's width (and 29 more), not
        // the width of the code the parts table holds.
        [] {
            Journey j{
                "HeaderAssemblyLineHasTheDictionaryDescriptionWidth",
                AssemblyWithDrawing,
                {QStringLiteral("5JOURNEY")},
                {{16183, {}, {}}},
                [](Program &p) {
                    ASSERT_TRUE(TabPcs1 && TabDict1 && TabDict1->DescriptionSize() > 0) << "no dictionary";
                    ASSERT_EQ(TabPcs1->descrSize - 1, 5)
                        << "the parts table's descriptions were not narrowed";
                    const QList<QByteArray> lines = p.ListFile(QStringLiteral("JOURNEY.HEA")).split('\n');
                    const int at = int(lines.indexOf(QByteArray("ASSEMBLIES\r")));
                    ASSERT_TRUE(at >= 0 && at + 1 < lines.size()) << "no assembly line";
                    const QByteArray line = lines[at + 1].chopped(1);
                    // Alias 15, part number and internal number in the part-number width, the description:
                    // each and a blank.
                    const int number = TabPcs1->partNoSize - 1,
                              description = TabDict1->DescriptionSize() - 1 + 29;
                    EXPECT_GE(line.size(), 16 + 2 * (number + 1) + description + 1) << line.toStdString();
                }};
            j.change = journey::NarrowPartDescriptions;
            return j;
        }(),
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
        // Add in the list dialog with a number of a maker other than the one chosen: the field keeps
        // every character typed, Ctrl+A selects it for the next typing, and switching to the number's
        // maker finds the part.
        {"ListAddTakesAnotherMakersNumberAsTyped",
         AssemblyWithDrawing,
         {QStringLiteral("5JOURNEY")},
         {{0, {}, [](Program &) { ASSERT_FALSE(PartOfAnotherMaker().isEmpty()) << "no such part"; }},
          {16177, {ListDialog({TShoppingListDlg::kAddId, IDOK}), TypeAnotherMakersNumber}, {}}},
         [](Program &p) {
             const QString number = PartOfAnotherMaker().section(QLatin1Char('\t'), 1, 1);
             ASSERT_EQ(NumberFieldTexts().size(), 3);
             EXPECT_EQ(NumberFieldTexts()[0].toStdString(), number.toStdString()) << "as typed";
             EXPECT_EQ(NumberFieldTexts()[1].toStdString(), number.toStdString()) << "after Ctrl+A";
             EXPECT_EQ(Bare(NumberFieldTexts()[2]).toStdString(), Bare(number).toStdString()) << "its maker";
             ASSERT_EQ(ListLines(), 1) << p.Boxes().join(QLatin1Char('|')).toStdString();
             ASSERT_EQ(TabShopList->recfirst(), 1);
             TabShopList->ReadRecord();
             EXPECT_EQ(
                 (TabShopList->FACTNO.Text() + QLatin1Char('\t') + TabShopList->PCS_NO.Text()).toStdString(),
                 PartOfAnotherMaker().toStdString());
         }},
        // Select Region over the whole drawing, then Add in "Selected parts": the list takes exactly
        // the lines shown, each under the item shown, with the quantities shown proposed.
        {"SelectedPartsAddsTheLinesShown",
         AssemblyWithPositionedItem,
         {QStringLiteral("5JOURNEY")},
         {{16193, {AddWhatIsShown}, DrawRegionOverTheDrawing}},
         [](Program &p) {
             ASSERT_FALSE(Shown().isEmpty()) << p.Boxes().join(QLatin1Char('|')).toStdString();
             QMap<QString, double> shownQty;
             QMultiMap<QString, QString> shownItems;
             for (const ShownLine &l : Shown()) {
                 if (l.factNo.isEmpty() || l.number.startsWith(QLatin1Char('-')))
                     continue;
                 const QString key = l.factNo + QLatin1Char(' ') + l.number;
                 shownQty[key] += l.quantity;
                 shownItems.insert(key,
                                   l.item.section(QLatin1Char(' '), 0, 0)); // a member's set codes left out
             }
             ASSERT_NE(TabShopList, nullptr);
             QMap<QString, double> storedQty;
             for (int ok = TabShopList->recfirst(); ok; ok = TabShopList->recnext()) {
                 TabShopList->ReadRecord();
                 const QString fact = TabShopList->FACTNO.Text().trimmed();
                 const QString key =
                     fact + QLatin1Char(' ') + FormatByTemplate(TabShopList->PCS_NO.Text().trimmed(), fact);
                 storedQty[key] += TabShopList->SUGG.value; // the quantities proposed, summed
                 QString item = TabShopList->ITEM_NO.Text().trimmed();
                 if (!TabShopList->POS_NO.Text().trimmed().isEmpty())
                     item += QLatin1Char('-') + TabShopList->POS_NO.Text().trimmed();
                 EXPECT_TRUE(shownItems.contains(key)) << key.toStdString() << " was not shown";
                 EXPECT_TRUE(shownItems.values(key).contains(item) ||
                             shownItems.values(key).contains(QStringLiteral("-")))
                     << key.toStdString() << " stored under item " << item.toStdString();
             }
             for (auto it = storedQty.cbegin(); it != storedQty.cend(); ++it)
                 EXPECT_EQ(it.value(), shownQty.value(it.key())) << it.key().toStdString();
             EXPECT_EQ(storedQty.keys(), shownQty.keys());
         },
         true},
        // A region over the page with a kit line whose set's member the catalogue lacks: Add stores every
        // line shown with a part it has, and says which line it leaves out and why, in one box.
        {"SelectedPartsTellsTheLineAddLeavesOut",
         AssemblyWithAKitOfAMissingMember,
         {QStringLiteral("5JOURNEY")},
         {{0, {}, ShowThePageOfTheKit}, {16193, {AddWhatIsShown}, DrawRegionOverTheDrawing}},
         [](Program &p) {
             ASSERT_FALSE(Shown().isEmpty()) << p.Boxes().join(QLatin1Char('|')).toStdString();
             const QStringList boxes = p.Boxes().filter(QStringLiteral("could not be added"));
             ASSERT_EQ(boxes.size(), 1)
                 << "Add left a line out without a word: " << p.Boxes().join(QLatin1Char('|')).toStdString();
             const QString told = boxes.front();
             ASSERT_NE(TabShopList, nullptr);
             QStringList stored;
             for (int ok = TabShopList->recfirst(); ok; ok = TabShopList->recnext()) {
                 TabShopList->ReadRecord();
                 const QString fact = TabShopList->FACTNO.Text().trimmed();
                 stored << fact + QLatin1Char(' ') +
                               FormatByTemplate(TabShopList->PCS_NO.Text().trimmed(), fact);
             }
             // Each line shown with a number is either stored or named in the box, never both.
             QStringList shownKeys;
             bool kitNamed = false;
             for (const ShownLine &l : Shown()) {
                 if (l.factNo.isEmpty() || l.number.isEmpty() || l.number.startsWith(QLatin1Char('-')))
                     continue;
                 shownKeys << l.factNo + QLatin1Char(' ') + l.number;
                 // A part the catalogue lacks is named by its number as stored (the shown one may be cut).
                 const bool named =
                     told.contains(l.item + QStringLiteral("  ") + l.number + QLatin1Char(':')) ||
                     told.contains(l.item + QStringLiteral("  ") + l.factNo + QLatin1Char(' ') +
                                   journey::Bare(l.number));
                 const bool isStored = stored.contains(l.factNo + QLatin1Char(' ') + l.number);
                 EXPECT_NE(named, isStored)
                     << l.item.toStdString() << " " << l.number.toStdString()
                     << (named ? " stored and told as left out" : " neither stored nor told");
                 if (named && l.item.section(QLatin1Char(' '), 0, 0) == KitItem())
                     kitNamed = true;
             }
             EXPECT_TRUE(kitNamed) << "the kit's line " << KitItem().toStdString()
                                   << " not named: " << told.toStdString();
             // Nothing is stored that was not shown.
             for (const QString &key : stored)
                 EXPECT_TRUE(shownKeys.contains(key)) << key.toStdString() << " stored but not shown";
         },
         true,
         {[](QWidget *w) {
             if (auto *dlg = qobject_cast<TRelationListDlg *>(w))
                 dlg->OnSelect(); // the first page; the steps go on to the kit's
         }}},
        // The desktop's mail box ticked in the list dialog is the options' own: after System > Options
        // the list dialog still shows it ticked and the list goes by the desktop's mail program.
        {"DesktopMailBoxOutlivesTheOptions",
         AssemblyWithDrawing,
         {QStringLiteral("5JOURNEY")},
         {{0, {}, journey::UseDesktopMail},
          {16177,
           {[](QWidget *w) {
               ASSERT_NE(qobject_cast<TShoppingListDlg *>(w), nullptr) << w->metaObject()->className();
               auto *desktop = FindControl<QCheckBox>(w, TShoppingListDlg::kOtherMailId);
               ASSERT_NE(desktop, nullptr);
               desktop->setChecked(true);
               Click(w, IDOK);
           }},
           {}},
          // System > Options, offered with no viewer open, applies the options again.
          {0,
           {Accept},
           [](Program &p) {
               ASSERT_NE(p.Frame(), nullptr);
               p.Frame()->close();
               Program::Settle(200);
               p.Home()->OnCommand(16139);
               Program::Settle(50);
               ASSERT_TRUE(p.OpenItem(AssemblyWithDrawing(p)));
               p.Request(QStringLiteral("5AGAIN"));
           }},
          {16177,
           {[](QWidget *w) {
               ASSERT_NE(qobject_cast<TShoppingListDlg *>(w), nullptr) << w->metaObject()->className();
               auto *desktop = FindControl<QCheckBox>(w, TShoppingListDlg::kOtherMailId);
               ASSERT_NE(desktop, nullptr);
               EXPECT_TRUE(desktop->isChecked()) << "the box lost its tick";
               QPointer<QWidget> dialog = w;
               Click(w, TShoppingListDlg::kEmailId);
               if (dialog && dialog->isVisible())
                   Click(dialog, IDCANCEL);
           }},
           {}}},
         [](Program &p) {
             EXPECT_EQ(p.Mail().Runs().join(QLatin1Char(' ')).toStdString(), "xdg-email")
                 << p.Boxes().join(QLatin1Char('|')).toStdString();
         }},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(ShoppingListJourney, Table());

} // namespace
