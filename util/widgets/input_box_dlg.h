#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Modal one-line input box (dialog 272): a prompt (1000) and an edit (1001). On OK the entry
// goes into the caller's text, which Cancel leaves alone; an entry longer than the limit is
// refused and the box stays open.
class TInputBoxDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 272;
    static constexpr int kPromptId = 1000;
    static constexpr int kEditId = 1001;

    TInputBoxDlg(QWidget *parent, const QString &prompt, QString *buffer, int maxLength);

    // IDOK or IDCANCEL.
    int DoModal();

    void accept() override;
    void reject() override;

private:
    QLabel *m_prompt = nullptr;
    QLineEdit *m_edit = nullptr;
    QString m_promptText;
    QString *m_buffer = nullptr;
    int m_maxLength = 0;
};
