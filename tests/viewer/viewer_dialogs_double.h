// Doubles of the drawing view's dialogs and of the desktop the service commands reach: an operation the
// test scripts answers as scripted, the others run the real dialogs; the desktop is only recorded.
#pragma once

#include "util/services.h"
#include "viewer/service_topic.h"
#include "viewer/viewer_dialogs.h"

#include <QList>
#include <QUrl>

#include <functional>

// Each call goes to the matching function if one is set and otherwise to the real dialog. A modal
// dialog left unscripted would hold up the test until something closes it.
class ScriptedViewerDialogs : public ViewerDialogs {
public:
    void PartsFilter(QWidget *owner) override { partsFilter ? partsFilter(owner) : real.PartsFilter(owner); }
    int SerialRange(TSerialRangeDlg &dlg) override {
        return serialRange ? serialRange(dlg) : real.SerialRange(dlg);
    }
    int RecommendedParts(TRecommendedPartsDlg &dlg, const QString &partKey) override {
        return recommendedParts ? recommendedParts(dlg, partKey) : real.RecommendedParts(dlg, partKey);
    }
    int EditFieldList(QWidget *parent, int kind) override {
        return editFieldList ? editFieldList(parent, kind) : real.EditFieldList(parent, kind);
    }
    QString RelationList(QWidget *owner, int mode, const QString &key) override {
        return relationList ? relationList(owner, mode, key) : real.RelationList(owner, mode, key);
    }
    int ServiceDialog(QDialog &dlg) override {
        return serviceDialog ? serviceDialog(dlg) : real.ServiceDialog(dlg);
    }
    QString ChooseManualLink(QWidget *owner, const QString &assemblyKey) override {
        return manualLink ? manualLink(owner, assemblyKey) : real.ChooseManualLink(owner, assemblyKey);
    }

    // The functions are looked at on every call, so a test may set or replace them between steps;
    // assigning nullptr brings the real dialog back.
    std::function<void(QWidget *)> partsFilter;
    std::function<int(TSerialRangeDlg &)> serialRange;
    std::function<int(TRecommendedPartsDlg &, const QString &)> recommendedParts;
    std::function<int(QWidget *, int)> editFieldList;
    std::function<QString(QWidget *, int, const QString &)> relationList;
    std::function<int(QDialog &)> serviceDialog;
    std::function<QString(QWidget *, const QString &)> manualLink;
    ModalViewerDialogs real;
};

class ScriptedSearchDialogs : public ViewerSearchDialogs {
public:
    // A script gets the caller's own pointers and must fill in the key and revision itself, since
    // the return value carries neither.
    int Search(QWidget *owner, QString *key, QString *revision, SearchRequest *request,
               SearchPosition *position, const QString *restriction) override {
        return search ? search(owner, key, revision, request, position, restriction)
                      : real.Search(owner, key, revision, request, position, restriction);
    }
    bool BrowseTopLevel(QWidget *owner, QString *key) override {
        return browseTopLevel ? browseTopLevel(owner, key) : real.BrowseTopLevel(owner, key);
    }
    // The link reaches the real dialog alone; a script sees just the view and cannot read or
    // change the link.
    bool SerialNumber(TDrawViewWnd &view, ShopViewerLink *link) override {
        return serialNumber ? serialNumber(view) : real.SerialNumber(view, link);
    }
    bool ServiceManuals(QWidget *owner, QString *assembly) override {
        return serviceManuals ? serviceManuals(owner, assembly) : real.ServiceManuals(owner, assembly);
    }

    std::function<int(QWidget *, QString *, QString *, SearchRequest *, SearchPosition *, const QString *)>
        search;
    std::function<bool(QWidget *, QString *)> browseTopLevel;
    std::function<bool(TDrawViewWnd &)> serialNumber;
    std::function<bool(QWidget *, QString *)> serviceManuals;
    ModalSearchDialogs real;
};

// Opens nothing: records the addresses and answers the file dialogs with `chosen`.
class RecordingDesktop : public ServiceDesktop {
public:
    // Success is reported for whatever address comes in, so a caller's handling of a failed open
    // is not exercised through this double.
    bool OpenUrl(const QUrl &url) override {
        opened.append(url);
        return true;
    }
    // The kind of chooser is noted before answering, so chooserKinds has one entry per call. Every
    // call returns the same chosen text, empty until the test sets it.
    QString ChooseFile(bool pdf) override {
        chooserKinds.append(pdf);
        return chosen;
    }
    // Addresses pile up in the order they were opened; a test that checks several steps has to
    // clear the list or count from where it stood.
    QList<QUrl> opened;
    QList<bool> chooserKinds;
    QString chosen;
};

// The three installed for the life of the object.
struct ViewerDialogsDouble {
    // The doubles are declared before the services that point to them. Members are destroyed in
    // reverse order, so the services go first and do not outlive the objects they hand out.
    ScriptedViewerDialogs dialogs;
    ScriptedSearchDialogs search;
    RecordingDesktop desktop;
    ScopedService<ViewerDialogs> installedDialogs{&dialogs};
    ScopedService<ViewerSearchDialogs> installedSearch{&search};
    ScopedService<ServiceDesktop> installedDesktop{&desktop};
};
