// shoplist --data DIR --lists DIR [--list NAME] [--add-first N] [--edit]
// A stand-in for the viewer: opens the catalogue in DIR, makes the lists of DIR reachable through the
// list commands (New, Load, Edit, Import, Add part as the viewer adds one, Write files).
#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/assy_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_table.h"
#include "data/tables/shop_list_table.h"
#include "data/tables/user_field_table.h"
#include "data/working_db.h"
#include "dialogs/folder_dlg.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/revisions_dlg.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "platform/widgets/print_setup.h"
#include "print/print_dialogs.h"
#include "shopping/csv_import.h"
#include "shopping/dialog_shop_services.h"
#include "shopping/header_fields.h"
#include "shopping/list_commands.h"
#include "shopping/list_files.h"
#include "shopping/position_dlgs.h"
#include "shopping/shopping_list_dlg.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The program's side of the lists in the harness: the same dialogs, no options record to keep.
class HarnessShopServices : public DialogShopServices {
public:
    // The dialog works on the caller's key through the pointer. OK with an empty key counts as no
    // choice, so a caller that gets true has a key to use.
    bool ChoosePart(QWidget *parent, QString &key) override {
        ModalDialog<TPartBrowseDlg> browse(parent, 80, &key, 0);
        return browse.DoModal() == IDOK && !key.isEmpty();
    }
    // The harness keeps the print choices in ShopSettings() only.
    void StoreOptions() override {}
};

// Window and callback target in one: the list commands get it as their parent widget, and
// SetShopViewer installs it as the link they ask for the current part. It has no tree and no
// multiple selection, so the overrides for those return empty values or do nothing.
class StandInView : public QWidget, public ShopViewerLink {
public:
    StandInView() {
        setWindowTitle(QStringLiteral("Viewer stand-in"));
        auto *layout = new QVBoxLayout(this);
        m_title = new QLabel(this);
        layout->addWidget(m_title);
        m_parts = new QListWidget(this);
        layout->addWidget(m_parts);
        auto *row = new QHBoxLayout;
        // Makes one button of the row. The window is the context object of the connection, so the
        // captured `this` is not used after the window has gone.
        auto add = [&](const char *text, auto fn) {
            auto *b = new QPushButton(QString::fromUtf8(text), this);
            connect(b, &QPushButton::clicked, this, fn);
            row->addWidget(b);
        };
        add("New", [this] { ShoppingListNew(this); });
        add("Load", [this] { ShoppingListLoad(this); });
        add("Edit", [this] { ShoppingListEdit(this); });
        add("Add to list", [this] { AddCurrent(); });
        add("Import", [this] { ShoppingListImportAscii(this); });
        add("Write files", [this] { WriteList(0); });
        layout->addLayout(row);
        // The parts pane: the first parts of the catalogue.
        if (TabPcs1)
            for (int ok = TabPcs1->recfirst(); ok && m_parts->count() < 40; ok = TabPcs1->recnext()) {
                // The record is read after each move and before its fields are used for the item.
                // The loop ends at the last record or at 40 items, whichever comes first.
                TabPcs1->ReadRecord();
                auto *item = new QListWidgetItem(TabPcs1->FactNo() + QStringLiteral("  ") +
                                                 TabPcs1->PartNo() + QStringLiteral("  ") + TabPcs1->Descr());
                // The item carries its key, the FactNo and PartNo joined by a tab, because the
                // shown text, with its spaces and description, could not be split back reliably.
                // AddPart, FindShopListItem and the key overrides below all work with this form.
                item->setData(Qt::UserRole, TabPcs1->FactNo() + QLatin1Char('\t') + TabPcs1->PartNo());
                m_parts->addItem(item);
            }
        m_parts->setCurrentRow(0);
        RefreshListState(true);
        resize(700, 500);
    }

    // The viewer's add: a list when none is open, the quantity dialog, then the line.
    void AddCurrent() {
        if (!m_parts->currentItem() || !RequireOpenList(this))
            return;
        const QString key = m_parts->currentItem()->data(Qt::UserRole).toString();
        double current = 0;
        QString position;
        // A part that is already in the list brings its present quantity and position into the
        // dialog; a new part goes in with 0 and an empty position.
        if (FindShopListItem(key, false)) {
            current = TabShopList->QTY.value;
            position = TabShopList->WOPOS.Text();
        }
        ModalDialog<TShoppingListItemDlg> dlg(this, false, key, current, &position);
        dlg->Quantity = 1;
        // A quantity of 0 is treated like Cancel, so no empty line is added.
        if (dlg.DoModal() != IDOK || dlg->Quantity == 0)
            return;
        const double qty = dlg->Quantity;
        // The line is added inside ChangeShoppingList, and the callback's result tells it whether
        // the change worked.
        ChangeShoppingList(QStringLiteral("The part"), [&](TShopListTable &) { return AddPart(key, qty); });
        RefreshListState(false);
    }
    // Static, so that main can add parts without going through the window. The second section call
    // takes everything after the first tab, so a PartNo that itself holds a tab stays whole: "F1",
    // tab, "A", tab, "B" gives "F1" and the rest.
    static bool AddPart(const QString &key, double qty) {
        return AddPartToList(key.section(QLatin1Char('\t'), 0, 0), key.section(QLatin1Char('\t'), 1), qty);
    }

