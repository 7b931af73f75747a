// The printed order form: the layout records of "REQFORM.TXT", the form and the plain list on a
// printer, and the batch print of every list of the list folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QPrinter;
class QWidget;

struct TOrderFormLine {
    int PenWidth = 0; // device pixels
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
struct TOrderFormText {
    int Size = 0;
    double X = 0, Y = 0;
    QString Text;
};
struct TOrderFormLogo {
    double X = 0, Y = 0, Width = 0, Height = 0;
    QString File;
};
struct OrderFormColumn {
    double X = 0, Width = 0, Size = 0;
};

enum OrderFormSlot {
    SlotItem,
    SlotManuf,
    SlotPartNo,
    SlotInterno,
    SlotDesc,
    SlotQty,
    SlotPrice,
    SlotTotal,
    SlotComment,
    SlotDelivered,
    SlotCost,
    SlotTotalCost,
    SlotVarious,
    SlotFirstUser,
};
constexpr int OrderFormUserSlots = 9;
constexpr int OrderFormSlots = SlotFirstUser + OrderFormUserSlots;

struct OrderFormLayout {
    std::vector<TOrderFormLine> Lines;
    std::vector<TOrderFormText> Texts;
    std::vector<TOrderFormLogo> Logos;
    std::array<OrderFormColumn, OrderFormSlots> Columns{};
    double StartLine = 0;
    double Interline = 0;
    int MaxLines = 10;
    bool PartNoAndDesc = false;
    bool HasTemplate = false;
    int ItemNumber = 0;
    double PriceTotal = 0, CostTotal = 0;
    bool MorePages = false;
    QString DocumentName;

    // Defaults, no records, document name string 45136.
    void Reset();
};

// Adds the layout records of a "REQFORM.TXT" text; userColumns are the user-defined fields' names.
void ParseOrderFormLayout(const QByteArray &text, const QStringList &userColumns, OrderFormLayout &layout);
// Resets the layout and reads "REQFORM.TXT" of the folder when it exists (HasTemplate then set).
void LoadOrderFormLayout(const QString &listFolder, OrderFormLayout &layout);

// Prints the open list from its first line as the form (with a template) or the plain list; false
// when the printer cannot start. Header fields get STATUS CLOSED and the header file is rewritten.
bool PrintOrderForm(QPrinter &printer, OrderFormLayout &layout, const QString &listName);

// Both print to the application's printer (AppPrinter).
// The Print button of the list dialog after its Save: empty-list message, confirmation, print, UR.
void PrintOpenList(QWidget *parent);
// Prints every list of the list folder that is not CLOSED, each on its own.
void BatchPrintLists(QWidget *parent);
