// The modal dialogs the drawing view runs for its commands. The program installs the real ones
// (ModalViewerDialogs, ModalSearchDialogs); a test installs a double that answers them.
#pragma once

#include "util/services.h"

#include <QString>

class QDialog;
class QWidget;
class ShopViewerLink;
class TDrawViewWnd;
class TRecommendedPartsDlg;
class TSerialRangeDlg;
struct SearchPosition;
struct SearchRequest;

// The dialogs of the filter, relation-list, title-bar and service commands.
class ViewerDialogs {
public:
    virtual ~ViewerDialogs() = default;
    // Parts Filter's criteria dialog, owned by `owner`, without a restriction.
    virtual void PartsFilter(QWidget *owner) = 0;
    // The serial/model filter dialog and the recommended parts of a part key: IDOK or IDCANCEL.
    virtual int SerialRange(TSerialRangeDlg &dlg) = 0;
    virtual int RecommendedParts(TRecommendedPartsDlg &dlg, const QString &partKey) = 0;
    // The field-list editor of a kind: 1 when the list changed.
    virtual int EditFieldList(QWidget *parent, int kind) = 0;
    // A relation list (mode, item key): the chosen key, empty when cancelled.
    virtual QString RelationList(QWidget *owner, int mode, const QString &key) = 0;
    // The modal dialogs of the service commands (options, address): their result.
    virtual int ServiceDialog(QDialog &dlg) = 0;
    // The relation list of an assembly's manual links: the chosen ITEMNO, empty when cancelled.
    virtual QString ChooseManualLink(QWidget *owner, const QString &assemblyKey) = 0;
};
PELMORA_SERVICE_DECLARE(ViewerDialogs)

// The dialogs of the search commands.
class ViewerSearchDialogs {
public:
    virtual ~ViewerSearchDialogs() = default;
    // The Search dialog, as TRunSearchDlg: 1 with a key and revision chosen.
    virtual int Search(QWidget *owner, QString *key, QString *revision, SearchRequest *request,
                       SearchPosition *position, const QString *restriction) = 0;
    // A top level through the part browse; true with "manufacturer tab number" on a choice.
    virtual bool BrowseTopLevel(QWidget *owner, QString *key) = 0;
    // The serial-number dialog: true on OK (it has set the view's keys and the filters).
    virtual bool SerialNumber(TDrawViewWnd &view, ShopViewerLink *link) = 0;
    // The service-manual search: true on OK, with "manufacturer tab number" or empty.
    virtual bool ServiceManuals(QWidget *owner, QString *assembly) = 0;
};
PELMORA_SERVICE_DECLARE(ViewerSearchDialogs)

// The real dialogs, run modally.
class ModalViewerDialogs : public ViewerDialogs {
public:
    void PartsFilter(QWidget *owner) override;
    int SerialRange(TSerialRangeDlg &dlg) override;
    int RecommendedParts(TRecommendedPartsDlg &dlg, const QString &partKey) override;
    int EditFieldList(QWidget *parent, int kind) override;
    QString RelationList(QWidget *owner, int mode, const QString &key) override;
    int ServiceDialog(QDialog &dlg) override;
    QString ChooseManualLink(QWidget *owner, const QString &assemblyKey) override;
};

class ModalSearchDialogs : public ViewerSearchDialogs {
public:
    int Search(QWidget *owner, QString *key, QString *revision, SearchRequest *request,
               SearchPosition *position, const QString *restriction) override;
    bool BrowseTopLevel(QWidget *owner, QString *key) override;
    bool SerialNumber(TDrawViewWnd &view, ShopViewerLink *link) override;
    bool ServiceManuals(QWidget *owner, QString *assembly) override;
};
