// The format bar: font name and size boxes and the character and paragraph buttons, kept in step with the
// selection of the view; and the colour menu of its colour button.
#pragma once

#include <QComboBox>
#include <QMenu>
#include <QToolBar>

class CPelTextView;

class TextFormatBar : public QToolBar {
    Q_OBJECT
public:
    TextFormatBar(CPelTextView *view, QWidget *parent);

    QComboBox *FontCombo() const { return m_font; }
    QComboBox *SizeCombo() const { return m_size; }
    // The boxes and buttons follow the selection (unless a box has the focus).
    void SyncWithView();
    // Fills the name box from the font families, keeping its text.
    void FillFontNames();
    // Applies the size box's text; refused sizes are told and change nothing. True when applied.
    bool ApplySize();
    void ApplyFontName();
    // Command of a bar button.
    QAction *Button(int command) const;

signals:
    void command(int id);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void FillSizes();
    void ShowSize(int twips);

    CPelTextView *m_view;
    QComboBox *m_font;
    QComboBox *m_size;
    int m_lastSize = 200;
    bool m_escaping = false;
};

// The 17 colour items (48040-48056), each with its swatch.
QMenu *CreateTextColorMenu(QWidget *parent);
