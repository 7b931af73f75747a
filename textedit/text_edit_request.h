// How other windows open the memo editor: they fill TextEditRequest and call OpenTextEditor. One editor is
// open at a time.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class TPartTable;
class TAssyModifLogTable;
class CPelTextFrame;

struct TextEditRequestRecord {
    int SourceKind = 0;        // 0 a part's text, 1 a modification-log text
    int LanguageIndex = 0;     // index into the catalogue's data languages; the part's text column
    int EditRight = 0;         // the text may be changed and saved
    int DisableCaller = 0;     // the caller is disabled while the editor exists when this is set
    int KeepCallerEnabled = 0; // ... or when this is clear
    QPointer<QWidget> CallerWindow;
    // The table objects positioned on the memo's row; a null part table means TabPcs1.
    TPartTable *PartTable = nullptr;
    TAssyModifLogTable *LogTable = nullptr;

    bool CallerDisabled() const { return DisableCaller || !KeepCallerEnabled; }
};

extern TextEditRequestRecord TextEditRequest;
// True from the creation of the editor frame to its close.
extern bool TextEditorOpen;
extern QPointer<CPelTextFrame> TextEditorFrame;

// Closes the open editor through its save question, at once; true when no editor is open afterwards (false:
// the user kept it open).
bool CloseTextEditor();
// The same close request, delivered once the caller's event has been handled.
void PostCloseTextEditor();

// Opens the editor on TextEditRequest with the title (visible). When an editor is open already it is brought
// to the front instead and null returned.
CPelTextFrame *OpenTextEditor(const QString &title);

// The opener's steps for a part's text, on the part table positioned on the part: when the part has no text
// in the language and the user may not edit, shows "No text file found..." and returns null; otherwise fills
// TextEditRequest (the caller's other members) and opens the editor titled with the description and
// specification (at most 50 characters).
CPelTextFrame *OpenPartText(TPartTable *parts, int languageIndex, bool editRight, QWidget *caller,
                            bool disableCaller, const QString &description);

// The opener's steps for a modification-log text, on the log table positioned on the row: nothing when the
// text is empty; otherwise the editor opens read-only, titled with the row's MODIFTEXT (at most 64
// characters), and the caller stays disabled until it closes.
CPelTextFrame *OpenLogText(TAssyModifLogTable *log, QWidget *caller);
