// What the drawing view's Notes command reads of the catalogue: the note links of an assembly and the
// note rows. The default reads the shared table objects; tests put their own.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class DrawingStore;
class QWidget;

struct ViewNoteLink {
    QString ItemNo, Code;
};

struct ViewNote {
    QString Code, Descr, Type, FileName;
};

class ViewNoteSource {
public:
    virtual ~ViewNoteSource() = default;
    // The note links of an assembly ("F\tN"), in ITEM_NO order.
    virtual QList<ViewNoteLink> Links(const QString &assemblyKey) = 0;
    // The note of that code; nothing when there is no such note.
    virtual std::optional<ViewNote> Note(const QString &code) = 0;
    // The relation list of the assembly's notes; the chosen link's ITEM_NO, empty when none was chosen.
    virtual QString ChooseLink(QWidget *owner, const QString &assemblyKey) = 0;
    // The catalogue keeps note pages in NOTES.DRAWBLOB, and the note's DRAWBLOB.
    virtual bool StoresPages() = 0;
    virtual QByteArray PagesBlob(const QString &code) = 0;
    // Where the note window reads stored pages (of the note whose blob was read last); null for the
    // shared tables' current row.
    virtual DrawingStore *Store() { return nullptr; }
};

// The source over TabSseNote and TabNotes.
ViewNoteSource &SharedNoteSource();
