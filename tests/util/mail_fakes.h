// Recording stand-ins for the mail programs, put first on PATH for the life of the object, and a
// reader that parses a captured message back as MIME.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// glib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <mutex>

class MailFakes {
public:
    // exitCode: what both fakes answer.
    explicit MailFakes(int exitCode = 0) : m_oldPath(qgetenv("PATH")) {
        // Each run keeps its arguments (and message) and appends one record to "runs".
        Write(QStringLiteral("xdg-email"),
              QStringLiteral("for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"%1/xdg-args\"\n"
                             "echo xdg-email >> \"%1/runs\"\nexit %2\n")
                  .arg(m_dir.path())
                  .arg(exitCode));
        Write(QStringLiteral("sendmail"),
              QStringLiteral("for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"%1/sendmail-args\"\n"
                             "cat > \"%1/sendmail-message\"\necho sendmail >> \"%1/runs\"\nexit %2\n")
                  .arg(m_dir.path())
                  .arg(exitCode));
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_oldPath);
    }
    ~MailFakes() { qputenv("PATH", m_oldPath); }
    MailFakes(const MailFakes &) = delete;
    MailFakes &operator=(const MailFakes &) = delete;

    // Arguments of the last run; empty when the program did not run.
    QStringList DialogArgs() const { return Args(QStringLiteral("xdg-args")); }
    QStringList SendmailArgs() const { return Args(QStringLiteral("sendmail-args")); }
    QByteArray SentMessage() const { return Read(QStringLiteral("sendmail-message")); }
    bool DialogRan() const { return QFile::exists(m_dir.filePath(QStringLiteral("xdg-args"))); }
    bool SendmailRan() const { return QFile::exists(m_dir.filePath(QStringLiteral("sendmail-args"))); }
    // The programs that ran, one entry per run in order ("xdg-email", "sendmail").
    QStringList Runs() const {
        return QString::fromUtf8(Read(QStringLiteral("runs"))).split(u'\n', Qt::SkipEmptyParts);
    }
    // Takes a program away, as on a desktop without it.
    void Remove(const QString &program) { QFile::remove(m_dir.filePath(program)); }

private:
    void Write(const QString &name, const QString &script) {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + script.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray Read(const QString &name) const {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Args(const QString &name) const {
        QByteArray raw = Read(name);
        if (raw.endsWith('\0'))
            raw.chop(1);
        QStringList out;
        if (!QFile::exists(m_dir.filePath(name)))
            return out;
        for (const QByteArray &a : raw.split('\0'))
            out << QString::fromUtf8(a);
        return out;
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

// A message parsed back: its headers and leaf parts as GMime reads them.
struct ParsedMail {
    bool ok = false;
    QString from, to, subject;
    QString body;
    struct Attachment {
        QString fileName;
        QByteArray data;
    };
    QList<Attachment> attachments;
};

inline ParsedMail ParseMail(const QByteArray &raw) {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
    ParsedMail out;
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *m = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!m)
        return out;
    out.ok = true;
    auto list = [](InternetAddressList *l) {
        char *s = internet_address_list_to_string(l, nullptr, FALSE);
        QString text = QString::fromUtf8(s ? s : "");
        g_free(s);
        return text;
    };
    out.from = list(g_mime_message_get_from(m));
    out.to = list(g_mime_message_get_to(m));
    out.subject = QString::fromUtf8(g_mime_message_get_subject(m) ? g_mime_message_get_subject(m) : "");
    GMimePartIter *iter = g_mime_part_iter_new(GMIME_OBJECT(m));
    do {
        GMimeObject *o = g_mime_part_iter_get_current(iter);
        if (!o || !GMIME_IS_PART(o))
            continue;
        GMimePart *part = GMIME_PART(o);
        GMimeDataWrapper *w = g_mime_part_get_content(part);
        GMimeStream *mem = g_mime_stream_mem_new();
        if (w)
            g_mime_data_wrapper_write_to_stream(w, mem);
        GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
        QByteArray data(reinterpret_cast<const char *>(bytes->data), int(bytes->len));
        g_object_unref(mem);
        const char *name = g_mime_part_get_filename(part);
        if (name)
            out.attachments.push_back({QString::fromUtf8(name), data});
        else
            out.body = QString::fromUtf8(data);
    } while (g_mime_part_iter_next(iter));
    g_mime_part_iter_free(iter);
    g_object_unref(m);
    return out;
}
