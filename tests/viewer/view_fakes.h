// A drawing view whose outside steps are recorded, over a small catalogue held in memory.
#pragma once

#include "platform/message_box.h"
#include "tests/viewer/viewer_host_double.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/shop_list_adder.h"

#include <QHash>
#include <QMap>

namespace viewer_test {

// Tests fill the maps directly and the lookups answer from them. Most item lookups first reduce
// the key with `Base`, so entries must be stored under the form that `AssemblyKeyOf` returns or
// they are not found.
class FakeCatalogue : public ViewCatalogue {
public:
    QMap<QString, ViewPart> parts;        // by "F\tN"
    QMap<QString, QChar> assemblies;      // kind by "F\tN"
    QMap<QString, QList<ViewLine>> lines; // by assembly "F\tN"
    QMap<QString, QList<ViewDrawingPage>> pages;
    QMap<QString, QString> uses;      // child "F\tN" -> child key of its first line
    QMap<QString, QString> aliases;   // factno -> alias
    QMap<QString, QString> internals; // number -> key
    // `WalkUp` hands back this result and `walkPath` whatever it is asked; neither is worked out
    // from `lines` or `uses`, so a test sets both to agree.
    int walkResult = 1;
    QStringList walkPath;
    // Failed requests are recorded too, because the entry is added before the page is looked up.
    QStringList positioned; // drawing positions asked for, "key#index"

    // An assembly goes into both maps, since `FindPart` and `FindAssembly` each read only their
    // own. Adding a key again replaces its part, but adding it as a plain part leaves an earlier
    // assembly entry in place.
    void AddPart(const QString &key, bool assembly, QChar kind = QLatin1Char(' '), QString interno = {}) {
        ViewPart p;
        p.FactNo = key.section('\t', 0, 0);
        p.PartNo = key.section('\t', 1, 1);
        p.IsAssembly = assembly;
        p.Interno = interno;
        parts[key] = p;
        if (assembly)
            assemblies[key] = kind;
    }
    static QString Base(const QString &key) { return AssemblyKeyOf(key); }

    std::optional<ViewPart> FindPart(const QString &key) override {
        auto it = parts.find(Base(key));
        return it == parts.end() ? std::nullopt : std::optional<ViewPart>(*it);
    }
    std::optional<QChar> FindAssembly(const QString &key) override {
        auto it = assemblies.find(Base(key));
        return it == assemblies.end() ? std::nullopt : std::optional<QChar>(*it);
    }
    QString FindInternalNumber(const QString &number) override { return internals.value(number); }
    // Aliases are the values of the map, so this searches them all, ignoring case. If two entries
    // share an alias, the lowest factno wins, as QMap iterates in key order.
    QString FactNoOfAlias(const QString &alias) override {
        for (auto it = aliases.cbegin(); it != aliases.cend(); ++it)
            if (it.value().compare(alias, Qt::CaseInsensitive) == 0)
                return it.key();
        return {};
    }
    QString AliasOf(const QString &factNo) override { return aliases.value(factNo); }
    std::optional<ViewLine> FindLine(const QString &itemKey, const QString &position) override {
        for (const ViewLine &l : lines.value(Base(itemKey))) {
            const QString key = l.PosNo.isEmpty() ? l.ItemNo : l.ItemNo + '|' + l.PosNo;
            if (key == position || l.ItemNo == position)
                return l;
        }
        return std::nullopt;
    }
    QList<ViewLine> Lines(const QString &itemKey) override { return lines.value(Base(itemKey)); }
    // The key is looked up exactly as passed, without `Base`, and `childKey` is left untouched
    // when there is no entry.
    bool FirstUse(const QString &key, QString &childKey) override {
        if (!uses.contains(key))
            return false;
        childKey = uses.value(key);
        return true;
    }
    int WalkUp(const QString &, const QString &, QStringList &path) override {
        path = walkPath;
        return walkResult;
    }
    QList<ViewDrawingPage> DrawingPages(const QString &itemKey) override {
        return pages.value(Base(itemKey));
    }
    // Succeeds only for an index within the item's pages whose `DrawingFound` is set; an unknown
    // item has an empty list, so any index fails.
    bool PositionDrawing(const QString &itemKey, int index) override {
        positioned << Base(itemKey) + '#' + QString::number(index);
        const auto list = pages.value(Base(itemKey));
        return index >= 0 && index < list.size() && list[index].DrawingFound;
    }
    bool HasNotes(const QString &) override { return false; }
    bool HasServiceLink(const QString &) override { return false; }
};

class FakeHotspots : public ViewHotspots {
public:
    QList<Hotspot> spots;
    QList<Hotspot> Hotspots() const override { return spots; }
    int HitTest(QPoint) const override { return 0; }
    bool Click(QPoint, int) override { return false; }
};

// The view with every outside step recorded by name; the viewer's host is a double unless one is installed.
class RecordingView : private ViewerHostIfNone, public TDrawViewWnd {
public:
    // The fakes are handed over in the body because they are members, built only after the
    // `TDrawViewWnd` constructor has finished; nothing in that constructor can reach them.
    explicit RecordingView(bool treeMode = false) : TDrawViewWnd(nullptr, treeMode) {
        SetCatalogue(&catalogue);
        SetHotspots(&hotspots);
    }
    FakeCatalogue catalogue;
    FakeHotspots hotspots;
    QStringList steps;
    QString whereOf; // the part the last Where was for
    QList<int> frameCommands;
    QString revision; // what the revision choice answers
    bool drawingExists = true;
    // Each entry holds the message times ten plus wParam, then the text: message 1025 with wParam
    // 2 is stored as 10252. The number is unambiguous only for a wParam from 0 to 9. These sends
    // do not appear in `steps`.
    QList<std::pair<unsigned, QString>> toPartList;
    int selectedPartsDialogs = 0;
    QStringList selectedAtDialog;

