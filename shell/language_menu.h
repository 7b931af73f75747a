// Entries of a popup menu showing a text in other languages, each in its language's font and colour.
// The entries cannot be chosen.
#pragma once

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <array>

class QWidgetAction;

class LanguageMenu {
public:
    static constexpr int kMaxItems = 16;

    LanguageMenu() = default;
    ~LanguageMenu();
    LanguageMenu(const LanguageMenu &) = delete;
    LanguageMenu &operator=(const LanguageMenu &) = delete;

    // The popup menu the entries go into, after its first item.
    void Attach(QMenu *menu) { m_menu = menu; }
    // Adds language k's text; ignored once 16 entries are held or with no menu attached.
    void AddItem(int k, const QString &text);
    void ClearItems() { m_cursor = 0; }
    // Only the first `count` entries are drawn.
    void SetDrawCount(int count);

    int Count() const { return m_count; }
    struct Entry {
        int Language = 0;
        QString Text;
        QFont Font;
        QColor Colour;
        QWidgetAction *Action = nullptr;
    };
    const Entry &Item(int i) const { return m_entries[size_t(i)]; }

private:
    QPointer<QMenu> m_menu;
    std::array<Entry, kMaxItems> m_entries{};
    int m_count = 0;
    int m_cursor = 0;
};