    // Without a tree the selected part is also the top-level one.
    QString TopLevelKey() const override { return CurrentItemKey(); }
    QString CurrentItemKey() const override {
        return m_parts->currentItem() ? m_parts->currentItem()->data(Qt::UserRole).toString() : QString();
    }
    bool TreeMode() const override { return false; }
    QStringList TreeHistory() const override { return {}; }
    void SetTopLevelKey(const QString &) override {}
    void SetCurrentItemKey(const QString &) override {}
    QStringList SelectedPartLines() const override { return {}; }
    void AddSelectedParts() override {}
    // The && chain sets the order: without an open list nothing is written, the ASCII file is
    // tried only after the header file succeeded, and the message appears only when both were
    // written.
    void WriteList(int) override {
        if (TabShopList && WriteHeaderFile() && WriteAsciiFile(ShopSettings().TabDelimited))
            ShowMessageBox(QStringLiteral("List files written"), MB_OK);
    }
    // Also called while no list is open, as at the end of the constructor, so TabShopList is
    // tested before its name is asked for.
    void RefreshListState(bool) override {
        m_title->setText(
            TabShopList ? QStringLiteral("Viewer (%1 %2)").arg(ShoppingListAlias(), TabShopList->TableName())
                        : QStringLiteral("Viewer"));
    }

private:
    QLabel *m_title;
    QListWidget *m_parts;
    // A tool without Repair and Replace.
    bool RepairMark() const override { return false; }
    bool ReplaceMark() const override { return false; }
    void CloseListAfterPrint() override { CloseShoppingList(); }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addOptions({{"data", "catalogue folder", "DIR"},
                     {"lists", "list folder", "DIR"},
                     {"list", "open (or make) this list at start", "NAME"},
                     {"add-first", "add the first N parts as the viewer adds them", "N", "0"},
                     {"edit", "open the Shopping List dialog at start"}});
    args.process(app);
    int mode = 0;
    if (OpenCatalogue(args.value("data"), mode) != 1) {
        std::fprintf(stderr, "cannot open the catalogue\n");
        return 1;
    }
    // These objects live in main, and the global Tab pointers are set to their addresses below.
    // The pointers are therefore cleared again before main returns.
    TPartTable pcs;
    TManufTable fact;
    TAssyTable sse;
    TUserFieldTable user;
    TDictTable dict;
    if (!pcs.Open(0, 0, 0) || !fact.Open(0, 0, 0)) {
        std::fprintf(stderr, "cannot open the tables\n");
        return 1;
    }
    TabPcs1 = &pcs;
    TabFact = &fact;
    // The first two tables are required. This one and the next two are optional: their pointers
    // are set only when the table opens, and the last two are tried only if the catalogue's flags
    // announce them.
    if (sse.Open(0, 0, 0))
        TabSse1 = &sse;
    if (CatalogueTableFlags.Has(CatSpecial) && user.Open(0, 0, 0))
        TabUserFields = &user;
    if (CatalogueTableFlags.Has(CatDict) && dict.Open(0, 1, 0)) {
        TabDict1 = &dict;
        SetDataLanguages(dict.Languages());
    }
    ShopSettings().ListFolder = args.value("lists");
    ShopSettings().AskPosition = true;
    LoadHeaderFields(ShopSettings().ListFolder);

    HarnessShopServices services;
    ScopedService<ShopServices> installed(&services);
    // Built after TabPcs1 is set, because the constructor fills the parts list from that table.
    StandInView view;
    SetShopViewer(&view);
    if (args.isSet("list")) {
        const QString name = args.value("list");
        if (!QFile::exists(ShopSettings().ListFolder + QLatin1Char('/') + name + QStringLiteral(".MDB")))
            CreateShoppingList(name, ShopSettings().ListFolder);
        // The list is made only if its file does not exist yet, and this open decides whether
        // there is a list to work with. The header file is read only for a list that did open.
        if (OpenShoppingList(name, ShopSettings().ListFolder))
            ReadHeaderFile();
        const int n = args.value("add-first").toInt();
        if (TabShopList)
            ChangeShoppingList(QStringLiteral("The first parts"), [&](TShopListTable &) {
                // Takes every third record with a rising quantity: N = 3 adds records 0, 3 and 6
                // with quantities 1, 2 and 3. Each pass walks from the first record again, so the
                // choice does not depend on where the previous AddPart left the table.
                for (int i = 0; i < n; ++i) {
                    TabPcs1->recfirst();
                    for (int k = 0; k < i * 3; ++k)
                        TabPcs1->recnext();
                    TabPcs1->ReadRecord();
                    if (!StandInView::AddPart(TabPcs1->FactNo() + QLatin1Char('\t') + TabPcs1->PartNo(),
                                              i + 1))
                        return false;
                }
                return true;
            });
        // The constructor set the title before this list was open, so it is set again here.
        view.RefreshListState(false);
    }
    view.show();
    // Queued, so the dialog opens from the event loop started by exec, after the main window has
    // been shown.
    if (args.isSet("edit"))
        QMetaObject::invokeMethod(
            &view, [&view] { ShoppingListEdit(&view); }, Qt::QueuedConnection);
    const int r = app.exec();
    // The list is closed while the part tables are still reachable through their pointers; the
    // pointers are cleared next and the catalogue is closed last.
    CloseShoppingList();
    TabPcs1 = nullptr;
    TabFact = nullptr;
    TabSse1 = nullptr;
    TabUserFields = nullptr;
    TabDict1 = nullptr;
    CloseCatalogue();
    return r;
}
