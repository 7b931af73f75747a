/*
 * Builds one mail message for the open list and passes it to SendMail. MailShoppingList settles
 * how to send, takes addresses, subject and body from EMAIL.TXT unless the request form is sent,
 * then adds the list's files to the body or as attachments. NextTextLine cuts the leading lines
 * off the template and ReplaceHeaderReferences fills header values into what remains. The header
 * and line files are read or attached as they lie in the list folder, so they must be written
 * first.
 */
#include "shopping/list_mail.h"

#include "data/tables/shop_list_table.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "shopping/header_fields.h"
#include "shopping/request_form.h"
#include "shopping/shop_services.h"
#include "util/files.h"
#include "util/load_text.h"
#include "util/mail/mail.h"

#include <QFile>
#include <QFileInfo>

// On false, line is left as it was. "a", CR LF, CR LF, "b" gives "a", an empty line and "b", with
// the cursor at 3, 5 and 6; a closing CR LF adds no further empty line.
bool NextTextLine(const QByteArray &text, qsizetype &cursor, QByteArray &line) {
    if (cursor >= text.size())
        return false;
    const qsizetype end = text.indexOf("\r\n", cursor);
    if (end < 0) {
        line = text.mid(cursor);
        cursor = text.size();
    } else {
        line = text.mid(cursor, end - cursor);
        cursor = end + 2;
    }
    return true;
}

QString ReplaceHeaderReferences(const QString &body) {
    // Without header fields the count is 0, so no number is in range and the references stay in
    // the text.
    const qsizetype count = HeaderFields ? qsizetype(HeaderFields->size()) : 0;
    QString out;
    qsizetype i = 0;
    while (i < body.size()) {
        if (body[i] == QLatin1Char('%') && i + 1 < body.size() && body[i + 1] == QLatin1Char('%')) {
            qsizetype d = i + 2;
            // isDigit also accepts digits of other scripts, hence the limit to ASCII. Five digits
            // at most keep the number well inside an int.
            while (d < body.size() && d - (i + 2) < 5 && body[d].isDigit() && body[d].unicode() < 128)
                ++d;
            const int n = body.mid(i + 2, d - (i + 2)).toInt();
            // All digits found belong to the number: with three fields "%%12" stays as written and
            // is not read as field 1 followed by a "2".
            if (d > i + 2 && n >= 1 && n <= count) {
                out += (*HeaderFields)[size_t(n - 1)]->Value;
                i = d;
                continue;
            }
        }
        // Only one character is copied, so the search resumes at the next one: in "%%%1" the first
        // "%" is kept and "%%1" is replaced.
        out += body[i];
        ++i;
    }
    return out;
}

namespace {

// The flag tells a file that cannot be opened from an empty one. Where it is not asked for, an
// unreadable file simply adds nothing.
QByteArray ReadWhole(const QString &path, bool *ok = nullptr) {
    QFile f(path);
    const bool opened = f.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? f.readAll() : QByteArray();
}

} // namespace

