// Tab-joined keys: the program carries a catalogue item as its key fields joined by tabs.
//
// Each helper returns its own QString; the single shared result buffer of old, whose next use overwrote
// the previous result, is not reproduced, so results may be combined freely in one expression.
#pragma once

#include <QString>
#include <QStringView>

// The text before the first tab; empty when the text holds no tab.
QString FirstField(QStringView text);
// The text between the first and the second tab (or the end); the whole text when it holds no tab.
QString SecondField(QStringView text);
// The text between the second and the third tab (or the end); empty when it holds fewer than two tabs.
QString ThirdField(QStringView text);

QString JoinFields2(QStringView a, QStringView b);
QString JoinFields3(QStringView a, QStringView b, QStringView c);

// head: fields 1 to 3 with their tabs; rest: everything after the third tab. With fewer than three tabs
// the whole text is the head and the rest is empty.
void SplitAfterThirdField(QStringView text, QString &head, QString &rest);

// Fields 1-3, 4-6 and everything after the sixth tab (tabs inside a group kept). Any output may be null;
// the present ones are replaced. A text with fewer tabs fills the groups it reaches and leaves the
// others empty.
void SplitFieldGroups3(QStringView text, QString *first, QString *second, QString *rest);
