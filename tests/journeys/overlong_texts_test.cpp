// A catalogue that stores texts far longer than their fields (names of tens of megabytes, dictionary texts
// as long) is read as if each were its field's width: a jump to an assembly that shows them leaves the
// program's memory near where it was (the file catalogue's), the parts list shows the texts cut, and one
// message names the fields once, however many jumps meet them.
#include "tests/support/copy_database.h"
#include "tests/support/journey.h"

#include "data/catalogue.h"
#include "dialogs/search_dlg.h"
#include "platform/widgets/message_box_presenter.h"
#include "shell/main_frame.h"
#include "util/widgets/grid.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics and release (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_purge_allocator();
#else
#include <malloc.h>
#endif

namespace {

using journey::Program;
using support::Backend;

constexpr qint64 NameBytes = qint64(64) << 20;
constexpr qint64 DictBytes = qint64(32) << 20;

// The heap the process holds now (freed blocks waiting for reuse not counted).
qint64 HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
#endif
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM"): what the system counts, freed memory the
// allocator keeps included.
qint64 ProcessMemory(const char *key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray k = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(k))
            return line.mid(k.size()).trimmed().split(' ').front().toLongLong() * 1024;
    return -1;
}

// Gives freed memory back to the system, as the program's trim does after an action that cut a text. The
// sanitizer's allocator keeps what is freed (its quarantine) and does not answer that trim: it is told here.
void GiveBackFreed() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
}

// The peak starts again from what the process holds now.
void ResetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// What the test changed: the assembly, the part, and the dictionary text the part is named by.
struct Changed {
    QString assembly, part, dictText;
    QString other; // another assembly of the kind, left as it was
};

// Makes the texts over-long on the catalogue copy, through a connection of the test's own. On the server
// the columns become unbounded texts and lose the indexes that could not hold them, as a catalogue made by
// another tool might have them.
std::string MakeOverlong(const QString &folder, const QString &schema, Changed &out) {
    support::CopyDatabase db(folder, schema);
    QSqlQuery &q = db.Query();
    db.Run(QStringLiteral(
        "SELECT l.FACTNO, l.ASSY_NO, p.PCS_NO, p.DESCR, d.DESC0 FROM %SPCSSSE l JOIN %SPCS p ON p.FACTNO "
        "= "
        "l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO JOIN %SDICT d ON d.CODE = p.DESCR WHERE l.FACTNO || '/' || "
        "l.ASSY_NO IN (SELECT FACTNO || '/' || ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING "
        "COUNT(*) = 1) AND l.FACTNO || '/' || l.ASSY_NO NOT IN (SELECT FACTNO || '/' || PCS_NO FROM "
        "%SPCS "
        "WHERE SERIAL = 'T') ORDER BY l.FACTNO, l.ASSY_NO, p.PCS_NO"));
    if (db.Why().empty() && !q.next())
        db.Fail("no assembly of one drawing names a part with a dictionary text");
    if (!db.Why().empty())
        return db.Why();
    const QString factNo = q.value(0).toString(), assembly = q.value(1).toString(),
                  part = q.value(2).toString(), code = q.value(3).toString();
    out = {factNo + QLatin1Char('\t') + assembly, part, q.value(4).toString(), {}};
    while (out.other.isEmpty() && q.next())
        if (q.value(0).toString() + QLatin1Char('\t') + q.value(1).toString() != out.assembly)
            out.other = q.value(0).toString() + QLatin1Char('\t') + q.value(1).toString();
    if (out.other.isEmpty())
        return "only one assembly of one drawing names a part with a dictionary text";
    q.finish();
    const bool pg = db.IsServer();
    if (pg) {
        db.Run(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = ? AND tablename IN "
                              "('sse', 'pcs', 'dict') AND indexdef ~* '(descr|spec|desc[0-9])'"),
               {schema});
        QStringList indexes;
        while (db.Why().empty() && q.next())
            indexes << q.value(0).toString();
        for (const QString &index : indexes)
            db.Run(QStringLiteral("DROP INDEX %S") + index);
        for (const char *column : {"SSE.DESCR", "PCS.SPEC", "DICT.DESC0", "DICT.DESC1", "DICT.DESC2"}) {
            const QStringList c = QString::fromLatin1(column).split(QLatin1Char('.'));
            db.Run(QStringLiteral("ALTER TABLE %S%1 ALTER COLUMN %2 TYPE TEXT").arg(c[0], c[1]));
        }
    }
    const auto filler = [&](qint64 bytes, char c) {
        return pg ? QStringLiteral("repeat('%1', %2)").arg(QLatin1Char(c)).arg(bytes)
                  : QStringLiteral("printf('%.*c', %2, '%1')").arg(QLatin1Char(c)).arg(bytes);
    };
    db.Run(QStringLiteral("UPDATE %SSSE SET DESCR = DESCR || %1 WHERE FACTNO = ? AND ASSY_NO = ?")
               .arg(filler(NameBytes, 'n')),
           {factNo, assembly});
    db.Run(QStringLiteral("UPDATE %SPCS SET SPEC = SPEC || %1 WHERE FACTNO = ? AND PCS_NO = ?")
               .arg(filler(NameBytes, 's')),
           {factNo, part});
    db.Run(QStringLiteral("UPDATE %SDICT SET DESC0 = DESC0 || %1, DESC1 = DESC1 || %1, DESC2 = DESC2 || %1 "
                          "WHERE CODE = ?")
               .arg(filler(DictBytes, 'd')),
           {code});
    return db.Why();
}

