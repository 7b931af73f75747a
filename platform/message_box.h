// Message boxes owned by the home window, with a recording stand-in for tests.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Button sets (low nibble), icons and modality, with the platform's values.
constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_OKCANCEL = 0x0001;
constexpr unsigned MB_YESNOCANCEL = 0x0003;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_RETRYCANCEL = 0x0005;
constexpr unsigned MB_ICONSTOP = 0x0010;
constexpr unsigned MB_ICONHAND = MB_ICONSTOP;
constexpr unsigned MB_ICONERROR = MB_ICONSTOP;
constexpr unsigned MB_ICONQUESTION = 0x0020;
constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONINFORMATION = 0x0040;
constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr unsigned MB_DEFBUTTON1 = 0x0000;
constexpr unsigned MB_DEFBUTTON2 = 0x0100;
constexpr unsigned MB_DEFBUTTON3 = 0x0200;
constexpr unsigned MB_APPLMODAL = 0x0000;
constexpr unsigned MB_SYSTEMMODAL = 0x1000;
constexpr unsigned MB_TASKMODAL = 0x2000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal box through the installed presenter and returns the button pressed. An empty
// caption means the application's name. Without a presenter, or when it cannot show a box (no
// widget application: tools, data tests), the box is logged and the safe answer returned.
int ShowMessageBox(const QString &text, unsigned type = MB_OK | MB_ICONEXCLAMATION,
                   const QString &caption = {});

// The caption a box shows: a blank one (empty or spaces) gives the application's title, as set by
// SetMessageBoxTitle (the application's name until then).
QString MessageBoxCaption(const QString &caption);
void SetMessageBoxTitle(const QString &title);

// IDCANCEL when the box offers Cancel, IDNO for Yes/No, else IDOK.
int MessageBoxSafeAnswer(unsigned type);

// What shows the boxes on screen (the widgets part installs one); nullopt when it cannot.
using MessageBoxPresenter = std::optional<int> (*)(const QString &text, unsigned type,
                                                   const QString &caption);
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// While alive, boxes are recorded and answered from a queue (IDOK once it runs dry) instead
// of being shown. Recorders nest; the innermost one records.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;

    void setAnswers(const QList<int> &answers) { m_answers = answers; }
    // Shows the boxes through the presenter as well (their answer is then the user's).
    void setShowBoxes(bool show) { m_show = show; }
    QStringList texts() const { return m_texts; }
    QStringList captions() const { return m_captions; }
    QList<unsigned> types() const { return m_types; }
    void clear();

private:
    friend int ShowMessageBox(const QString &, unsigned, const QString &);
    int record(const QString &text, unsigned type, const QString &caption);

    QList<int> m_answers;
    QStringList m_texts;
    QStringList m_captions;
    QList<unsigned> m_types;
    MessageBoxRecorder *m_outer = nullptr;
    bool m_show = false;
};

// While alive, sees the text of every box without changing how it is shown or answered: the caller
// learns why a lower layer gave up. Watches nest; every live one sees the box.
class MessageBoxWatch {
public:
    MessageBoxWatch();
    ~MessageBoxWatch();
    MessageBoxWatch(const MessageBoxWatch &) = delete;
    MessageBoxWatch &operator=(const MessageBoxWatch &) = delete;

    QStringList texts() const { return m_texts; }

private:
    friend int ShowMessageBox(const QString &, unsigned, const QString &);
    QStringList m_texts;
    MessageBoxWatch *m_outer = nullptr;
};
