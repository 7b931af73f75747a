// A double of the viewer's host: options kept in a table with the standard values, the whole menu
// resource, every button shown, and the dialogs answered as the test sets them (no language chosen,
// no databases tree, the part-types dialog recorded).
#pragma once

#include "data/lookups.h"
#include "util/load_text.h"
#include "viewer/viewer_host.h"
#include "viewer/viewer_resources.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>

class FakeViewerHost : public ViewerHost {
public:
    static int Default(const char *name) {
        const QByteArray n(name);
        return n == "SY" || n == "Z24" ? 1 : n == "FMENU" || n == "FSCR" ? 100 : 0;
    }
    int Option(const char *name) override {
        return option ? option(name) : options.value(QByteArray(name), Default(name));
    }
    void SetOption(const char *name, int value) override { options[QByteArray(name)] = value; }
    void PartTypes(QWidget *, int mode) override { partTypeModes.append(mode); }
    QString ShoppingListAlias() override { return QStringLiteral("Shopping List"); }
    bool ServiceManualsEnabled() override { return serviceManuals; }
    bool PdfViewerAvailable() override { return pdfViewer; }
    void BuildMenu(int menuId, QMenuBar *bar) override { LoadViewerMenu(menuId, bar); }
    void AppendExtraItems(int group, QMenuBar *, int) override { extraGroups.append(group); }
    void RemovePaneItems(int group, QMenuBar *) override { removedGroups.append(group); }
    bool IsButtonShown(int, int, int) override { return true; }
    QFont LanguageFont(int) override { return QFont(); }
    QString LanguageName(int slot) override {
        if (languageName)
            return languageName(slot);
        const QList<int> &languages = DataLanguages();
        return LoadText(1600 + (slot >= 0 && slot < languages.size() ? languages[slot] : slot));
    }
    QColor LanguageColour(int slot) override { return languageColour ? languageColour(slot) : QColor(); }
    void TranslateMenu(QWidget *) override { ++translations; }
    bool TextEditRight() override { return textEditRight; }
    bool TextLanguageChoice() override { return textLanguageChoice; }
    bool ChooseLanguage(QWidget *owner, int &language) override {
        return chooseLanguage && chooseLanguage(owner, language);
    }
    void DatabasesTree(QWidget *owner) override {
        if (databasesTree)
            databasesTree(owner);
    }

    QHash<QByteArray, int> options;
    std::function<int(const char *)> option; // when set, answers every option instead of the table
    bool serviceManuals = false, pdfViewer = false, textEditRight = false, textLanguageChoice = false;
    std::function<QString(int)> languageName;
    std::function<QColor(int)> languageColour;
    std::function<bool(QWidget *, int &)> chooseLanguage;
    std::function<void(QWidget *)> databasesTree;
    QList<int> partTypeModes, extraGroups, removedGroups;
    int translations = 0;
};

// Installed for the life of the object.
struct ViewerHostDouble {
    FakeViewerHost host;
    ScopedService<ViewerHost> installed{&host};
};

// A double installed for the life of the object unless a host is installed already (a view made inside
// a fixture keeps the fixture's).
class ViewerHostIfNone {
public:
    ViewerHostIfNone() {
        if (!Service<ViewerHost>::Find())
            own = std::make_unique<ViewerHostDouble>();
    }

private:
    std::unique_ptr<ViewerHostDouble> own;
};
