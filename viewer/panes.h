// The language bar of the viewer frame and its grid's heading row.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QToolBar>
#include <QWidget>

class TSpread;

// The fifth toolbar: the language grid, one column per language shown, only its header row visible.
class TLanguageBar : public QToolBar {
    Q_OBJECT
public:
    explicit TLanguageBar(QWidget *parent = nullptr);

    // A grid without rows: columns 1.. are the shown languages, their headings the only visible row.
    TSpread *Grid() const { return grid_; }
    bool CreateGrid(int width);
    // Puts one text into each shown language's heading.
    void SetLanguageHeaders(const QStringList &texts);
    // The font and colour of column `col`'s heading (from 1); an invalid colour keeps the style's.
    void SetHeadingLook(int col, const QFont &font, const QColor &colour);

private:
    TSpread *grid_ = nullptr;
};

// The language grid's heading row: each section in its language's font and colour.
class TLanguageHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TLanguageHeader(QWidget *parent = nullptr);
    struct Look {
        QFont font;
        QColor colour;
    };
    QHash<int, Look> Looks; // by section (from 0)

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
