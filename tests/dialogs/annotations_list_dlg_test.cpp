// The annotations list window on stored annotations: the lines it fills from "ANNOT.MDB", the current
// assembly selected, the corrupted-record notice, Select from an indented line, and an assembly that
// has left the catalogue.
#include "dialogs/annotations_list_dlg.h"

#include "tests/dialogs/index_of_parts_fixture.h"

#include "data/tables/annot_table.h"
#include "data/working_db.h"

#include <QListWidget>
#include <QTimer>

#include <sqlite3.h>

namespace {

// Packs an integer as two bytes, low byte first, so 300 (0x012C) becomes 2C 01; anything above 16
// bits is dropped.
QByteArray Word(int v) {
    return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff);
}

// Builds a stored annotation value: the record count, the total length, then the records. A
// record's length is its text plus 11, for the two length bytes, the eight filler bytes and the
// closing NUL. A `badLength` of 0 or more replaces the length in every record while the bytes stay
// whole.
QByteArray Value(const QList<QByteArray> &texts, int badLength = -1) {
    QByteArray body;
    for (const QByteArray &t : texts)
        body += Word(badLength >= 0 ? badLength : int(t.size()) + 11) + QByteArray(8, '\0') + t + '\0';
    // The total includes the two header words: "second page" makes a 22-byte record and a total of
    // 26.
    return Word(int(texts.size())) + Word(int(body.size()) + 4) + body;
}

class AnnotationListDlg : public index_fixture::Explosion {
protected:
    // The annotation file is filled through a separate SQLite handle, which is closed before
    // `annot` opens the same folder.
    void SetUp() override {
        Explosion::SetUp();
        ASSERT_EQ(CreateAnnotationDb(folder.path(), 15), 1);
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(folder.filePath("ANNOT.MDB")).constData(), &db), SQLITE_OK);
        // Only five lines come out of these rows: S1's second page and the orphan's text are not
        // listed, and T1's zero length gives the corrupted mark.
        const struct {
            const char *fact, *assy, *page;
            QByteArray value;
        } rows[] = {
            {"A", "S1", "01", Value({"JONES 2024/01/02 10:00\r\nCheck the seal"})},
            {"A", "S1", "02", Value({"second page"})},
            {"A", "T1", "01", Value({"bad"}, 0)},
            {"Z", "OLD", "01", Value({"orphan"})},
        };
        for (const auto &r : rows) {
            sqlite3_stmt *s = nullptr;
            sqlite3_prepare_v2(db,
                               "INSERT INTO ANNOT (FACTNO,ASSY_NO,PAGE,ITEM_NO,POS2,SN_NO,FANNOT) "
                               "VALUES (?,?,?,'','','',?)",
                               -1, &s, nullptr);
            // SQLITE_STATIC binds without copying, which holds because `rows` outlives the
            // statement.
            sqlite3_bind_text(s, 1, r.fact, -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, r.assy, -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 3, r.page, -1, SQLITE_STATIC);
            sqlite3_bind_blob(s, 4, r.value.constData(), int(r.value.size()), SQLITE_STATIC);
            EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        ASSERT_NE(annot.Open(folder.path()), 0);
        TabAnnot = &annot;
    }
    void TearDown() override {
        // The shared pointer is cleared before the table closes, so nothing can reach a closed
        // table through it.
        TabAnnot = nullptr;
        annot.Close();
        Explosion::TearDown();
    }
    QTemporaryDir folder;
    TAnnotTable annot;
};

TEST_F(AnnotationListDlg, FillsSelectsAndPicksTheAssembly) {
    TAnnotationListDlg dlg(nullptr, TAnnotationListDlg::kTemplateId, QStringLiteral("A\tT1\t"));
    QStringList lines;
    int current = -1;
    // DoModal blocks, so the checks on the open window run from a zero timer inside its event loop
    // and keep their results in locals.
    QTimer::singleShot(0, [&] {
        lines = dlg.Lines();
        current = dlg.List()->currentRow();
        // Row 1 is indented, so the key has to come from the header in row 0.
        dlg.List()->setCurrentRow(1); // an annotation of S1
        dlg.OnSelect();
    });
    EXPECT_EQ(dlg.DoModal(), int(IDOK));
    ASSERT_EQ(lines.size(), 5) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[0].startsWith("A\tS1\t\t")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("    JONES 2024/01/02 10:00  Check the seal"));
    EXPECT_TRUE(lines[2].startsWith("A\tT1\t\t"));
    EXPECT_EQ(lines[3], QStringLiteral("    CORRUPTED bad"));
    EXPECT_EQ(lines[4], QStringLiteral("Z\tOLD\t\tAssembly not found"));
    EXPECT_EQ(current, 2) << "the caller's assembly is selected";
    EXPECT_EQ(dlg.listKey, QStringLiteral("A\tS1"));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains("CORRUPTED"));
}

TEST_F(AnnotationListDlg, AnAssemblyNoLongerThereCannotBeChosen) {
    TAnnotationListDlg dlg(nullptr, TAnnotationListDlg::kTemplateId, QString());
    bool open = false;
    QTimer::singleShot(0, [&] {
        dlg.List()->setCurrentRow(4);
        dlg.OnSelect();
        // Read before reject(), which hides the window whatever OnSelect did.
        open = dlg.isVisible();
        dlg.reject();
    });
    EXPECT_EQ(dlg.DoModal(), int(IDCANCEL));
    EXPECT_TRUE(open);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("This assembly is not in the current database"));
}

} // namespace
