// The lines of the "Selected parts" list: one tab-separated line per selected structure line of the
// assembly shown, with the further lines of the same item, and a set member with its chain of sets.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TPartListBox {
public:
    // assemblyKey: manufacturer code, tab, number (further fields are ignored); revision: the
    // revision shown; selected: line keys ("ITEM|POS|POS2"), each optionally followed by "@" set codes.
    TPartListBox(const QString &assemblyKey, const QString &revision, const QStringList &selected);
    virtual ~TPartListBox() = default;

    // Refills Lines from the selection; the first line is the one selected.
    virtual void Fill();
    // Composes the line of the parts-list line TabPcsSse1 stands on into LineBuffer; 0.
    virtual int FormatLine(const QString &suffix);

    // What each shown line stands for, for Add: the structure line's item and position, the key to add
    // (manufacturer, tab, number, tab, revision; a set member's own number) and its quantity. A line
    // without a part has an empty key; namesPart tells a line that lists a part (a set line whose member
    // cannot be found) from a text line.
    struct Taken {
        QString item, pos, key;
        double quantity = 0;
        bool namesPart = false;
    };
    QStringList Lines;
    QList<Taken> TakenLines;
    QString LineBuffer;

private:
    Taken TakenOf(const QString &suffix) const;
    QString PartDescription(const QString &descr, const QString &spec) const;

    QString fact_, number_, revision_;
    QStringList selected_;
};
