#pragma once

#include <QVariant>
#include <QWidget>

// Dialog controls carry their resource numbers as the dynamic property "ctrlId",
// so code and tests can find a control by the number its dialog gives it.

inline void SetControlId(QWidget *control, int id) {
    if (control)
        control->setProperty("ctrlId", id);
}

inline int ControlId(const QWidget *control) {
    if (!control)
        return 0;
    bool ok = false;
    const int id = control->property("ctrlId").toInt(&ok);
    return ok ? id : 0;
}

// The first control of type T below `dialog` (at any depth) whose number is `id`; null when none.
template <class T = QWidget> T *FindControl(QWidget *dialog, int id) {
    if (!dialog)
        return nullptr;
    const auto children = dialog->findChildren<T *>();
    for (T *child : children) {
        const QVariant v = child->property("ctrlId");
        if (v.isValid() && v.toInt() == id)
            return child;
    }
    return nullptr;
}
