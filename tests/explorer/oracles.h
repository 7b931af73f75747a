// The rules the walk checks after every step and when a dialog closes, besides "the program did not die".
// Each reads the state through the program's own objects and stored tables, and a broken one ends the run
// as a failure titled with the rule's short name:
//   geometry   every shown control of a window lies inside it (and the screen), no two buttons overlap,
//              no shown control has no size
//   cancel     a dialog ended by Cancel, Escape or its close box leaves the item on view, the filters,
//              the stored list and note rows, the profile and the application printer's layout as it
//              found them
//   stored     the shopping list's and the notes' stored rows change only on a step that can store, and
//              only in the rows it names: a step in a viewer or a dialog's answer over it, list rows of
//              the assembly on view and of the part chosen (the parts list's row, the hotspot's line, a
//              dialog's current row, the quantity box's part; Selected parts: a line of the item on view
//              at its revision) or the item itself; the list dialog's edits and Save, rows its grid shows;
//              notes of an assembly on view
//   shown      the tree's root is the top level on view; the detail screen shows the part of the list's
//              current row
//   roundtrip  a part text opened and not edited is stored as it was, whatever is saved or closed; one
//              edited and saved reads back as the editor shows it; a list exported (workbook, XML,
//              ASCII) reads back as the list dialog's grid shows it
#pragma once

#include "tests/explorer/step.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace explorer {

enum Oracle : unsigned {
    OracleGeometry = 1,
    OracleCancel = 2,
    OracleStored = 4,
    OracleShown = 8,
    OracleRoundTrip = 16,
    OracleAll = 31,
};

// "all", "none" or a list of names ("geometry,cancel"); false for a name it does not know.
bool ParseOracles(const QString &text, unsigned *set);
QString OracleNames(unsigned set);

// What a user sees and what is stored, as one comparable record.
struct State {
    QStringList views; // per viewer: item, revision, page, top level, tree root, tree selection
    QString filters;   // the serial and model filter of lines and pages
    QString listRows;  // every stored row of the list files, as text; empty list folder: empty
    QString noteRows;  // every stored note row
    QString profile;   // the profile's stored settings
    QString printer;   // the application printer's name, file and page layout
    bool listKnown = true, notesKnown = true;
};

// An export read back, compared with the grid it was made from: empty when they agree, else what differs.
// `grid` holds the grid's cells by column and row (row 0 the headings), hidden columns left out: a text
// cell holds the grid's text, a number cell its value.
struct GridCells {
    QList<QStringList> columns; // shown columns, each its cells from row 0
};
QString CompareWorkbook(const QByteArray &xlsx, const GridCells &grid);

// What a failing rule says: the rule's name and what broke.
using OracleFailure = std::function<void(const char *name, const QString &text)>;

class Oracles : public QObject {
public:
    Oracles(unsigned set, OracleFailure fail);
    ~Oracles() override;

    unsigned Set() const { return set; }
    // Before a step is given: the state it starts from. `window` and `widget` are what the step targets
    // (null when it targets none).
    void BeforeStep(const Step &step, QWidget *window, QWidget *widget);
    // After a step's input was taken (before the next step, and at the end of the walk).
    void AfterStep();

    bool eventFilter(QObject *o, QEvent *e) override;

private:
    struct Open {
        QPointer<QDialog> dialog;
        std::shared_ptr<const State> before;
        QPointer<QWidget> opener; // the modal window the opening step was given in
        int openedAt = 0;
        bool touched = false; // a step did more in it than looking (a button, Return, another dialog's OK)
        QString name;
    };
    struct Pending {
        std::shared_ptr<const State> before;
        QPointer<QWidget> opener;
        QString name, how;
        int closedAt = 0;
    };

    void DialogShown(QDialog *dialog);
    void DialogHidden(QDialog *dialog);
    void CheckGeometry();
    void CheckWindowPlace(QWidget *window);
    void CheckPendingCancels();
    void CheckStored();
    // A storing step in a viewer, or a dialog's answer over one, stores list rows of the assembly on view
    // and of the part it chose only; the list dialog's, rows its grid shows; notes of an assembly on view.
    void CheckNamedRows();
    QStringList Viewed() const;
    // What shown dialogs name: the quantity box's part ("box:"), the list dialog's grid rows ("grid:") and
    // the current rows of `dialog`'s lists and grids ("part:").
    QStringList DialogNames(QWidget *dialog) const;
    void CheckShown();
    void CheckPartText();
    void CheckExports();
    void StampExports();
    // How the current step ends a dialog: "Escape", "its close box", "Cancel", or empty for another way.
    QString CancelledBy(QDialog *dialog) const;
    State Take() const;

    unsigned set;
    OracleFailure fail;
    int stepNo = 0;
    Step step;
    QPointer<QWidget> stepWindow, stepWidget;
    bool stepStores = false;
    // A click step aimed at the parts list, and whether its window took the press: a window a modal dialog
    // blocks takes none (the user sees the dialog in front), and such a click is not judged.
    bool clickedPartList = false;
    QPointer<QWindow> clickedWindow;
    bool clickedWindowPressed = false;
    bool stepInViewer = false; // given in a viewer's window or a menu opened over it
    QPointer<QWidget> modalBefore;
    std::shared_ptr<const State> before; // at the start of the current step
    std::shared_ptr<const State> after;  // after the previous step
    std::vector<Open> open;
    std::vector<Pending> pending;
    int requestsAt = -1000;     // the last step that sent a request
    int answeredAt = -1000;     // the last step in which a dialog ended otherwise than cancelled
    QStringList viewedBefore;   // the parts list's current part and the assemblies on view, before the step
    QStringList viewKeysBefore; // the items on view (with their revisions) before the step
    QStringList namedBefore;    // what the dialogs shown before the step name (DialogNames)
    int listSeenAt = -1000;     // the last step before which the list dialog was shown
    QStringList gridSeen;       // every row its grid showed since it opened

    // The part text open in the editor since it was opened: its row as stored then, until it is edited.
    struct PartText {
        QPointer<QObject> frame;
        QString factNo, partNo;
        QStringList stored;
        QStringList savedRow; // the row last compared with what the editor shows
        int undoSteps = 0;
        bool edited = false;
    };
    std::optional<PartText> text;
    // The export files of the open list as they were at the last look: path, inode, size and time.
    QHash<QString, QString> exportStamps;
};

} // namespace explorer
