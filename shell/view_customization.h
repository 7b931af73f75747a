// The viewer's menu and toolbar customisation: which menu items and toolbar buttons are shown. The
// choices live in the options record (ViewCustomization) and in the profile sections "MENUAP",
// "MENUTL", "TS\S%i\%s" and "CC".
#pragma once

#include "util/services.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

struct OptionsRecord;
class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

// The viewer's two menu bars.
constexpr int MenuClassic = 287; // assemblies and parts
constexpr int MenuTree = 295;    // top levels

constexpr int MaxMenuRecords = 150;

// TYPE of a menu record.
constexpr int MenuTypeCommand = 0;
constexpr int MenuTypeSeparator = -1;
constexpr int MenuTypeExtra = -2;

struct MenuRecord {
    int R_ID = 0; // command; 0 for a popup and a separator
    int TYPE = 0; // popup: number of records that follow it; item: 0, -1 separator, -2 extra
    int ACT = 0;  // 1 shown
    bool operator==(const MenuRecord &) const = default;
};

struct MenuRecordList {
    int Count = 0;
    int PopupCount = 0;
    std::array<MenuRecord, MaxMenuRecords> Records{};
    bool operator==(const MenuRecordList &) const = default;
};

constexpr int MaxToolbarButtons = 25;

struct ToolbarButton {
    int Id = 0;
    qint16 Shown = 0;
    bool operator==(const ToolbarButton &) const = default;
};

struct ToolbarList {
    int Count = 0;
    std::array<ToolbarButton, MaxToolbarButtons> Buttons{};
    bool operator==(const ToolbarList &) const = default;
};

// The lists of one navigation mode (0 classic, 1 tree), in the order main, second, shopping, HTML, PDF.
enum ToolbarSlot { ToolbarMain, ToolbarSecond, ToolbarShopping, ToolbarHtml, ToolbarPdf, ToolbarSlotCount };

struct ToolbarSet {
    std::array<ToolbarList, ToolbarSlotCount> Lists{};
    bool operator==(const ToolbarSet &) const = default;
};

struct ViewCustomization {
    std::array<MenuRecordList, 2> Menus{}; // 287, 295
    std::array<ToolbarSet, 2> Toolbars{};  // mode 0, mode 1
};

// A menu resource as the viewer's description table gives it. An item without text is a separator.
struct MenuResourceItem {
    int Id = 0;
    QString Text;
};

struct MenuResourcePopup {
    QString Text;
    std::vector<MenuResourceItem> Items;
};

struct MenuResource {
    std::vector<MenuResourcePopup> Popups;
};

// The menu descriptions the customisers start from (the viewer's menus 287 and 295). The program
// installs ViewerMenuResources; tests install their own menus.
class MenuResources {
public:
    virtual ~MenuResources() = default;
    // False when the menu does not exist.
    virtual bool ReadMenu(int menuId, MenuResource &menu) = 0;
};
PELMORA_SERVICE_DECLARE(MenuResources)

// Action groups added and removed at run time by the viewer frame.
constexpr int ExtraGroupLanguages = 146;
constexpr int ExtraGroupService = 147;
constexpr int ExtraGroupPdfPane = 155;
constexpr int ExtraGroupHtmlPane = 209;

class TMenuCustomizer {
public:
    // With a record, starts from a copy of its two menu lists.
    explicit TMenuCustomizer(OptionsRecord *options = nullptr);

    void LoadFromOptions(const OptionsRecord &options);

    // At option load: captures both menus on the first run, else reads them from the profile.
    static void InitializeMenus(OptionsRecord &options);
    static void CaptureMenu(int menuId, OptionsRecord &options);
    static void LoadMenuFromProfile(int menuId, OptionsRecord &options);
    static void SaveMenus(const OptionsRecord &options);

    void StoreToOptions(int menuId);
    void ReloadMenu(int menuId);
    // Next shown-or-hidden entry of the working list; 0 at the end.
    int GetNextMenuItem(int menuId, int &id, QString &text, bool &isPopup, bool &shown);
    void SetItemShown(int menuId, int commandId, bool shown);
    static bool IsItemShown(int menuId, int commandId, const OptionsRecord &options);

    // The menu bar of the viewer with the hidden items left out; extras come from AppendExtraItems.
    void BuildMenu(int menuId, QMenuBar *bar, const OptionsRecord &options);
    void AppendExtraItems(int group, QMenuBar *bar, const OptionsRecord &options, int menuId);
    static void RemovePaneItems(int group, QMenuBar *bar);

    const MenuRecordList &List(int menuId) const;

private:
    MenuRecordList &WorkList(int menuId);

    MenuResource menu_;
    std::array<MenuRecordList, 2> lists_{};
    std::array<int, 2> cursor_{};
    int currentPopup_ = -1;
    OptionsRecord *options_ = nullptr;
};

class TToolbarCustomizer {
public:
    TToolbarCustomizer() = default;
    explicit TToolbarCustomizer(const OptionsRecord &options);

    static void InitializeToolbars(OptionsRecord &options);
    // Refills a list whose count is not the toolbar's default count; with no record, the object's own.
    void FillDefaultButtons(int toolbarId, OptionsRecord *options);
    static void SaveToolbars(const OptionsRecord &options);
    static void LoadToolbarFromProfile(int toolbarId, int mode, OptionsRecord &options);
    static void SaveToolbarToProfile(int toolbarId, int mode, const OptionsRecord &options);

    void LoadToolbar(int toolbarId, int mode, const OptionsRecord &options);
    void StoreToolbar(int toolbarId, int mode, OptionsRecord &options) const;

    void ResetCursor(int toolbarId, int mode);
    // Next button of the list with its label; 0 at the end.
    int GetNextButton(int toolbarId, int mode, int &id, QString &text, bool &shown);
    void SetButtonShown(int toolbarId, int mode, int commandId, bool shown);
    bool IsButtonShown(int mode, int toolbarId, int commandId) const;

    // Hides the unchosen buttons on a created toolbar. modeCode 153: tree mode, 154: classic mode.
    void HideButtons(QToolBar *bar, int modeCode, int toolbarId);

    const ToolbarList &List(int toolbarId, int mode) const;

    // The toolbar's standard buttons; empty for a toolbar that is not customised.
    static const std::vector<int> &DefaultButtons(int toolbarId);

private:
    ToolbarList &WorkList(int toolbarId, int mode);

    std::array<ToolbarSet, 2> sets_{};
    std::array<std::array<int, ToolbarSlotCount>, 2> cursor_{};
};

// The command id a menu or toolbar action carries (its data), 0 when none.
int ActionCommand(const QAction *action);

// Translates the items of a menu bar or menu and of their submenus (not deeper) while an interface
// language is active; returns the item count of the menu.
int TranslateMenu(QWidget *menu);

// Translates a dialog's caption and the texts of its labels, buttons and group boxes while an interface
// language is active (the dialog bases' translation hook).
void TranslateWindowTexts(QWidget *window);
