/*
 * Puts texts into a popup menu as disabled widget actions, each drawn by a label with its
 * language's font and colour. Attach has to come first, since AddItem drops the text without a
 * menu. The entries remember their actions, so that SetDrawCount can hide them and the destructor
 * can take them out of a menu that lives on.
 */
#include "util/widgets/language_menu.h"

#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QWidgetAction>

LanguageMenu::~LanguageMenu() {
    // The menu owns the actions; they go with it when it is destroyed first.
    if (!m_menu)
        return;
    for (int i = 0; i < m_count; ++i) {
        if (m_entries[size_t(i)].Action) {
            m_menu->removeAction(m_entries[size_t(i)].Action);
            delete m_entries[size_t(i)].Action;
        }
    }
}

void LanguageMenu::AddItem(int k, const QString &text) {
    if (!m_menu || m_count >= kMaxItems || k < 0 || k >= kMaxItems)
        return;
    Entry &e = m_entries[size_t(m_count)];
    e.Language = k;
    e.Text = text;
    e.Font = m_looks.LanguageFont(k);
    e.Colour = m_looks.LanguageColour(k);

    auto *label = new QLabel(text);
    label->setFont(e.Font);
    QPalette palette = label->palette();
    // The action is disabled below and its label with it, so the colour must also be in the
    // Disabled group or the text would be drawn grey.
    palette.setColor(QPalette::WindowText, e.Colour);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, e.Colour);
    label->setPalette(palette);
    const int indent = label->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    label->setContentsMargins(indent, 1, 10, 1);
    label->setTextFormat(Qt::PlainText);

    e.Action = new QWidgetAction(m_menu);
    // The action takes ownership of the label, so deleting the action deletes both.
    e.Action->setDefaultWidget(label);
    e.Action->setEnabled(false);
    // Shown in the order added, from the attached position on.
    const QList<QAction *> actions = m_menu->actions();
    // From position 1 with two entries held, the next goes in at index 3; past the menu's end it
    // is appended.
    const int position = m_position + m_count;
    if (position < actions.size())
        m_menu->insertAction(actions[position], e.Action);
    else
        m_menu->addAction(e.Action);
    ++m_count;
    m_cursor = m_count;
}

void LanguageMenu::SetDrawCount(int count) {
    for (int i = 0; i < m_count; ++i)
        m_entries[size_t(i)].Action->setVisible(i < count);
}
