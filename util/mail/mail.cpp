/*
 * Sends a message by one of two routes, both starting an external program and waiting for it to
 * end. The dialog route passes the fields as command-line arguments; the direct route builds a
 * MIME text with GMime and writes it to the program's standard input. Attachments are checked by
 * reading them before either route starts, and the programs' exit codes are mapped to the shared
 * result numbers.
 */
#include "util/mail/mail.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>

// glib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcMail, "pelmora.mail", QtWarningMsg)

void InitGMime() {
    // Building a message may happen many times and on several threads; call_once keeps the
    // library's initialisation to a single run.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one GObject reference.
template <class T> struct GRef {
    T *p;
    explicit GRef(T *object) : p(object) {}
    ~GRef() {
        if (p)
            g_object_unref(p);
    }
    // Copying is barred because two holders of one pointer would each release the same reference.
    GRef(const GRef &) = delete;
    GRef &operator=(const GRef &) = delete;
};

// An address text holding several addresses adds one mailbox for each, all with the same display
// name. An empty address adds nothing, so the header gets no entry from it.
void AddAddress(GMimeMessage *m, GMimeAddressType type, const MailAddress &a) {
    const QByteArray name = a.name.toUtf8();
    for (const QString &one : MailAddressList(a.address)) {
        const QByteArray address = one.toUtf8();
        g_mime_message_add_mailbox(m, type, name.isEmpty() ? nullptr : name.constData(), address.constData());
    }
}

// The caller owns the returned reference. The stream and the wrapper are released here, since the
// objects that use them hold references of their own.
GMimePart *AttachmentPart(const QByteArray &data, const QString &fileName) {
    GMimePart *part = g_mime_part_new_with_type("application", "octet-stream");
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.constData(), size_t(data.size())));
    // The default encoding marks these bytes as not yet encoded; the base64 set on the part below
    // takes effect when the message is written out.
    GRef<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.p, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.p);
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    g_mime_part_set_filename(part, fileName.toUtf8().constData());
    return part;
}

// The attachments' contents; a result code other than success when one cannot be read.
int ReadAttachments(const QStringList &paths, QList<QByteArray> &out) {
    // Contents are appended in path order, so index i in one list matches index i in the other.
    // Reading stops at the first failure, leaving the earlier contents in the list.
    for (const QString &path : paths) {
        QFile f(path);
        if (!QFileInfo(path).isFile())
            return MailAttachmentNotFound;
        if (!f.open(QIODevice::ReadOnly))
            return MailAttachmentOpenFailure;
        out << f.readAll();
    }
    return MailSuccess;
}

// sendmail's exit codes (sysexits) as results.
int SendmailResult(int exitCode) {
    switch (exitCode) {
    case 0:
        return MailSuccess;
    case 65: // EX_DATAERR
        return MailInvalidMessage;
    case 67: // EX_NOUSER
    case 68: // EX_NOHOST
        return MailUnknownRecipient;
    case 69: // EX_UNAVAILABLE
    case 75: // EX_TEMPFAIL
        return MailNetworkFailure;
    case 77: // EX_NOPERM
        return MailAccessDenied;
    default:
        return MailFailure;
    }
}

// xdg-email's exit codes as results.
int DialogResult(int exitCode) {
    switch (exitCode) {
    case 0:
        return MailSuccess;
    case 2:
        return MailAttachmentNotFound;
    case 3:
        return MailProgramMissing;
    default:
        return MailFailure;
    }
}

} // namespace

QStringList MailAddressList(const QString &address) {
    QStringList out;
    for (const QString &part : address.split(QRegularExpression(QStringLiteral("[,;]")))) {
        const QString one = part.trimmed();
        if (!one.isEmpty())
            out << one;
    }
    return out;
}

