// Entries of a popup menu showing a text in other catalogue languages, each in its language's font and
// colour. The entries cannot be chosen. The hotspot menu of the drawing window shows its description in
// the other languages through them.
#pragma once

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <array>

class QWidgetAction;

// The look the user chose for each catalogue language (slot 0 to 15): a font and a text colour.
class LanguageLooks {
public:
    virtual ~LanguageLooks() = default;
    virtual QFont LanguageFont(int slot) = 0;
    virtual QColor LanguageColour(int slot) = 0;
};

class LanguageMenu {
public:
    static constexpr int kMaxItems = 16;

    explicit LanguageMenu(LanguageLooks &looks) : m_looks(looks) {}
    ~LanguageMenu();
    LanguageMenu(const LanguageMenu &) = delete;
    LanguageMenu &operator=(const LanguageMenu &) = delete;

    // The popup menu the entries go into, from `position` on (after its first item unless told).
    void Attach(QMenu *menu, int position = 1) {
        m_menu = menu;
        m_position = position;
    }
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
    LanguageLooks &m_looks;
    QPointer<QMenu> m_menu;
    int m_position = 1;
    std::array<Entry, kMaxItems> m_entries{};
    int m_count = 0;
    int m_cursor = 0;
};
