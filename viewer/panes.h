// Pane place holders: the parts list, the assembly tree, the service-manual panes and the side scroll
// panes hold these in their cells until their own windows are built; each carries its class name as
// its object name so that the frame's pane getters can be checked.
#pragma once

#include <QToolBar>
#include <QWidget>

class QTableWidget;

class TPaneStandin : public QWidget {
    Q_OBJECT
public:
    TPaneStandin(const char *className, const QString &title, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString title_;
};

// The fifth toolbar: the language grid, one column per language shown, only its header row visible.
class TLanguageBar : public QToolBar {
    Q_OBJECT
public:
    explicit TLanguageBar(QWidget *parent = nullptr);

    // Stand-in for the grid layer's grid until it lands: a header-only table.
    QTableWidget *Grid() const { return grid_; }
    bool CreateGrid(int width);
    // Puts one text into each shown language's header cell.
    void SetLanguageHeaders(const QStringList &texts);

private:
    QTableWidget *grid_ = nullptr;
};
