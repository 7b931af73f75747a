// Choosing, editing and saving layout files: the viewer's layout editor command and the layout choice of
// the print confirmation dialog.
#pragma once

#include "util/services.h"

#include <QString>

class QWidget;
struct LogFontRecord;

// A request for the file dialog of layout files, and its answer.
struct LayoutFileRequest {
    QWidget *parent = nullptr;
    QString title;
    QString folder;   // where the dialog starts; the process's current folder is never changed
    QString proposed; // file name offered; empty for none
    bool save = false;
    bool mustExist = false; // open: only existing files; otherwise a new name may be given
};
struct LayoutFileAnswer {
    enum Status { Chosen, Cancelled, Failed } status = Cancelled;
    QString path; // full path when chosen
};

// The questions the layout dialogs put to the user: the font of a column or title, and the layout file.
// The program installs ModalPrintLayoutDialogs; tests install an answerer.
class PrintLayoutDialogs {
public:
    virtual ~PrintLayoutDialogs() = default;
    // On OK the chosen font replaces `font` and true comes back; on Cancel `font` is unchanged.
    virtual bool ChooseFont(QWidget *parent, LogFontRecord &font) = 0;
    virtual LayoutFileAnswer ChooseLayoutFile(const LayoutFileRequest &request) = 0;
};
PELMORA_SERVICE_DECLARE(PrintLayoutDialogs)

// The font dialog and the file dialog.
class ModalPrintLayoutDialogs : public PrintLayoutDialogs {
public:
    bool ChooseFont(QWidget *parent, LogFontRecord &font) override;
    LayoutFileAnswer ChooseLayoutFile(const LayoutFileRequest &request) override;
};

// The installed dialogs' answer.
LayoutFileAnswer ShowLayoutFileDialog(const LayoutFileRequest &request);

// The layout editor: choose or name a layout file, edit it in dialog 925, save it.
void CustomizePrintLayout(QWidget *parent);

// What the print confirmation dialog lends to the layout choice: its values and its controls.
class LayoutChoiceHost {
public:
    virtual ~LayoutChoiceHost() = default;
    virtual QWidget *Window() = 0;
    // The values of check box 1171 and static 1169 and of the print-drawing box, and the boxes 2112 and
    // 2113 shown and enabled, or hidden and disabled.
    virtual void ShowCodeBoxes(bool shown) = 0;
    // The controls take the values.
    virtual void RefreshControls() = 0;

    bool UseDefaults = true;
    QString ShownLayoutName;
    bool PrintDrawing = false;
};

// Reads LayoutFileName into PrintLayout. On success the shown name becomes LayoutFileName; on failure both
// are emptied. An empty name or the default-values text stands for the defaults.
bool ReadPrintLayout(LayoutChoiceHost &host);
void OnSelectLayoutFile(LayoutChoiceHost &host);
void OnUseDefaultValues(LayoutChoiceHost &host);
void OnPrintDrawing(LayoutChoiceHost &host);

// How often the file dialog is offered when it fails to appear.
constexpr int LayoutDialogTries = 3;
