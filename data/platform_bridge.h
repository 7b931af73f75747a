// The platform and util services the data layer uses. Until those layers are in the tree this
// header supplies stand-ins with the same names and signatures; once they are, it only includes them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#if __has_include("platform/message_box.h")
#include "platform/message_box.h"
#else
// Makes platform_bridge.cpp compile the matching ShowMessageBox and recorder, so declaration and
// definition appear together.
#define PELMORA_DATA_OWN_MESSAGE_BOX 1
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
// Equals MB_ICONSTOP and MB_ICONQUESTION combined (0x10 | 0x20), so compare the whole icon value
// instead of testing single bits.
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_SYSTEMMODAL = 0x1000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
// This version ignores type and caption; without a live recorder it returns IDOK at once.
int ShowMessageBox(const QString &text, unsigned type = MB_OK | MB_ICONEXCLAMATION, const QString &caption = {});
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    // A copy would not be registered, since the global pointer holds the address of the
    // constructed object.
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;
    QStringList texts() const { return m_texts; }
    // Replaces answers still waiting; the texts recorded so far stay.
    void setAnswers(const QList<int> &answers) { m_answers = answers; }
    int record(const QString &text);

private:
    QStringList m_texts;
    QList<int> m_answers;
};
#endif


#if __has_include("platform/codepage.h")
#include "platform/codepage.h"
#else
QString FromAnsi(QByteArrayView bytes);
QByteArray ToAnsi(QStringView text);
#endif

#if __has_include("platform/paths.h")
#include "platform/paths.h"
#else
QString FromStoredPath(const QString &stored);
// Returns the path unchanged when nothing matches, so the caller still has to handle a file that
// cannot be opened.
QString FindFileNoCase(const QString &path);
#endif

#if __has_include("platform/ini_file.h")
#include "platform/ini_file.h"
#else
// The maxLen limit counts characters and cuts the default as well as a found value.
QString IniGetString(const QString &file, const QString &section, const QString &key, const QString &def,
                     int maxLen = 255);
#endif

#if __has_include("util/load_text.h")
#include "util/load_text.h"
#else
QString LoadText(int id);
#endif
