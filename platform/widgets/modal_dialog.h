// A modal dialog made on the heap and owned by its parent while it runs. A window may be closed and
// deleted from inside a dialog's own event loop (a request closes it, a timer fires): its children go
// with it. A dialog on the stack would then be freed by its parent and again by its scope; this one is
// deleted once, by whichever comes first, and exec() tells that it went (QDialog::Rejected).
//
// The dialog lives until the end of the caller's scope, so its results can be read after exec(); once
// it went with its parent (the object tests false), it has no results and neither it nor its parent may
// be touched. The same form serves a popup menu run with exec() (QMenu tells its own deletion by returning
// no action) and a modeless window (a status window) a function keeps while it works.
#pragma once

#include "platform/message_box.h"

#include <QDialog>
#include <QPointer>

#include <utility>

template <class Dialog> class ModalDialog {
public:
    template <class... Args>
    explicit ModalDialog(Args &&...args) : m_dialog(new Dialog(std::forward<Args>(args)...)) {}
    ~ModalDialog() { delete m_dialog.data(); }
    ModalDialog(const ModalDialog &) = delete;
    ModalDialog &operator=(const ModalDialog &) = delete;

    // Runs the dialog; QDialog::Rejected when it was deleted meanwhile (with its parent).
    int exec() { return m_dialog ? m_dialog->exec() : int(QDialog::Rejected); }
    // The same for the program's dialogs, whose end codes are the boxes' ones: IDCANCEL when it went.
    int DoModal() {
        if (!m_dialog)
            return IDCANCEL;
        const int code = m_dialog->DoModal();
        return m_dialog ? code : IDCANCEL;
    }
    // False once the dialog was deleted with its parent: then neither may be touched.
    explicit operator bool() const { return !m_dialog.isNull(); }
    Dialog *operator->() const { return m_dialog.data(); }
    Dialog &operator*() const { return *m_dialog; }
    Dialog *get() const { return m_dialog.data(); }
    // Deletes the dialog now, when the caller is done with it before the end of its scope.
    void reset() { delete m_dialog.data(); }

private:
    QPointer<Dialog> m_dialog;
};
