/*
 * Keeps one memo of a database row as a text document: it finds the row's table and column, reads
 * RTF or plain bytes into a QTextDocument and writes them back on saving. The request supplies the
 * tables, the language and the kind of source. OnOpenDocument notes the row's key before it loads,
 * and DoSave seeks that key again, because the table may have moved to another row in between. The
 * document type decides the bar layout and, through m_formatted, the format written. The modified
 * mark decides whether a save writes at all.
 */
#include "textedit/pel_text_doc.h"

#include "data/db_table.h"
#include "data/lookups.h"
#include "data/tables/assy_modif_log_table.h"
#include "data/tables/part_table.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "textedit/rtf_codec.h"
#include "textedit/text_messages.h"
#include "util/load_text.h"
#include "util/tab_fields.h"
#include "util/text_helpers.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>

CPelTextDoc::CPelTextDoc(QObject *parent)
    : QObject(parent), m_request(TextEditRequest),
      m_parts(m_request.PartTable ? m_request.PartTable : TabPcs1), m_log(m_request.LogTable),
      m_document(new QTextDocument(this)) {
    // m_parts and m_log have taken over the tables by now. The code below asks their Get() each
    // time and has to expect null once a table is gone.
    m_request.PartTable = nullptr;
    m_request.LogTable = nullptr;
}

CPelTextDoc::~CPelTextDoc() = default;

QTextCharFormat CPelTextDoc::DefaultCharFormat(bool plain) {
    QTextCharFormat f;
    QString face = LoadText(plain ? 48000 : 48035).left(31);
    if (face.isEmpty())
        face = plain ? QStringLiteral("Courier New") : QStringLiteral("Times New Roman");
    f.setFontFamilies({face});
    f.setFontPointSize(10);
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    f.setVerticalAlignment(QTextCharFormat::AlignNormal);
    return f;
}

bool CPelTextDoc::IsModified() const {
    return m_document->isModified();
}

void CPelTextDoc::SetModified(bool modified) {
    m_document->setModified(modified);
}

// Types 6 and 9 share the bar layouts of 5 and 4, so saving and restoring must both go through
// this mapping.
int CPelTextDoc::OptionTypeOf(int type) {
    if (type == 6)
        return 5;
    if (type == 9)
        return 4;
    return type;
}

void CPelTextDoc::SaveBarLayout(int type) {
    if (type == TextDocNone)
        return;
    SendAppMessage(m_frame, UM_BARLAYOUT, 0, OptionTypeOf(type));
}

void CPelTextDoc::RestoreBarLayout(int type) {
    if (type == TextDocNone)
        return;
    SendAppMessage(m_frame, UM_BARLAYOUT, 1, OptionTypeOf(type));
}

void CPelTextDoc::SetDocType(int type, bool quiet) {
    if (type == m_currentType)
        return;
    m_formatted = type != 5 && type != 6;
    // A quiet change switches the type but sends the frame nothing, so the bars stay as they are.
    if (quiet) {
        m_currentType = type;
        return;
    }
    // The layout is saved under the old type before m_currentType changes; the other way round it
    // would overwrite the new type's layout.
    SaveBarLayout(m_currentType);
    m_currentType = type;
    RestoreBarLayout(m_currentType);
}

void CPelTextDoc::OnPlainText() {
    if (!EditRight() || m_currentType != TextDocFormatted)
        return;
    // The text is not touched, only the type. The modified mark is needed because DoSave skips an
    // unmodified document and the new format would never be written.
    SetDocType(TextDocPlain, false);
    SetModified(true);
}

void CPelTextDoc::OnFormattedText() {
    if (!EditRight() || m_currentType != TextDocPlain)
        return;
    SetDocType(TextDocFormatted, false);
    SetModified(true);
}

bool CPelTextDoc::FindMemo(TDbTable *&table, int &column, bool &textExists) const {
    // The log has one fixed memo column and no flag to say whether it is filled, so the text
    // counts as present.
    if (m_request.SourceKind == 1) {
        table = m_log.Get();
        column = TAssyModifLogTable::SubjectColumn;
        textExists = true;
        return table != nullptr;
    }
    TPartTable *parts = m_parts.Get();
    table = parts;
    if (!parts)
        return false;
    const int languages = parts->LanguageCount();
    const int lang = m_request.LanguageIndex;
    if (lang < 0 || lang >= languages)
        return false;
    // The flags of all languages start at column 14 and the memos follow them. With 3 languages
    // and index 1 the flag is column 15 and the memo column 18.
    column = 13 + languages + lang + 1;
    textExists = IsTrueFlag(parts->Text(14 + lang));
    return true;
}

QString CPelTextDoc::CurrentRowKey() const {
    if (m_request.SourceKind == 1) {
        const TAssyModifLogTable *log = m_log.Get();
        return log ? JoinFields3(log->FactNo(), log->AssyNo(), log->RowNb()) : QString();
    }
    const TPartTable *parts = m_parts.Get();
    return parts ? JoinFields2(parts->FactNo(), parts->PartNo()) : QString();
}

