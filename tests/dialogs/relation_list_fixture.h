// The generated test catalogue on either back end with the rows a relation test adds, opened with the
// shared table objects the dialogs read.
#pragma once

#include "tests/dialogs/catalogue_fixture.h"
#include "tests/support/generated_catalogue.h"

#include "data/tables/remarks_table.h"
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace relation_fixture {

// A packed revision list (SER) of 4-character keys with their texts, as an SQL blob literal.
inline QString RevisionBlob(const QList<QPair<QString, QString>> &revisions) {
    QByteArray b;
    auto word = [&](int v) {
        b.append(char(v & 0xff));
        b.append(char((v >> 8) & 0xff));
    };
    word(0);
    word(int(revisions.size()));
    for (const auto &[key, text] : revisions) {
        b.append(key.toLatin1().leftJustified(4, '\0', true));
        word(int(text.size()));
        b.append(text.toLatin1());
    }
    return QStringLiteral("X'") + QString::fromLatin1(b.toHex()) + QLatin1Char('\'');
}

// Made once per suite: a folder holding "PELMORA.MDB" or a "PELMORA.CNK" naming a private schema.
class Catalogue {
public:
    Catalogue(support::Backend backend, const QString &tag, const QStringList &rows) : backend(backend) {
        if (backend == support::Backend::Sqlite) {
            error = test_catalogue::Make(folder.path(), rows);
            return;
        }
        conninfo = qEnvironmentVariable("PELMORA_TEST_PG");
        if (conninfo.isEmpty())
            return;
        schema = QStringLiteral("%1_%2").arg(tag).arg(QCoreApplication::applicationPid());
        const QString tool = QStringLiteral(PELMORA_BINARY_DIR "/tools/mkcatalogue/mkcatalogue");
        if (QProcess::execute(tool, {"--out", folder.path(), "--size", "test", "--pg", conninfo, "--schema",
                                     schema}) != 0) {
            error = QStringLiteral("mkcatalogue --pg failed");
            return;
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("relation.fill"));
            db.setConnectOptions(conninfo);
            if (!db.open())
                error = db.lastError().text();
            QSqlQuery q(db);
            if (error.isEmpty() && !q.exec(QStringLiteral("SET search_path TO ") + schema))
                error = q.lastError().text();
            static const QRegularExpression blob(QStringLiteral("X'([0-9a-f]*)'"));
            for (QString statement : rows) {
                statement.replace(blob, QStringLiteral("decode('\\1', 'hex')"));
                if (error.isEmpty() && !q.exec(statement))
                    error = statement + QStringLiteral(": ") + q.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("relation.fill"));
        QFile cnk(folder.filePath(QStringLiteral("PELMORA.CNK")));
        if (cnk.open(QIODevice::WriteOnly))
            cnk.write((conninfo + QStringLiteral(" schema=") + schema + QLatin1Char('\n')).toUtf8());
    }
    ~Catalogue() {
        if (schema.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("relation.drop"));
            db.setConnectOptions(conninfo);
            if (db.open())
                QSqlQuery(db).exec(QStringLiteral("DROP SCHEMA ") + schema + QStringLiteral(" CASCADE"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("relation.drop"));
    }
    // Empty when usable; a reason to skip (no server) or to fail.
    bool Skipped() const { return backend == support::Backend::Postgres && conninfo.isEmpty(); }

    support::Backend backend;
    QTemporaryDir folder;
    QString conninfo, schema, error;
};

// The open catalogue and its shared objects for one test.
class Session {
public:
    bool Open(const QString &folder) {
        int mode = 0;
        if (OpenCatalogue(folder, mode) != 1 || !tables.Open())
            return false;
        globalRemarks = std::make_unique<TRemarksTable>(TRemarksTable::Global, DataLanguages());
        TabGlobalRemarks = globalRemarks.get();
        return true;
    }
    ~Session() {
        TabGlobalRemarks = nullptr;
        globalRemarks.reset();
        tables.Close();
        CloseCatalogue();
    }
    test_catalogue::Tables tables;
    std::unique_ptr<TRemarksTable> globalRemarks;
};

} // namespace relation_fixture
