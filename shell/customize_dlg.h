// "Customize View Menus and Toolbars": which items of the viewer's two menu bars and which toolbar
// buttons show. The pages work on copies; OK writes them into the options record.
#pragma once

#include "shell/view_customization.h"

#include <QDialog>
#include <QList>
#include <QPair>

#include <memory>

struct OptionsRecord;
class CTreeOptionsCtrl;
class PageTabCtrl;
class QLabel;
class QTreeWidgetItem;

class MenuCustomizationPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 398;
    static constexpr int kTreeId = 1219;

    MenuCustomizationPage(QWidget *parent, OptionsRecord *options);
    TMenuCustomizer &Customizer() { return *m_customizer; }
    CTreeOptionsCtrl *Tree() const { return m_tree; }
    int MenuShown() const { return m_menuId; }
    void FillTree(int menuId);

private:
    void CheckToggled(QTreeWidgetItem *item);

    CTreeOptionsCtrl *m_tree = nullptr;
    std::unique_ptr<TMenuCustomizer> m_customizer;
    int m_menuId = MenuClassic;
    QList<QPair<QTreeWidgetItem *, int>> m_items;
};

class ToolbarCustomizationPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 401;
    static constexpr int kTreeId = 1225;
    static constexpr int kIconId = 1230;

    ToolbarCustomizationPage(QWidget *parent, OptionsRecord *options);
    TToolbarCustomizer &Customizer() { return *m_customizer; }
    CTreeOptionsCtrl *Tree() const { return m_tree; }
    int ToolbarShown() const { return m_toolbarId; }
    int Mode() const { return m_mode; }
    // The picture shown for the selected item (null when none).
    QIcon Preview() const { return m_preview; }

private:
    void Refill();
    void FillTree(int rootTextId);
    void CheckToggled(QTreeWidgetItem *item);
    void SelectionChanged(QTreeWidgetItem *item);

    CTreeOptionsCtrl *m_tree = nullptr;
    QLabel *m_icon = nullptr;
    std::unique_ptr<TToolbarCustomizer> m_customizer;
    int m_toolbarId = 292;
    int m_mode = 0;
    QIcon m_preview;
    QList<QPair<QTreeWidgetItem *, int>> m_items;
};

class TViewCustomizationDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 400;
    static constexpr int kTabId = 1001;

    TViewCustomizationDlg(QWidget *parent, OptionsRecord *options);
    MenuCustomizationPage *MenuPage() const { return m_menuPage; }
    ToolbarCustomizationPage *ToolbarPage() const { return m_toolbarPage; }
    void accept() override;

private:
    OptionsRecord *m_options;
    PageTabCtrl *m_tabs = nullptr;
    MenuCustomizationPage *m_menuPage = nullptr;
    ToolbarCustomizationPage *m_toolbarPage = nullptr;
};
