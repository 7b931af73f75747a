// The memo document: a catalogue memo (a part's long text in one data language, or a modification-log text)
// loaded as RTF or plain text into a QTextDocument and written back to its row.
#pragma once

#include "data/rec_table.h"
#include "textedit/text_edit_request.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>

class QTextDocument;
class TDbTable;
class TPartTable;
class TAssyModifLogTable;

// Kinds of document: the memo editor uses 2 (formatted) and 5 (plain); 6 counts as plain, the others exist
// only as option sets.
enum TextDocType { TextDocNone = -1, TextDocFormatted = 2, TextDocPlain = 5 };

class CPelTextDoc : public QObject {
    Q_OBJECT
public:
    // Copies TextEditRequest.
    explicit CPelTextDoc(QObject *parent = nullptr);
    ~CPelTextDoc() override;

    QTextDocument *Document() const { return m_document; }
    // The window told of bar-layout changes (UM_BARLAYOUT); the frame.
    void SetFrame(QObject *frame) { m_frame = frame; }

    // Loads the memo of the request's row; never fails (a missing or empty memo gives an empty formatted
    // document).
    void OnOpenDocument(const QString &title);
    // The load's second half: the memo's bytes (RTF when they start with "{\" or are empty) into the
    // document.
    void LoadMemo(const QByteArray &memo, const QString &title);
    // Writes the text back when modified and editable. False when it was not written (the row is gone, the
    // user kept pictures, the write failed); the document then stays modified.
    bool DoSave();

    void SetDocType(int type, bool quiet);
    static int OptionTypeOf(int type);
    void SaveBarLayout(int type);
    void RestoreBarLayout(int type);

    int CurrentType() const { return m_currentType; }
    int LoadedType() const { return m_loadedType; }
    bool Formatted() const { return m_formatted; }
    bool EditRight() const { return m_request.EditRight != 0; }
    const TextEditRequestRecord &Request() const { return m_request; }
    const QString &RowKey() const { return m_rowKey; }
    const QString &Title() const { return m_title; }
    bool IsModified() const;
    void SetModified(bool modified);
    QStringList LoadWarnings() const { return m_warnings; }
    // The loaded RTF had lists or tables that the editor shows as plain paragraphs.
    bool LoadFlattened() const { return m_flattened; }
    // The status bar's note on the load: flattened structure and unreadable formats; empty when none.
    QString LoadNote() const;

    // Default character formats: Times New Roman (formatted) or Courier New (plain), 10 points.
    static QTextCharFormat DefaultCharFormat(bool plain);

    // File/Plain Text and File/Formatted Text.
    void OnPlainText();
    void OnFormattedText();

signals:
    // Around a load that replaces the whole text.
    void contentsAboutToBeReplaced();
    void contentsReplaced();

private:
    // The memo's table, long column and ISTEXT slot (-1 for a log text); false when it cannot be found.
    bool FindMemo(TDbTable *&table, int &column, bool &textExists) const;
    QString CurrentRowKey() const;
    bool RowMatches() const;

    TextEditRequestRecord m_request; // its table pointers cleared: the handles below stand for them
    // The memo's table; null once it is gone (the catalogue closed while the editor stayed open).
    TableHandle<TPartTable> m_parts;
    TableHandle<TAssyModifLogTable> m_log;
    QTextDocument *m_document;
    QPointer<QObject> m_frame;
    int m_currentType = TextDocNone;
    int m_loadedType = TextDocNone;
    bool m_formatted = true;
    QString m_rowKey;
    QString m_title;
    QStringList m_warnings;
    bool m_flattened = false;
};
