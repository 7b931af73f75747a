// Outgoing mail: a message built as MIME and handed to the desktop's mail program (which shows it
// before it goes) or to the local sendmail (msmtp or another). Programs start from PATH with an
// argument list, never through a shell.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct MailAddress {
    QString name;
    QString address; // empty: the entry is left out; several addresses apart by "," or ";" each get the mail
};

// The addresses of an address text: split at "," and ";", trimmed, empty ones left out.
QStringList MailAddressList(const QString &address);

struct MailMessage {
    MailAddress from; // empty address: the mail program fills in its own sender
    QList<MailAddress> to;
    QString subject;
    QString body;
    QStringList attachments; // file paths
};

// Results, numbered as the old mail interface numbered them so that callers keep their texts.
enum MailResult : int {
    MailProgramMissing = -1, // neither program could be started
    MailSuccess = 0,
    MailUserAbort = 1,
    MailFailure = 2,
    MailLogonFailure = 3,
    MailAccessDenied = 6,
    MailAttachmentNotFound = 11,
    MailAttachmentOpenFailure = 12,
    MailUnknownRecipient = 14,
    MailInvalidMessage = 17,
    MailNetworkFailure = 23,
};

// The message as RFC 5322 text with MIME parts: the body as UTF-8 text, each attachment base64
// under its file name. Empty, with `result` set, when an attachment is missing or unreadable.
QByteArray BuildMimeMessage(const MailMessage &message, int *result = nullptr);

// showDialog: "xdg-email" opens the user's mail program with the message filled in; otherwise the
// MIME text goes to "sendmail -t -i" on its standard input. Waits for the program to end.
int SendMail(const MailMessage &message, bool showDialog);

// The program names used, for tests and messages.
QString MailDialogProgram();
QString MailSendProgram();
// The program SendMail starts for that choice of showDialog: the one a MailProgramMissing names.
QString MailProgram(bool showDialog);