bool CPelTextDoc::RowMatches() const {
    // An empty key matches nothing, so a document opened without a row can never be saved into
    // one.
    return !m_rowKey.isEmpty() && CurrentRowKey() == m_rowKey;
}

void CPelTextDoc::OnOpenDocument(const QString &title) {
    m_rowKey = CurrentRowKey().left(80);
    TDbTable *table = nullptr;
    int column = 0;
    bool textExists = false;
    QByteArray memo;
    // When the flag says there is no text the column is not read, and the document opens as an
    // empty memo.
    if (FindMemo(table, column, textExists) && textExists && table->ReadLongColumn(column, 1))
        memo = table->LongValue();
    LoadMemo(memo, title);
}

void CPelTextDoc::LoadMemo(const QByteArray &memo, const QString &title) {
    emit contentsAboutToBeReplaced();
    m_warnings.clear();
    m_flattened = false;
    // The bytes themselves tell the format: an opening brace and backslash mean RTF, and an empty
    // memo counts as formatted too.
    const bool rtf = memo.size() == 0 || (memo.size() >= 2 && memo.startsWith("{\\"));
    const int type = rtf ? TextDocFormatted : TextDocPlain;
    m_loadedType = type;
    SetDocType(type, false);
    const QTextCharFormat base = DefaultCharFormat(!rtf);
    m_document->setDefaultFont(base.font());
    if (rtf) {
        const RtfReadResult r = ReadRtf(memo, m_document, base);
        m_warnings = r.warnings;
        m_flattened = r.flattened;
    } else {
        ReadPlainText(memo, m_document, base);
    }
    if (m_document->isEmpty()) // what is typed into an empty memo takes the default format
        QTextCursor(m_document).setBlockCharFormat(base);
    // Filling the document may mark it as modified; without this an unedited memo would be written
    // back.
    m_document->setModified(false);
    m_title = title;
    emit contentsReplaced();
}

QString CPelTextDoc::LoadNote() const {
    QStringList parts;
    if (m_flattened)
        parts << LoadText(48066);
    if (!m_warnings.isEmpty())
        parts << LoadText(48065).arg(m_warnings.join(QStringLiteral("; ")));
    return parts.join(QStringLiteral("  "));
}

// True means nothing is left to save, false that the user declined or the write failed and the
// edits are still marked as modified.
bool CPelTextDoc::DoSave() {
    // The document's own right, not whatever request another opener filled since.
    if (!m_document->isModified() || !EditRight()) {
        m_document->setModified(false);
        return true;
    }
    TDbTable *table = nullptr;
    int column = 0;
    bool textExists = false;
    if (!FindMemo(table, column, textExists)) {
        // A table that is gone (its catalogue closed while the editor stayed open) has no row to write to.
        const bool gone = m_request.SourceKind == 1 ? !m_log.Get() : !m_parts.Get();
        ShowMessageBox(LoadText(gone ? 48060 : 48063), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // An empty document skips the question and the writers and is stored as zero bytes.
    const bool empty = m_document->isEmpty();
    QByteArray bytes;
    int replaced = 0;
    if (!empty) {
        if (const int holders = CountPlaceholders(*m_document); holders > 0) {
            const QString ask = LoadText(48061).arg(holders);
            if (ShowMessageBox(ask, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
        }
        if (m_formatted) {
            bytes = WriteRtf(*m_document).bytes;
        } else {
            PlainWriteResult p = WritePlainText(*m_document);
            bytes = std::move(p.bytes);
            replaced = p.replacedChars;
        }
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The row is found again by its key; a row that is gone is never replaced by another.
    const bool found = table->dbseek(m_rowKey, 0, 0) && table->ReadRecord() && RowMatches();
    bool written = false;
    if (found) {
        // The flag follows the bytes, so that FindMemo finds the right answer at the next opening;
        // put_recupdate below stores it with the row.
        if (m_request.SourceKind == 0) {
            if (TTextBinder *flag = m_parts.Get()->Column(14 + m_request.LanguageIndex))
                flag->SetText(bytes.isEmpty() ? QStringLiteral("F") : QStringLiteral("T"));
        }
        table->ReadLongColumn(column, 0);
        if (!bytes.isEmpty())
            table->WriteLongChunk(column, 0, bytes.size(), bytes.constData());
        // Cut to the new length, or a shorter text would keep the tail of the old one. The record
        // is updated only if the cut succeeded.
        written = table->TruncateBlob(column, bytes.size()) && table->put_recupdate();
    }
    // Restored before any message box, which would otherwise show the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!found) {
        ShowMessageBox(LoadText(48060), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!written) {
        ShowMessageBox(LoadText(48063), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_document->setModified(false);
    if (replaced > 0)
        ShowMessageBox(LoadText(48062).arg(replaced), MB_OK | MB_ICONINFORMATION);
    return true;
}
