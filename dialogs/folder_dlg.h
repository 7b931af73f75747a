// Directory FULL Path (968): a folder typed or browsed to, completed inside the data folder when it is
// a bare name, and created with every missing folder above it when the user agrees.
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QString>

#include <functional>

class QLineEdit;

// The full path of a typed folder: empty stays empty; one trailing separator is dropped; a path with a
// separator is used as it stands, a bare name lies in the data folder. Backslashes become "/".
QString CompleteFolderPath(const QString &typed, const QString &dataFolder);

// Creates the folder and every missing folder above it: the path is cut at its last separator while
// creating fails, then the cut parts are put back one by one, each longer path created in turn.
// `makeDir` creates one folder (default: QDir::mkdir). True when the folder exists at the end.
bool CreateFolderChain(const QString &path, const std::function<bool(const QString &)> &makeDir = {});

class TDirectoryPathDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 968;
    static constexpr int kPathId = 7500, kBrowseId = 7101, kLabelId = 1508;
    static constexpr int kPathMax = 255;

    TDirectoryPathDlg(QWidget *parent, const QString &caption);

    // Set before running; after OK the chosen full path (empty for an empty entry).
    QString path;

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void OnBrowse();

    QString m_caption;
    QLineEdit *m_edit;
};
