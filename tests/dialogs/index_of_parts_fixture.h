// A small structure for the explosion and the index of parts: T1 holds S1 x3, P1 x1 and x2, the set K1
// x1 (P5 x4) and R1 x1 (two revisions, P6 x1); S1 holds P2 x2; T2 holds S1 x1; L1 and L2 hold each
// other, L1 also P1. The walk's shared tables are opened and published by the fixture.
#pragma once

#include "dialogs/explosion.h"
#include <gtest/gtest.h>

#include "tests/dialogs/catalogue_fixture.h"
#include "tools/mkcatalogue/packed.h"

#include "data/tables/assy_assy_table.h"
#include "platform/message_box.h"

#include <QCoreApplication>

namespace index_fixture {

// Hex text, because the statements are plain strings: it is placed between the quotes of the
// X'...' literal in R1's SSE row, which turns it back into bytes.
inline QString RevisionBlob() {
    return QString::fromLatin1(PackRevisions({{"RA", "First"}, {"RB", "Second"}}).toHex());
}

// The tables are emptied first, so the catalogue holds just these rows. SSESSE repeats the five
// PCSSSE links whose child is an assembly, and a link added to one must be added to the other. K1
// is a set, so its member stands in SETS. T1 also lists P2 x9 with NOTINTREE 'T', a row that must
// not show up in an explosion; the P2 under S1 is the one that counts.
inline QStringList ExplosionRows() {
    return {
        "DELETE FROM PCS",
        "DELETE FROM PCSSSE",
        "DELETE FROM SSESSE",
        "DELETE FROM SSE",
        "DELETE FROM PRODUCT",
        "DELETE FROM SETS",
        "INSERT INTO PCS (FACTNO,PCS_NO,DESCR,SPEC,ISSET,ISASSY,TYPE,MTYPE,VARIOUS) VALUES "
        "('A','P1','00001','S1','F','F','1','A',''),('A','P2','00002','S2','F','F','2','E',''),"
        "('A','P5','00001','','F','F','3','B',''),('A','P6','00002','','F','F','4','C',''),"
        "('A','K1','00001','','T','F','5','D',''),('A','S1','00002','','F','T','5','',''),"
        "('A','R1','00001','','F','T','','',''),('A','T1','00001','','F','T','','',''),"
        "('B','T2','00002','','F','T','','',''),('A','L1','00001','','F','T','','',''),"
        "('A','L2','00001','','F','T','','','')",
        QStringLiteral("INSERT INTO SSE (FACTNO,ASSY_NO,DESCR,ISPROD,HASSER,SER) VALUES "
                       "('A','S1','00002','L','F',NULL),('A','T1','00001','T','F',NULL),"
                       "('B','T2','00002','T','F',NULL),('A','R1','00001','L','T',X'%1'),"
                       "('A','L1','00001','L','F',NULL),('A','L2','00001','L','F',NULL)")
            .arg(RevisionBlob()),
        "INSERT INTO PRODUCT (FACTNO,ASSY_NO,DESCR,SPEC) VALUES ('A','T1','00001','X'),('B','T2','00002','')",
        "INSERT INTO PCSSSE (FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,SN_NO_CHIL,"
        "QTY,NOTINTREE) VALUES "
        "('A','T1','01','01','','','','A','S1','','3','F'),('A','T1','01','02','','','','A','P1','','1','F'),"
        "('A','T1','01','03','','','','A','P1','','2','F'),('A','T1','01','04','','','','A','K1','','1','F'),"
        "('A','T1','01','05','','','','A','R1','','1','F'),('A','T1','01','06','','','','A','P2','','9','T'),"
        "('A','S1','01','01','','','','A','P2','','2','F'),('B','T2','01','01','','','','A','S1','','1','F'),"
        "('A','R1','01','01','','','','A','P6','','1','F'),('A','L1','01','01','','','','A','P1','','1','F'),"
        "('A','L1','01','02','','','','A','L2','','1','F'),('A','L2','01','01','','','','A','L1','','1','F')",
        "INSERT INTO SSESSE (FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,SN_NO_CHIL,"
        "NOTINTREE) VALUES "
        "('A','T1','01','01','','','','A','S1','','F'),('A','T1','01','05','','','','A','R1','','F'),"
        "('B','T2','01','01','','','','A','S1','','F'),('A','L1','01','02','','','','A','L2','','F'),"
        "('A','L2','01','01','','','','A','L1','','F')",
        "INSERT INTO SETS (FACTNO,PCS_NO,ITEM_SET,QTY,FCHIL,PCS_LINK) VALUES ('A','K1','1','4','A','P5')",
    };
}

// Each row as "type|part|parent|top|quantity".
inline QStringList Lines(const PartPropTable &t) {
    QStringList out;
    for (const PartPropRow &r : t.Rows())
        out << QStringLiteral("%1|%2 %3|%4 %5|%6 %7|%8")
                   .arg(r.partType, r.factNo, r.partNo, r.parentFactNo, r.parentNo, r.topFactNo, r.topNo)
                   .arg(r.quantity);
    return out;
}

// The catalogue files are made once for a suite, while opening them and publishing the tables is
// repeated for each test. A derived fixture can bring another catalogue by overriding Folder and
// hiding the two static suite functions.
class Explosion : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        // The outcome is kept as text and asserted in SetUp, so a catalogue that could not be made
        // fails each test with its reason.
        error = test_catalogue::Make(dir->path(), ExplosionRows());
    }
    static void TearDownTestSuite() {
        delete dir;
        // Several suites derive from this fixture and share the static pointer, so it must not be
        // left pointing at a deleted folder.
        dir = nullptr;
    }
    // The catalogue to open; empty skips the test.
    virtual QString Folder() const { return dir->path(); }
    // The order matters: the catalogue must be open before the tables, and the tables before their
    // pointers are published. An ASSERT or a skip leaves this function early, and GoogleTest then
    // leaves out the test body but still calls TearDown.
    void SetUp() override {
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QString folder = Folder();
        if (folder.isEmpty())
            GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
        int mode = 0;
        ASSERT_EQ(OpenCatalogue(folder, mode), 1);
        ASSERT_TRUE(tables.Open());
        // Table objects take their back end when they are made: after the catalogue is open.
        sseSse = std::make_unique<TAssyAssyTable>();
        sets = std::make_unique<TPartSetTable>();
        ASSERT_EQ(sseSse->Open(0, 1, 0), 1);
        ASSERT_EQ(sets->Open(0, 1, 0), 1);
        // The globals borrow these objects; the fixture keeps ownership, through its unique_ptr
        // members for the first two and through the tables member for the others.
        TabSseSse1 = sseSse.get();
        TabSets3 = sets.get();
        TabPcsSse1 = tables.Get<TAssyPartTable>("TabPcsSse1");
        TabProduct1 = tables.Get<TProductTable>("TabProduct1");
    }
    void TearDown() override {
        // The globals are cleared before their objects go, so nothing can reach a destroyed table
        // through them. The tables are then closed ahead of the catalogue they read from.
        TabSseSse1 = nullptr;
        TabSets3 = nullptr;
        TabPcsSse1 = nullptr;
        TabProduct1 = nullptr;
        // Null when SetUp stopped before making the tables, as it does when the server tests are
        // skipped.
        if (sseSse)
            sseSse->Close();
        if (sets)
            sets->Close();
        sseSse.reset();
        sets.reset();
        tables.Close();
        CloseCatalogue();
    }
    static inline QTemporaryDir *dir = nullptr;
    static inline QString error;
    test_catalogue::Tables tables;
    std::unique_ptr<TAssyAssyTable> sseSse;
    std::unique_ptr<TPartSetTable> sets;
    MessageBoxRecorder boxes;
};