void MailShoppingList(QWidget *parent) {
    if (!TabShopList)
        return;
    const ShopOptions &o = ShopSettings();
    const QString folder = TabShopList->ListFolder();
    const QString name = TabShopList->TableName();
    auto listFile = [&](const QString &ext) { return JoinPath(name + ext, folder); };
    // Starts from the option and is only ever switched off below; SendMail gets the opposite
    // value.
    bool direct = o.SendDirectly;
    MailMessage message;

    const QString emailTxt = FindFileNoCase(JoinPath(QStringLiteral("EMAIL.TXT"), folder));
    const bool haveEmailTxt = QFileInfo(emailTxt).isFile();
    if (!haveEmailTxt) {
        // Text in the body needs the template as its frame, so nothing is sent without it.
        // Attachments can do without, but the message is then not sent directly.
        if (o.IncludeAscii) {
            ShowMessageBox(FillPlaces(LoadText(49087), {ShoppingListAlias()}), MB_OK | MB_ICONSTOP,
                           ShoppingListAlias());
            return;
        }
        direct = false;
    }
    int pages = 1;
    if (o.SendHtml) {
        if (!WriteRequestForm(pages))
            return;
    } else if (haveEmailTxt) {
        bool opened = false;
        const QByteArray text = ReadWhole(emailTxt, &opened);
        if (!opened) {
            direct = false;
        } else {
            qsizetype cursor = 0;
            QByteArray lines[5];
            for (QByteArray &line : lines)
                NextTextLine(text, cursor, line);
            if (!lines[1].isEmpty())
                message.from = {FromAnsi(lines[0]), FromAnsi(lines[1])};
            if (!lines[3].isEmpty())
                message.to << MailAddress{FromAnsi(lines[2]), FromAnsi(lines[3])};
            // The subject's "%s" takes the list name as plain text; nothing else in it is a format.
            message.subject = FillPlaces(FromAnsi(lines[4]), {name});
            // Done before the list's files are appended, so a "%%1" in a part's text is not
            // replaced.
            QString body = ReplaceHeaderReferences(FromAnsi(text.mid(cursor)));
            if (o.IncludeAscii) {
                const bool br = o.OtherMailClient;
                const QString lineEnd = br ? QStringLiteral("<br>") : QStringLiteral("\r\n");
                if (br)
                    body += QStringLiteral("<br>");
                body += FromAnsi(ReadWhole(listFile(QStringLiteral(".HEA"))));
                if (br)
                    body += QStringLiteral("<br>");
                body += QStringLiteral("Details:") + lineEnd +
                        FromAnsi(ReadWhole(listFile(QStringLiteral(".ASC"))));
                if (br) {
                    QString marked;
                    // Puts "<br>" before each CR except one at the very start and keeps the CR LF:
                    // "a", CR LF, "b" becomes "a<br>", CR LF, "b".
                    for (qsizetype i = 0; i < body.size(); ++i) {
                        if (body[i] == QLatin1Char('\r') && i > 0)
                            marked += QStringLiteral("<br>");
                        marked += body[i];
                    }
                    body = marked;
                }
            }
            message.body = body;
        }
    }
    if (!o.IncludeAscii) {
        // The header file goes first, followed by the database, the form pages or the line file,
        // in that order of preference. The failure message below names the first two attachments.
        message.attachments << listFile(QStringLiteral(".HEA"));
        // The list database goes once, however many pages the form has.
        if (o.SendDatabase)
            message.attachments << listFile(QStringLiteral(".MDB"));
        else if (o.SendHtml)
            for (const QString &page : RequestFormPageNames(name, pages))
                message.attachments << JoinPath(page, folder);
        else
            message.attachments << listFile(QStringLiteral(".ASC"));
    }
    // Also reached when the template's fifth line is empty.
    if (message.subject.isEmpty())
        message.subject = ShoppingListAlias() + QLatin1Char(' ') + name;

    (void)parent;
    // A list sent directly goes by sendmail, unless the user's mail goes through the desktop's mail
    // program: that program then shows the message and the user sends it from there.
    if (o.OtherMailClient)
        direct = false;
    const int result = SendMail(message, !direct);
    if (result == MailProgramMissing) {
        ShowMessageBox(FillPlaces(LoadText(49074), {MailProgram(!direct)}), MB_OK | MB_ICONSTOP,
                       QStringLiteral(" "));
    } else if (result != MailSuccess && result != MailUserAbort && result != MailLogonFailure) {
        // QList::value gives an empty string for a missing index, so a message with fewer than two
        // attachments can be reported too. A user abort or a failed logon shows no message.
        ShowMessageBox(LoadText(13000 + result) + QLatin1Char('\n') + message.attachments.value(0) +
                           QLatin1Char('\n') + message.attachments.value(1),
                       MB_OK | MB_ICONSTOP, QStringLiteral(" "));
    } else if (result == MailSuccess && direct) {
        ShowMessageBox(LoadText(45036), MB_OK, QStringLiteral(" "));
    }
}
