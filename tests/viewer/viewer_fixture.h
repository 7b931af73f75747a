// A viewer frame in a private profile with options chosen by the test, shown offscreen at a fixed size.
#pragma once

#include "platform/message_box.h"
#include "platform/profile.h"
#include "tests/dialogs/relation_doubles.h"
#include "tests/dialogs/report_doubles.h"
#include "tests/drawing/drawing_program_double.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/view_services.h"
#include "viewer/viewer_host.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace viewer_test {

class ViewerFixture {
public:
    DrawingProgramDouble drawingProgram;
    // The relation lists reach the real view; the program's side is recorded.
    ViewRelations relationView;
    FakeRelationProgram relationProgram;
    ScopedService<RelationView> installedRelationView{&relationView};
    ScopedService<RelationProgram> installedRelationProgram{&relationProgram};
    ReportDouble reportProgram;
    ViewerFixture() {
        qputenv("PELMORA_PROFILE", dir.filePath("profile.ini").toLocal8Bit());
        ViewerHost &host = ViewerHooks();
        host = {};
        host.option = [this](const char *name) { return options.value(QByteArray(name), Default(name)); };
        host.setOption = [this](const char *name, int value) { options[QByteArray(name)] = value; };
        host.serviceManualsEnabled = [this] { return serviceManuals; };
        host.pdfViewerAvailable = [this] { return pdfViewer; };
        // Parts Filter's dialog is modal: the tests see its owner instead.
        defaultPartsFilter = TDrawViewWnd::RunPartsFilter;
        TDrawViewWnd::RunPartsFilter = [this](QWidget *owner) { partsFilterOwners.append(owner); };
        // The filter, recommended-parts and field-list dialogs are modal too: answered Cancel.
        defaultSerialRange = TDrawViewWnd::RunSerialRange;
        defaultRecommended = TDrawViewWnd::RunRecommendedParts;
        defaultEditFieldList = TDrawViewWnd::EditFieldList;
        TDrawViewWnd::RunSerialRange = [](TSerialRangeDlg &) { return int(IDCANCEL); };
        TDrawViewWnd::RunRecommendedParts = [](TRecommendedPartsDlg &, const QString &) {
            return int(IDCANCEL);
        };
        TDrawViewWnd::EditFieldList = [](QWidget *, int) { return 0; };
    }
    ~ViewerFixture() {
        frame.reset();
        ViewerHooks() = {};
        TDrawViewWnd::RunPartsFilter = defaultPartsFilter;
        TDrawViewWnd::RunSerialRange = defaultSerialRange;
        TDrawViewWnd::RunRecommendedParts = defaultRecommended;
        TDrawViewWnd::EditFieldList = defaultEditFieldList;
        qunsetenv("PELMORA_PROFILE");
    }

    static int Default(const char *name) {
        const QByteArray n(name);
        return n == "SY" || n == "Z24" ? 1 : n == "FMENU" || n == "FSCR" ? 100 : 0;
    }

    TDrawViewFrame *Open(bool topLevels, QSize size = QSize(1000, 700)) {
        frame.reset(new TDrawViewFrame(topLevels));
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
    QHash<QByteArray, int> options;
    bool serviceManuals = false;
    bool pdfViewer = false;
    std::unique_ptr<TDrawViewFrame> frame;
    std::function<void(QWidget *)> defaultPartsFilter;
    std::function<int(TSerialRangeDlg &)> defaultSerialRange;
    std::function<int(TRecommendedPartsDlg &, const QString &)> defaultRecommended;
    std::function<int(QWidget *, int)> defaultEditFieldList;
    QList<QWidget *> partsFilterOwners;
};

} // namespace viewer_test
