// Doubles of what the relation lists, the part screen and the structure tree ask of the viewer and
// the program: answers set by the test, calls recorded.
#pragma once

#include "dialogs/part_detail_dlg.h"
#include "dialogs/relation_list_services.h"

#include <QSet>

// Answers the relation dialogs from plain public fields, so a test sets a field before the call
// and reads the recorded lists afterwards. One double stands for the viewer and the other for the
// program around it, and a small holder installs the pair together. The two share no state, so a
// test that needs them to agree must set both.
class FakeRelationView : public RelationView {
public:
    void Navigate(const QString &key) override { navigated << key; }
    void SetSelectedPartKey(const QString &key) override { selectedKey = key; }
    // Records the key selected at this moment, so SetSelectedPartKey has to come first; without it
    // the previous key, or an empty one, is recorded.
    void AddToList() override { adds << selectedKey; }
    void GotoPart() override { ++gotos; }
    QStringList CurrentLine() override { return line; }
    bool TreeMode() override { return tree; }
    int WalkAssemblyTree(const QString &) override { return walkAnswer; }
    ApplicabilityFilter Applicability() override { return filter; }
    // With no row set, the caller's record is left untouched.
    bool SelectedPartRow(PartDetailRow &r) override {
        if (!row)
            return false;
        r = *row;
        return true;
    }
    bool AddAllowed() override { return addAllowed; }
    QString TopLevelKey() override { return topLevel; }
    QStringList *ItemHistory() override { return history; }

    QStringList navigated, adds, line;
    QString selectedKey, topLevel;
    int gotos = 0;
    bool tree = false, addAllowed = true;
    int walkAnswer = 2;
    ApplicabilityFilter filter;
    const PartDetailRow *row = nullptr; // the selected part row, read at each ask
    QStringList *history = nullptr;
};

class FakeRelationProgram : public RelationProgram {
public:
    // A closed list hides its keys without losing them: they are found again once listOpen is
    // true.
    bool InShoppingList(const QString &key) override { return listOpen && listed.contains(key); }
    // True only if the key was present, so removing it twice gives true, then false; listOpen
    // plays no part.
    bool RemoveFromShoppingList(const QString &key) override { return listed.remove(key); }
    bool ShoppingListOpen() override { return listOpen; }
    QString ShoppingListAlias() override { return QStringLiteral("Shopping List"); }
    QString InterfaceAlias() override { return QStringLiteral("Interface"); }
    bool Option(const char *name) override { return options.contains(QByteArray(name)); }
    void PublishPart(const QString &record) override { published << record; }
    // Kind and record are joined into one string for easy comparison: kind 3 with record "X" is
    // kept as "3:X".
    void SendToServer(int kind, const QString &record) override {
        sent << QString::number(kind) + QLatin1Char(':') + record;
    }
    QString PartTypeName(int type) override { return PartTypeNameFromIni(type); }
    void OpenPartText(QWidget *, const QString &title) override { textTitles << title; }
    bool TextEditorOpen() override { return editorOpen; }
    void CloseTextEditor() override { editorOpen = false; }

    bool listOpen = false, editorOpen = false;
    QSet<QString> listed;
    QSet<QByteArray> options;
    QStringList published, sent, textTitles;
};

// Both doubles installed for the life of the object.
struct RelationDoubles {
    FakeRelationView view;
    FakeRelationProgram program;
    // The installers take the addresses of the doubles above, so they must stay declared after
    // them; they are then destroyed first, while both doubles still exist.
    ScopedService<RelationView> installedView{&view};
    ScopedService<RelationProgram> installedProgram{&program};
};
