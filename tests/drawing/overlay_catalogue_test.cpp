// The overlays over the shared tables of a generated catalogue: hotspots on its drawing pages lead
// to their structure lines, and an added annotation is still there after the catalogue is opened
// again.
#include "data/catalogue.h"
#include "data/shared_tables.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/drawing_table.h"
#include "drawing/draw_options.h"
#include "drawing/overlays/hotspots.h"
#include "drawing/pel_draw_window.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "tests/drawing/overlay_view_double.h"

#include <QApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a new catalogue on disk for each test by running the generator tool, so what a test
// writes cannot reach another one. The tests open and close it themselves.
class CatalogueOverlays : public testing::Test, protected drawtest::DrawProfile {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("cat"));
        QProcess make;
        make.start(QStringLiteral(PELMORA_BINARY_DIR "/tools/mkcatalogue/mkcatalogue"),
                   {QStringLiteral("--out"), folder, QStringLiteral("--size"), QStringLiteral("test")});
        // Waits up to two minutes; a tool that hangs or cannot be started fails the setup here
        // instead of in a later lookup.
        ASSERT_TRUE(make.waitForFinished(120000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
        options.Values[1] = 1; // annotations on
        options.Writable = true;
        options.DatabaseOpen = true;
        options.Folder = folder;
        // The user's name goes into the header of a new annotation, and the first test reads it
        // back as the creator after reopening.
        CurrentUser = QStringLiteral("TESTER");
    }
    void TearDown() override {
        // The shared tables are closed before the catalogue they come from. The name is cleared
        // too, since it is global.
        CatalogueTables().Close();
        CloseCatalogue();
        CurrentUser.clear();
    }
    // Opens the catalogue and stands on the first drawing page with hotspots.
    void Open() {
        // Message boxes are recorded, so an error while opening ends up in the failure text
        // instead of waiting for a click.
        MessageBoxRecorder boxes;
        int mode = 0;
        ASSERT_EQ(OpenCatalogue(folder, mode), 1) << boxes.texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(CatalogueTables().Open({}).ok);
        ASSERT_TRUE(TabSseDraw && TabDrawing && TabAnnot);
        // The loop stops with the table standing on the first record that has hotspot bytes; the
        // key and the lookup below are read from that record.
        for (int rc = TabSseDraw->recfirst(); rc == 1; rc = TabSseDraw->recnext()) {
            TabSseDraw->ReadRecord();
            QByteArray hot;
            if (TabSseDraw->ReadLongToBuffer(10, &hot) == 1 && !hot.isEmpty())
                break;
        }
        // The key is factory, assembly and serial number fields joined by tabs, as the window
        // expects in OnView.Key.
        assembly = TabSseDraw->Value(QStringLiteral("FACTNO")) + QLatin1Char('\t') +
                   TabSseDraw->Value(QStringLiteral("ASSY_NO")) + QLatin1Char('\t') +
                   TabSseDraw->Value(QStringLiteral("SN_NO"));
        ASSERT_EQ(TabDrawing->dbseek(TabSseDraw->Value(QStringLiteral("FACTNOCHIL")) + QLatin1Char('\t') +
                                         TabSseDraw->Value(QStringLiteral("DRAW_NO")),
                                     0, 0),
                  1);
        TabDrawing->ReadRecord();
    }
    void Close() {
        CatalogueTables().Close();
        CloseCatalogue();
    }
    // Call it after Open, which sets the assembly key and the records of the shared tables.
    std::unique_ptr<TPelDrawWindow> Window() {
        auto w = std::make_unique<TPelDrawWindow>(TPelDrawWindow::Role{true, true, true, false});
        w->resize(800, 600);
        w->OnView.Key = assembly;
        w->BuildDrawingPath();
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(w->LoadDrawing(), 1);
        return w;
    }

    QString folder, assembly;
    OverlayViewDouble overlay;
};