namespace {

// The sender and the display names are not passed on, only the recipients' addresses. Attachment
// paths are made absolute so that they do not depend on the working directory of the program that
// opens them.
int RunDialog(const MailMessage &message) {
    QStringList args{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    for (const QString &path : message.attachments)
        args << QStringLiteral("--attach") << QFileInfo(path).absoluteFilePath();
    // The recipients come last; an empty list opens the mail program with no recipient.
    for (const MailAddress &a : message.to)
        args << MailAddressList(a.address);
    QProcess p;
    p.start(MailDialogProgram(), args);
    // A start that takes longer than ten seconds is reported like a missing program.
    if (!p.waitForStarted(10000))
        return MailProgramMissing;
    p.closeWriteChannel();
    // -1 waits without a time limit, so the calling thread is blocked until the program ends. A
    // crash has no usable exit code and counts as a general failure.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return MailFailure;
    return DialogResult(p.exitCode());
}

int RunSendmail(const QByteArray &mime) {
    QProcess p;
    // With -t the recipients are taken from the message's own headers, so they must be in the MIME
    // text. With -i a line holding a single dot does not end the message.
    p.start(MailSendProgram(), {QStringLiteral("-t"), QStringLiteral("-i")});
    if (!p.waitForStarted(10000))
        return MailProgramMissing;
    p.write(mime);
    // The end of input tells the program that the message is complete; without it, both sides
    // would wait for each other.
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return MailFailure;
    const int result = SendmailResult(p.exitCode());
    if (result != MailSuccess)
        qCWarning(lcMail) << "sendmail ended with" << p.exitCode() << p.readAllStandardError().left(500);
    return result;
}

} // namespace

QString MailDialogProgram() {
    return QStringLiteral("xdg-email");
}

QString MailSendProgram() {
    return QStringLiteral("sendmail");
}

QString MailProgram(bool showDialog) {
    return showDialog ? MailDialogProgram() : MailSendProgram();
}

QByteArray BuildMimeMessage(const MailMessage &message, int *result) {
    QList<QByteArray> contents;
    // Read before any GMime object exists, so a failure can return at once. The result is written
    // on success too.
    const int read = ReadAttachments(message.attachments, contents);
    if (result)
        *result = read;
    if (read != MailSuccess)
        return {};
    InitGMime();
    GRef<GMimeMessage> m(g_mime_message_new(TRUE));
    AddAddress(m.p, GMIME_ADDRESS_TYPE_FROM, message.from);
    for (const MailAddress &a : message.to)
        AddAddress(m.p, GMIME_ADDRESS_TYPE_TO, a);
    g_mime_message_set_subject(m.p, message.subject.toUtf8().constData(), "utf-8");
    // GDateTime is not a GObject, so GRef cannot hold it and it is released by hand.
    GDateTime *now = g_date_time_new_now_local();
    g_mime_message_set_date(m.p, now);
    g_date_time_unref(now);

    GRef<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
    QString body = message.body;
    // Leaves plain newlines as the line ends of the body, whichever form the caller used.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    g_mime_text_part_set_text(text.p, body.toUtf8().constData());
    if (message.attachments.isEmpty()) {
        // The message takes its own reference to the part; GRef still gives up ours at the end of
        // the scope.
        g_mime_message_set_mime_part(m.p, GMIME_OBJECT(text.p));
    } else {
        GRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.p, GMIME_OBJECT(text.p));
        for (qsizetype i = 0; i < contents.size(); ++i) {
            // Only the file name goes into the message, not the sender's folder path.
            GRef<GMimePart> part(AttachmentPart(contents[i], QFileInfo(message.attachments[i]).fileName()));
            g_mime_multipart_add(mixed.p, GMIME_OBJECT(part.p));
        }
        g_mime_message_set_mime_part(m.p, GMIME_OBJECT(mixed.p));
    }
    char *raw = g_mime_object_to_string(GMIME_OBJECT(m.p), nullptr);
    QByteArray out(raw);
    g_free(raw);
    return out;
}

int SendMail(const MailMessage &message, bool showDialog) {
    // These contents serve only as a check, so that a missing or unreadable file gives the same
    // result code on both routes. BuildMimeMessage reads the files again for the direct route.
    QList<QByteArray> contents;
    if (const int read = ReadAttachments(message.attachments, contents); read != MailSuccess)
        return read;
    if (showDialog)
        return RunDialog(message);
    int result = MailSuccess;
    const QByteArray mime = BuildMimeMessage(message, &result);
    return result == MailSuccess ? RunSendmail(mime) : result;
}
