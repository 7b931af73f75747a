// The print jobs of a drawing window: the drawing job (the drawing on the first page, then the parts
// list of the assembly page) and the note job (one or all pages of a note). Both ask first through
// dialogs 814 and 834, never through the system's print dialog, and print on the application's
// printer or into a PDF file.
#pragma once

#include "print/layout_choice.h"
#include "print/note_pages.h"
#include "print/parts_list_data.h"
#include "print/print_layout.h"

#include <QString>

#include <functional>
#include <vector>

class DrawingReader;
class PrintCanvas;
class TPelDrawWindow;

struct DrawingJobRequest {
    QString itemKey; // FACTNO tab ASSY_NO [tab serial variant]: the assembly page printed
    bool ask = true; // show "Confirm To Print"; otherwise print with the values below and the current layout
    bool printPartsList = true, printDrawing = true, maximize = false, allDrawings = false;
    // Drawings of the assembly and the one shown (from 0). With allDrawings and more than one, the job
    // loads each into the window through loadDrawing, then the shown one again.
    int drawingCount = 1, currentDrawing = 0;
    std::function<bool(int index)> loadDrawing;
    QString pdfPath; // print into this file instead of the application's printer
    int pdfResolution = 300;
};

struct NotesJobRequest {
    QString code, description;
    QString fileList;   // FILENAME: one 7-character entry per page (notes in files)
    QString dataFolder; // where the note files are
    QByteArray blob;    // the note's DRAWBLOB when drawings are stored in the catalogue
    bool stored = false;
    int currentPage = 1;
    bool ask = true;
    bool allPages = false; // without asking
    QString pdfPath;
    int pdfResolution = 300;
};

// The pages of a drawing job on any canvas: the drawing (of `reader`, null when none is loaded) and
// the parts list. `list` also gives the page header of the drawing pages when the parts list is not
// printed. `reload` gives the reader after loading drawing i (all drawings), null when it did not load.
// A drawing that does not print gets DrawingNotPrintedText() on its page and its index in *notPrinted;
// the job goes on. Returns the pages.
int RunDrawingJob(PrintCanvas &canvas, const PrintLayoutData &layout, const DrawingJobRequest &request,
                  DrawingReader *reader, int drawingType, const PartsListData *list,
                  const std::function<DrawingReader *(int index, int *drawingType)> &reload = {},
                  std::vector<int> *notPrinted = nullptr);
// What the drawing area of a page says when its drawing could not be printed.
QString DrawingNotPrintedText();
// The pages of a note job; returns the pages and leaves the state's current page where it belongs.
int RunNotesJob(PrintCanvas &canvas, NotePrintState &state, const NotePageBytes &bytes);

// The whole drawing job of the window with its questions and messages; false when it did not print.
bool PrintDrawingJob(TPelDrawWindow &window, DrawingJobRequest request);
// The note job of the note-page window; the window's current page is left as it was.
bool PrintNotesJob(TPelDrawWindow &window, NotesJobRequest request);

// Takes the layout named in "Confirm To Print" for the job: the default-values text (or none) is stored as
// the file name and the defaults are used; a path stores its folder ("VL" "LDI") and file name ("VL"
// "LFI") and is read.
void ApplyLayoutChoice(LayoutChoiceHost &host);

// The header of every printed page of an assembly: its title fields, then the open shopping list's name.
QString PageHeaderText(const QString &itemKey);

// The printed parts list of an assembly page read from the open catalogue.
PartsListData CollectPartsList(const QString &itemKey);