TEST_F(CatalogueOverlays, HotspotsFindTheirLinesAndAnAnnotationIsKept) {
    Open();
    auto w = Window();
    ASSERT_GT(w->HotspotCount, 0);
    for (int i = 1; i <= w->HotspotCount; ++i) {
        // Hotspots are numbered from 1 in the window's calls, while the vector starts at 0.
        const Hotspot &h = w->Hotspots()[size_t(i - 1)];
        EXPECT_EQ(w->ResolveHotspotLink(i, nullptr, 0), 1) << h.key.toStdString();
        // The key found may be longer than the one in the hotspot, which is only its beginning.
        EXPECT_TRUE(w->LinkPositionKey.startsWith(h.key)) << w->LinkPositionKey.toStdString();
        EXPECT_FALSE(w->Link.LinkCaption.isEmpty());
    }
    // A click on the first balloon selects its line.
    const Hotspot &first = w->Hotspots()[0];
    // Corners 0 and 2 are opposite, so their mean is the middle of the balloon; it is then turned
    // from drawing to client coordinates for the click.
    const std::vector<QPoint> box = first.ShapePoints();
    const QPoint centre = w->DrawingToClient((box[0].x() + box[2].x()) / 2, (box[0].y() + box[2].y()) / 2);
    // A reference to the double's list, so the entry made by the click below is seen through it.
    const QStringList &synced = overlay.view.synced;
    overlay.view.options[QStringLiteral("SY")] = 1;
    EXPECT_EQ(w->ClickHotspot(&centre, 0, 0), 1);
    ASSERT_EQ(synced.size(), 1);
    EXPECT_TRUE(synced[0].startsWith(first.key));

    const int before = w->AnnotationCount;
    // Answers in place of the text dialog. The text starts with the usual header, which Creator()
    // and Body() later split off again, leaving "kept".
    overlay.view.annotationAnswer = [](const AnnotationTextRequest &r) {
        AnnotationTextResult out;
        out.ok = true;
        out.text = QString::fromLatin1(AnnotationHeader(r.creator, QDateTime::currentDateTime())) +
                   QStringLiteral("kept");
        out.width = 50;
        return out;
    };
    // Makes the whole client area count as drawing, so that the point at 20, 20 lies on it.
    w->DrawingExtentRect = w->rect();
    const QPoint at(20, 20);
    w->AddAnnotation(&at);
    EXPECT_EQ(w->AnnotationCount, before + 1);
    // The window goes before the tables it works on are closed. Everything checked after the
    // second Open has therefore been read from disk.
    w.reset();
    Close();

    Open();
    auto again = Window();
    ASSERT_EQ(again->AnnotationCount, before + 1);
    EXPECT_EQ(again->Annotations().back().Creator(), QStringLiteral("TESTER"));
    EXPECT_EQ(again->Annotations().back().Body(), QStringLiteral("kept"));
}

// Every page kind (pictures, metafiles, TIFF, design and DXF files) carries keys of its own lines.
TEST_F(CatalogueOverlays, EveryPagesHotspotsResolveWithoutAFilter) {
    Open();
    // One window serves for all pages and loads no drawing: resolving a link here needs only the
    // assembly key set in the loop.
    TPelDrawWindow w(TPelDrawWindow::Role{true, true, true, false});
    QSet<QString> kinds;
    QStringList unresolved;
    int pages = 0;
    for (int rc = TabSseDraw->recfirst(); rc == 1; rc = TabSseDraw->recnext()) {
        TabSseDraw->ReadRecord();
        QByteArray hot;
        if (TabSseDraw->ReadLongToBuffer(10, &hot) != 1 || hot.isEmpty())
            continue;
        ++pages;
        const QString drawNo = TabSseDraw->Value(QStringLiteral("DRAW_NO"));
        w.OnView.Key = TabSseDraw->Value(QStringLiteral("FACTNO")) + QLatin1Char('\t') +
                       TabSseDraw->Value(QStringLiteral("ASSY_NO")) + QLatin1Char('\t') +
                       TabSseDraw->Value(QStringLiteral("SN_NO"));
        if (TabDrawing->dbseek(TabSseDraw->Value(QStringLiteral("FACTNOCHIL")) + QLatin1Char('\t') + drawNo,
                               0, 0) == 1 &&
            TabDrawing->ReadRecord() == 1)
            kinds.insert(TabDrawing->Value(QStringLiteral("DRAWFILE")).right(4));
        for (const Hotspot &h : ParseHotspots(hot).hotspots) {
            const QString key = h.FullKey();
            // The hotspot is given by its key, with number 0, so the window need not hold it in
            // its own list.
            if (w.ResolveHotspotLink(0, &key, 0) != 1 || !w.LinkPositionKey.startsWith(h.key))
                unresolved.append(drawNo + QStringLiteral(" '") + key + QLatin1Char('\''));
        }
    }
    EXPECT_TRUE(unresolved.isEmpty()) << unresolved.size() << " keys, first "
                                      << unresolved.mid(0, 5).join(QStringLiteral(", ")).toStdString();
    // Without these two checks the test would also pass on a catalogue that has no hotspots, or
    // only one kind of page.
    EXPECT_GT(pages, 3);
    EXPECT_GT(kinds.size(), 1) << "only one kind of drawing row has hotspots";
}

} // namespace