    using TDrawViewWnd::PositionItemTables;
    using TDrawViewWnd::SelectDrawingPage;

protected:
    void CloseItemWindows() override { steps << "CloseItemWindows"; }
    // The step is recorded first and the real method then runs, so whatever overridden steps it
    // calls follow it in `steps`.
    void PositionItemTables() override {
        steps << "PositionItemTables";
        TDrawViewWnd::PositionItemTables();
    }
    void PublishAssembly() override { steps << "PublishAssembly"; }
    // The choice is always accepted; with `revision` unset the chosen text is empty.
    bool ChooseItemRevision(const QString &, QString &chosen) override {
        steps << "ChooseRevision";
        chosen = revision;
        return true;
    }
    bool FindServiceLink() override {
        steps << "FindServiceLink";
        return false;
    }
    void UpdateTitleBar() override { steps << "UpdateTitleBar"; }
    void ReloadDetailScreen() override { steps << "ReloadDetailScreen"; }
    void ShowPartData() override { steps << "ShowPartData"; }
    // Logs the page asked for, not the one the real method settles on, and returns the real
    // result.
    bool SelectDrawingPage(int asked) override {
        steps << QStringLiteral("SelectDrawingPage(%1)").arg(asked);
        return TDrawViewWnd::SelectDrawingPage(asked);
    }
    bool DrawingExists() override {
        steps << "DrawingExists";
        return drawingExists;
    }
    void SendFrameCommand(int id) override {
        steps << QStringLiteral("FrameCommand(%1)").arg(id);
        frameCommands << id;
    }
    void LoadItemDrawing(int mode) override { steps << QStringLiteral("LoadDrawing(%1)").arg(mode); }
    void FillPartList() override { steps << "FillPartList"; }
    void UpdateTree() override {
        steps << "UpdateTree";
        TDrawViewWnd::UpdateTree();
    }
    void RefreshServicePanes() override { steps << "RefreshServicePanes"; }
    void RefreshCommandBarStates() override { steps << "RefreshCommandBar"; }
    void RefreshThumbnail() override { steps << "RefreshThumbnail"; }
    // Recorded as "Where", not under the method's name, so expected step lists must use that word.
    void ShowParentOf(const QString &partKey) override {
        steps << "Where";
        whereOf = partKey;
    }
    void SendToPartList(unsigned msg, quintptr wParam, const QString &text) override {
        toPartList.append({unsigned(msg * 10 + wParam), text});
    }
    QPoint HotspotToClient(QPoint point) const override { return point; }
    // The selection is copied at the moment the dialog would open, so later changes to
    // `SelectedParts` do not alter what a test compares. The call is counted here and not added to
    // `steps`.
    void RunSelectedPartsDialog() override {
        ++selectedPartsDialogs;
        selectedAtDialog = SelectedParts;
    }
};

// The open list held in memory.
class MemoryShopLines : public ShopLineStore {
public:
    // Stands for the columns the list table has. At 6 the adder's tests see WoPos, MorInt and
    // Descr all filled; at 1 only WoPos is.
    int variant = 6;
    QList<ShopLine> rows;
    // Index of the last row found. A miss leaves the old value, so it may be used only after
    // `Find` has returned true.
    int current = -1;
    int Variant() const override { return variant; }
    // The key must be exactly "F\tN", with no further section. The caller gets a copy of the first
    // matching row, so editing it changes nothing until `Write` stores it.
    bool Find(const QString &key, ShopLine &line) override {
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].FactNo + '\t' + rows[i].PartNo == key) {
                current = i;
                line = rows[i];
                return true;
            }
        return false;
    }
    bool refuse = false; // as a list another program holds past the wait, the user giving up
    // The row is looked up again here, so `change` works on what is stored now and not on an
    // earlier copy: if a line read as 3 has since become 8, adding 1 gives 9. For a new line
    // `change` receives a fresh `ShopLine` and false, and must fill in FactNo and PartNo itself or
    // `Find` will not match the row later. On refusal `change` is not called.
    bool Write(const QString &key, const std::function<void(ShopLine &, bool)> &change) override {
        if (refuse)
            return false;
        ShopLine line;
        const bool exists = Find(key, line);
        change(line, exists);
        if (exists)
            rows[current] = line;
        else
            rows.append(line);
        return true;
    }
};

} // namespace viewer_test