// The same structure on the server catalogue (PELMORA_TEST_PG), one schema per process.
class ExplosionPg : public Explosion {
protected:
    static void SetUpTestSuite() {
        MakeServerCatalogue(QStringLiteral("dialogs_explosion"), ExplosionRows());
    }
    // The catalogue of ROWS in a schema named after NAME and this process; nothing without a server.
    static void MakeServerCatalogue(const QString &name, const QStringList &rows) {
        conninfo = qEnvironmentVariable("PELMORA_TEST_PG");
        // Without a server pgDir stays null, Folder returns an empty string and SetUp skips the
        // test.
        if (conninfo.isEmpty())
            return;
        pgDir = new QTemporaryDir;
        // Process 4711 gets "dialogs_explosion_4711", so test programs running side by side on one
        // server do not overwrite each other's schema.
        schema = QStringLiteral("%1_%2").arg(name).arg(QCoreApplication::applicationPid());
        error = test_catalogue::MakeOnServer(pgDir->path(), conninfo, schema, rows);
    }
    static void TearDownTestSuite() {
        delete pgDir;
        pgDir = nullptr;
        // No schema was made without a server, so there is none to drop.
        if (conninfo.isEmpty())
            return;
        test_catalogue::DropServerSchema(conninfo, schema);
    }
    QString Folder() const override { return pgDir ? pgDir->path() : QString(); }

    static inline QString conninfo, schema;
    static inline QTemporaryDir *pgDir = nullptr;
};

} // namespace index_fixture