class OverlongTextsJourney : public ::testing::TestWithParam<Backend> {
protected:
    // The program on a catalogue made over-long, settled, the background check of the changed file ended
    // (it reads with a page cache of its own).
    void Start() {
        program = std::make_unique<Program>(GetParam(), [this](const QString &folder, const QString &schema) {
            return MakeOverlong(folder, schema, changed);
        });
        ASSERT_TRUE(program->Ok()) << program->Why();
        Program::Settle(200);
        FinishCatalogueCheck();
        Program::Settle(50);
    }
    Changed changed;
    std::unique_ptr<Program> program;
};

TEST_P(OverlongTextsJourney, AJumpReadsThemCutAndSaysSoOnce) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    ASSERT_NO_FATAL_FAILURE(Start());
    Program &p = *program;
    const QStringList before = p.Boxes();

    GiveBackFreed();
    const qint64 heap = HeapInUse();
    const qint64 rss = ProcessMemory("VmRSS");
    ResetPeak();
    ASSERT_TRUE(p.OpenItem(changed.assembly));
    Program::Settle(300);
    const qint64 grown = HeapInUse() - heap;
    const qint64 peak = ProcessMemory("VmHWM") - rss;
    GiveBackFreed();
    const qint64 held = ProcessMemory("VmRSS") - rss;
    std::printf("heap grown by %lld KB after the jump; process: peak +%lld KB, held +%lld KB\n",
                static_cast<long long>(grown / 1024), static_cast<long long>(peak / 1024),
                static_cast<long long>(held / 1024));
    // Whole texts would take the names' and the dictionary's megabytes, several times over in copies; on a
    // server the client library's buffer would keep the size of the longest row.
    EXPECT_LT(grown, NameBytes / 4) << "the over-long texts were read whole";
    // Nor does the process pass through them on the way: not whole (the side readers took seven times the
    // name's size), nor page by page into the engine's cache (a walk to the columns stored after a name kept
    // the name's size and more there). A plain catalogue's jump peaks near a name's half.
    EXPECT_LT(peak, NameBytes * 3 / 2) << "the over-long texts passed through memory";
    // What the process keeps from the system after it: the memory the texts passed through is given back.
    EXPECT_LT(held, NameBytes / 2) << "the memory the over-long texts passed through is kept";

    // The parts list shows the part's name cut: its dictionary text, then the filler up to the field's width.
    auto *list = qobject_cast<TViewPartList *>(p.Frame()->GetPartListPane());
    ASSERT_NE(list, nullptr);
    bool named = false;
    for (int row = 1; row <= list->RowCount; ++row)
        for (int column = 0; column <= list->GetGrid()->GetMaxCols(); ++column) {
            const QString cell = list->GetGrid()->GetData(column, row);
            EXPECT_LT(cell.size(), 400) << "row " << row << " column " << column;
            named = named || cell.contains(changed.dictText.trimmed() + QStringLiteral("ddd"));
        }
    EXPECT_TRUE(named) << "no row shows the part's cut name";

    // One message for the fields met at the start and at the jump; a jump away and back says nothing more.
    const QStringList told = p.Boxes().filter(QStringLiteral("longer than their fields"));
    ASSERT_EQ(told.size(), 1) << p.Boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(
        told.front().startsWith(QStringLiteral("The catalogue holds texts longer than their fields:")))
        << told.front().toStdString();
    for (const char *field : {"DICT.DESC0", "PCS.SPEC", "SSE.DESCR"})
        EXPECT_TRUE(told.front().contains(QLatin1String(field))) << told.front().toStdString();
    ASSERT_TRUE(p.OpenItem(changed.other));
    ASSERT_TRUE(p.OpenItem(changed.assembly));
    Program::Settle(300);
    EXPECT_EQ(p.Boxes().size(), before.size() + 1) << p.Boxes().join(QStringLiteral(" | ")).toStdString();
}

