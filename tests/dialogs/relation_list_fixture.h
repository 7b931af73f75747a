// The generated test catalogue on either back end with the rows a relation test adds, opened with the
// shared table objects the dialogs read.
#pragma once

#include "tests/dialogs/catalogue_fixture.h"
#include "tests/support/generated_catalogue.h"

#include "data/tables/remarks_table.h"
#include "platform/message_box.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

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

// The structure the relation tests walk: parts used along two paths, an assembly with three revisions,
// a cycle, nested kits, a cross reference to the maker's own part, recommended parts and manual links.
inline QStringList Rows() {
    const QString revisions = RevisionBlob({{QStringLiteral("R001"), QStringLiteral("Rev one")},
                                            {QStringLiteral("R002"), QStringLiteral("Rev two")},
                                            {QStringLiteral("R003"), QStringLiteral("Rev three")}});
    QStringList rows = {
        "INSERT INTO FACT (FACTNO, NAME, TEMPLATE, ALIAS) VALUES ('TS', 'Test Works', '', 'TW')",
        "INSERT INTO FACT (FACTNO, NAME, TEMPLATE, ALIAS) VALUES ('QUEL', 'Quelmar', '', 'QM')",
        "INSERT INTO DICT (CODE, DESC0) VALUES ('TD001', 'Pump housing')",
        "INSERT INTO DICT (CODE, DESC0) VALUES ('TD002', 'Gear box')",
        "INSERT INTO DICT (CODE, DESC0) VALUES ('TD003', 'Top machine')",
        "INSERT INTO SSE (FACTNO, ASSY_NO, DESCR, SPEC, INTERNO, ISPROD, HIDEASSY, HASSER) VALUES "
        "('TS', 'A1', 'TD002', '', 'I-A1', 'L', 'F', 'F'), ('TS', 'A2', 'TD003', 'S2', '', 'T', 'F', 'F'), "
        "('TS', 'T1', 'TD003', '', 'I-T1', 'T', 'F', 'F'), ('TS', 'C1', 'TD002', '', '', 'L', 'F', 'F'), "
        "('TS', 'C2', 'TD002', '', '', 'L', 'F', 'F'), ('TS', 'A3', 'TD002', '', '', 'L', 'F', 'F'), "
        "('TS', 'A4', 'TD002', '', '', 'L', 'F', 'F'), ('QUEL', 'QA', 'TD002', '', '', 'L', 'F', 'F')",
        "INSERT INTO SSE (FACTNO, ASSY_NO, DESCR, SPEC, INTERNO, ISPROD, HIDEASSY, HASSER, SER) VALUES "
        "('TS', 'R3', 'TD003', '', '', 'T', 'F', 'T', " +
            revisions + ")",
        "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO, ISSET, ISASSY, HIDEPARTNO, TYPE, MTYPE, "
        "VARIOUS) "
        "VALUES ('TS', 'P1', 'TD001', 'SP1', 'I-P1', 'R', 'F', 'F', '1', '', ''), "
        "('TS', 'P2', 'TD001', '', '', '', 'F', 'F', '', '', ''), "
        "('TS', 'P3', 'TD001', '', '', '', 'F', 'F', '', '', ''), "
        "('TS', 'M1', 'TD001', 'MS', '', '', 'F', 'F', '', '', ''), "
        "('TS', 'K1', 'TD002', '', '', 'T', 'F', 'F', '', '', ''), "
        "('TS', 'K2', 'TD002', '', '', 'T', 'F', 'F', '', '', ''), "
        "('TS', 'A1', 'TD002', '', 'I-A1', '', 'T', 'F', '', '', ''), "
        "('QUEL', 'Q1', 'TD002', 'QS', 'I-Q1', '', 'F', 'F', '', '', '')",
    };
    const char *lines[][7] = {
        // parent, item, child, quantity, item set
        {"TS", "A1", "    3", "TS", "P1", "2", ""},   {"TS", "A2", "    1", "TS", "P1", "3", ""},
        {"TS", "T1", "    1", "TS", "A1", "5", ""},   {"TS", "A2", "    2", "TS", "A1", "1", ""},
        {"TS", "R3", "    1", "TS", "P2", "1", ""},   {"TS", "C1", "    1", "TS", "P3", "1", ""},
        {"TS", "C1", "    2", "TS", "C2", "1", ""},   {"TS", "C2", "    1", "TS", "C1", "1", ""},
        {"TS", "A3", "    1", "TS", "K1", "1", "S1"}, {"TS", "A4", "    1", "TS", "K2", "1", "S2"},
        {"QUEL", "QA", "0-5", "QUEL", "Q1", "1", ""},
    };
    for (const auto &l : lines) {
        const QString values = QStringLiteral("('%1', '%2', '01', '%3', '', '', '', '%4', '%5', '', ")
                                   .arg(l[0], l[1], l[2], l[3], l[4]);
        rows << QStringLiteral("INSERT INTO PCSSSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, "
                               "FACTNOCHIL, PCS_NO, SN_NO_CHIL, QTY, ITEM_SET, HIDEREF, NOTINTREE, HASOPT) "
                               "VALUES ") +
                    values + QStringLiteral("'%1', '%2', 'F', 'F', 'F')").arg(l[5], l[6]);
        if (QString::fromLatin1(l[4]).startsWith(QLatin1Char('A')) ||
            QString::fromLatin1(l[4]).startsWith('C'))
            rows << QStringLiteral(
                        "INSERT INTO SSESSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, "
                        "FACTNOCHIL, PCS_NO, SN_NO_CHIL, HIDEREF, NOTINTREE, HASOPT) VALUES ") +
                        values + QStringLiteral("'F', 'F', 'F')");
    }
    rows << "INSERT INTO SETS (FACTNO, PCS_NO, ITEM_SET, DESCR, SPEC, QTY, FCHIL, PCS_LINK) VALUES "
            "('TS', 'K1', 'S1', '', '', '2', 'TS', 'M1'), ('TS', 'K2', 'S2', '', '', '1', 'TS', 'K1'), "
            "('TS', 'P1', 'S3', '', '', '1', 'TS', 'M2')"
         << "INSERT INTO XREF (FACTNO, PCS_NO, FACTXREF, XREF_NO, XTYPE, COMMEN) VALUES "
            "('TS', 'P1', 'QUEL', 'Q1', '1', 'newer')"
         << "INSERT INTO RECOMPARTS (FACT_NO, PCS_NO, SEQ_NO, FCHIL, PCS_LINK, QTY) VALUES "
            "('TS', 'P1', '1', 'TS', 'M1', '4')"
         << "INSERT INTO SERV_MASTER (FACT_NO, CODE, DESCR, SPEC, HELPFILE, MANTYPE) VALUES "
            "('TS', 'MAN1', 'TD001', 'Vol 1', 'man1.pdf', '1')"
         << "INSERT INTO SERV_LINK (FACTNO, ASSYNO, ITEMNO, POSNO, MASTERFACTNO, CODE, TOPIC) VALUES "
            "('TS', 'T1', '1', '', 'TS', 'MAN1', ''), ('TS', 'A1', '1', '', 'TS', 'MAN1', '')";
    return rows;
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
        error = test_catalogue::MakeOnServer(folder.path(), conninfo, schema, rows);
    }
    ~Catalogue() {
        if (schema.isEmpty())
            return;
        test_catalogue::DropServerSchema(conninfo, schema);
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

// Tests over both back ends, on one catalogue per back end made once for the suite from Made::Rows(backend)
// in a schema named after Made::kTag, opened for each test. A suite's own SetUp calls this one first and
// stops when it skipped or failed.
template <class Made> class BothBackends : public testing::TestWithParam<support::Backend> {
protected:
    static void SetUpTestSuite() {
        for (support::Backend b : {support::Backend::Sqlite, support::Backend::Postgres})
            catalogues[int(b)] = new Catalogue(b, QString::fromLatin1(Made::kTag), Made::Rows(b));
    }
    static void TearDownTestSuite() {
        for (auto *&c : catalogues) {
            delete c;
            c = nullptr;
        }
    }
    void SetUp() override {
        Catalogue *c = catalogues[int(GetParam())];
        if (c->Skipped())
            GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
        ASSERT_TRUE(c->error.isEmpty()) << c->error.toStdString();
        ASSERT_TRUE(session.Open(c->folder.path())) << boxes.texts().join('\n').toStdString();
    }
    bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }

    static inline Catalogue *catalogues[2] = {};
    MessageBoxRecorder boxes;
    Session session;
};

} // namespace relation_fixture
