// A viewer frame in a private profile with options chosen by the test, shown offscreen at a fixed size.
#pragma once

#include "platform/message_box.h"
#include "platform/profile.h"
#include "tests/dialogs/relation_doubles.h"
#include "tests/dialogs/report_doubles.h"
#include "tests/drawing/drawing_program_double.h"
#include "tests/viewer/part_list_host_double.h"
#include "tests/viewer/viewer_dialogs_double.h"
#include "tests/viewer/viewer_host_double.h"
#include "util/viewer_link.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/view_services.h"
#include "viewer/viewer_host.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace viewer_test {

// The viewer's own answers to the overlays, with the data folder, program starts and the detail screen
// as a test sets them.
class FixtureOverlays : public ViewOverlays {
public:
    QString DataFolder() override { return dataFolder.isEmpty() ? ViewOverlays::DataFolder() : dataFolder; }
    bool Launch(const QString &program, const QString &arguments) override {
        return launch ? launch(program, arguments) : ViewOverlays::Launch(program, arguments);
    }
    bool DetailScreen(bool show, int linkResolved) override {
        return detailScreen ? detailScreen(show, linkResolved)
                            : ViewOverlays::DetailScreen(show, linkResolved);
    }
    QString dataFolder;
    std::function<bool(const QString &, const QString &)> launch;
    std::function<bool(bool show, int linkResolved)> detailScreen;
};

class ViewerFixture {
public:
    DrawingProgramDouble drawingProgram;
    ViewerHostDouble viewerHost;
    // The relation lists reach the real view; the program's side is recorded.
    ViewRelations relationView;
    FakeRelationProgram relationProgram;
    ScopedService<RelationView> installedRelationView{&relationView};
    ScopedService<RelationProgram> installedRelationProgram{&relationProgram};
    ReportDouble reportProgram;
    FixtureOverlays overlays;
    ScopedService<OverlayView> installedOverlays{&overlays};
    // The view's dialogs (the real ones unless a test scripts them) and a recording desktop.
    ViewerDialogsDouble viewerDialogs;
    ScriptedViewerDialogs &dialogs = viewerDialogs.dialogs;
    ScriptedSearchDialogs &searchDialogs = viewerDialogs.search;
    RecordingDesktop &desktop = viewerDialogs.desktop;
    PartListHostDouble partListHost;
    ViewerFixture() {
        qputenv("PELMORA_PROFILE", dir.filePath("profile.ini").toLocal8Bit());
        // Parts Filter's dialog is modal: the tests see its owner instead.
        dialogs.partsFilter = [this](QWidget *owner) { partsFilterOwners.append(owner); };
        // The filter, recommended-parts and field-list dialogs are modal too: answered Cancel.
        dialogs.serialRange = [](TSerialRangeDlg &) { return int(IDCANCEL); };
        dialogs.recommendedParts = [](TRecommendedPartsDlg &, const QString &) { return int(IDCANCEL); };
        dialogs.editFieldList = [](QWidget *, int) { return 0; };
    }
    ~ViewerFixture() {
        frame.reset();
        qunsetenv("PELMORA_PROFILE");
    }

    static int Default(const char *name) { return FakeViewerHost::Default(name); }

    // The frame as a request opens it: its parts list asks for no Search dialog.
    TDrawViewFrame *Open(bool topLevels, QSize size = QSize(1000, 700)) {
        const DrawViewOpenFlagsRecord flags = DrawViewOpenFlags;
        DrawViewOpenFlags.OpenedByRequest = 1;
        frame.reset(new TDrawViewFrame(topLevels));
        DrawViewOpenFlags = flags;
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->resize(size);
        frame->show();
        Settle();
        return frame.get();
    }
    // Closes the frame as the user does, which writes its profile entries.
    void Close() {
        frame->close();
        frame.reset();
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    QTemporaryDir dir;
    QHash<QByteArray, int> &options = viewerHost.host.options;
    bool &serviceManuals = viewerHost.host.serviceManuals;
    bool &pdfViewer = viewerHost.host.pdfViewer;
    std::unique_ptr<TDrawViewFrame> frame;
    QList<QWidget *> partsFilterOwners;
};

} // namespace viewer_test