// The open of such a catalogue costs what a plain catalogue's does, the check of the changed file in the
// background included: comparing the indexes with their tables held each over-long text whole, several
// times over, until the first jump gave the memory back.
TEST_P(OverlongTextsJourney, TheOpenCostsWhatAPlainCataloguesDoes) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    // What the program takes from the system from its start to the end of the file's check: at its peak,
    // and held afterwards.
    struct Cost {
        qint64 peak = 0, held = 0;
    };
    const auto open = [this](bool overlong) {
        qint64 rss = 0;
        // Counted from when the copy is ready, before the program reads it.
        program = std::make_unique<Program>(GetParam(), [&](const QString &folder, const QString &schema) {
            const std::string why = overlong ? MakeOverlong(folder, schema, changed) : std::string();
            GiveBackFreed();
            rss = ProcessMemory("VmRSS");
            ResetPeak();
            return why;
        });
        Cost cost;
        EXPECT_TRUE(program->Ok()) << program->Why();
        Program::Settle(200);
        FinishCatalogueCheck();
        Program::Settle(50);
        cost.peak = ProcessMemory("VmHWM") - rss;
        GiveBackFreed();
        cost.held = ProcessMemory("VmRSS") - rss;
        program.reset();
        return cost;
    };
    open(false); // the first start of the process loads what every later one finds loaded
    const Cost plain = open(false);
    ASSERT_FALSE(HasFatalFailure());
    const Cost overlong = open(true);
    ASSERT_FALSE(HasFatalFailure());
    std::printf("open: plain peak +%lld KB, held +%lld KB; over-long texts peak +%lld KB, held +%lld KB\n",
                static_cast<long long>(plain.peak / 1024), static_cast<long long>(plain.held / 1024),
                static_cast<long long>(overlong.peak / 1024), static_cast<long long>(overlong.held / 1024));
    EXPECT_LT(overlong.peak, plain.peak + NameBytes / 4) << "the open passed through the over-long texts";
    EXPECT_LT(overlong.held, plain.held + NameBytes / 4) << "the open keeps memory the texts passed through";
}

// The box a jump raises when the home window's Search opened the viewer is the viewer's, and the viewer
// stays in front after it: the search dialog is gone by then, and the window manager has not yet made the
// new viewer the active window.
TEST_P(OverlongTextsJourney, TheBoxAfterASearchFromHomeIsTheViewers) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    ASSERT_NO_FATAL_FAILURE(Start());
    Program &p = *program;
    ASSERT_EQ(p.Frame(), nullptr) << "the viewer is open before the search";
    InstallWidgetMessageBoxes();
    p.ShowBoxes(true);
    QPointer<QWidget> owner;
    bool boxed = false;
    journey::WhenDialogs({[&](QWidget *w) {
                              auto *search = qobject_cast<TSearchDlg *>(w);
                              ASSERT_NE(search, nullptr) << w->metaObject()->className();
                              for (QRadioButton *b : search->findChildren<QRadioButton *>())
                                  if (b->text().remove(QLatin1Char('&')) == QLatin1String("Assemblies"))
                                      b->click();
                              search->ShowItem(changed.assembly.section(QLatin1Char('\t'), 0, 0),
                                               changed.assembly.section(QLatin1Char('\t'), 1, 1));
                              search->accept();
                          },
                          [&](QWidget *w) {
                              auto *box = qobject_cast<QMessageBox *>(w);
                              ASSERT_NE(box, nullptr) << w->metaObject()->className();
                              owner = box->parentWidget();
                              boxed = true;
                              box->accept();
                          }});
    p.Home()->OnCommand(16244); // Assemblies and Parts
    Program::Settle(300);
    ASSERT_NE(p.Frame(), nullptr);
    ASSERT_TRUE(boxed) << p.Boxes().join(QStringLiteral(" | ")).toStdString();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->window(), p.Frame())
        << "the box is the " << owner->window()->metaObject()->className() << "'s";
    EXPECT_EQ(QApplication::activeWindow(), p.Frame()) << "the viewer is not in front";
}

INSTANTIATE_TEST_SUITE_P(Backends, OverlongTextsJourney, support::BothBackends, support::BackendName);

} // namespace
