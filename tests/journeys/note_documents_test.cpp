// A document note names its file as the catalogue was made, in any case of its letters: Notes opens the
// file of the data folder whose name differs only in case, through the desktop's opener, without a box.
#include "tests/support/journey.h"

#include "dialogs/relation_list_dlg.h"
#include "tests/support/fake_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

using journey::Journey;
using journey::Program;

std::unique_ptr<support::FakeOpener> g_opener;
QString g_document;

// An assembly of one note link, its note made a document of the data folder that the catalogue names in
// capitals.
QString DocumentNoteAssembly(Program &p) {
    g_opener = std::make_unique<support::FakeOpener>();
    g_document.clear();
    const CatalogueRows r =
        Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO, MIN(CODE) FROM %SSSENOTE GROUP BY FACTNO, "
                                      "ASSY_NO HAVING COUNT(*) = 1 ORDER BY "
                                      "FACTNO, ASSY_NO"));
    if (!r.ok || r.rows.empty()) {
        ADD_FAILURE() << "the catalogue has no assembly of one note";
        return {};
    }
    const QString code = r.rows.front().value(2).toString().trimmed();
    if (!Program::Query(QStringLiteral("UPDATE %SNOTES SET TYPE = 'D', FILENAME = ? WHERE CODE = ?"),
                        {QStringLiteral("DOCS\\SERVICE.PDF"), code})
             .ok)
        return {};
    const QString folder = QDir(p.CatalogueFolder()).filePath(QStringLiteral("docs"));
    QFile f(folder + QStringLiteral("/Service.pdf"));
    if (!QDir().mkpath(folder) || !f.open(QIODevice::WriteOnly) || f.write("%PDF-1.4\n") != 9)
        return {};
    g_document = QFileInfo(f.fileName()).canonicalFilePath();
    return journey::Key(r);
}

// The first entry of a choice (of the drawing page, of the note), as the user takes it.
void TakeFirst(QWidget *w) {
    if (auto *dlg = qobject_cast<TRelationListDlg *>(w))
        dlg->OnSelect();
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"DocumentNamedInAnotherCaseOpens",
         DocumentNoteAssembly,
         {},
         {{16126, {TakeFirst}, {}}},
         [](Program &p) {
             const QStringList opened = g_opener ? g_opener->Opened(!g_document.isEmpty()) : QStringList();
             g_opener.reset();
             ASSERT_FALSE(g_document.isEmpty());
             EXPECT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join(QLatin1Char('|')).toStdString();
             ASSERT_EQ(opened.size(), 1) << opened.join(QLatin1Char('|')).toStdString();
             EXPECT_EQ(QFileInfo(opened.front()).canonicalFilePath(), g_document)
                 << opened.front().toStdString();
         },
         false,
         {TakeFirst}},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(NoteDocumentsJourney, Table());

} // namespace
