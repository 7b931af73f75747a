/*
 * Keeps the registered templates and finds them by number or description.
 */
#include "shell/doc_template.h"

#include <QStringList>

QString CDocTemplate::docStringField(int index) const {
    // "\nDrawView\nDraw View" splits into an empty field 0, "DrawView" and "Draw View", which is
    // why byName compares field 2.
    const QStringList fields = m_docString.split(QLatin1Char('\n'));
    return index >= 0 && index < fields.size() ? fields[index] : QString();
}

CDocTemplate &CDocTemplateList::add(int resourceId, const QString &docString) {
    // A known number is replaced in place: references and order hold, but its frame factory is
    // dropped.
    if (CDocTemplate *existing = byId(resourceId)) {
        *existing = CDocTemplate(resourceId, docString);
        return *existing;
    }
    m_templates.emplace_back(resourceId, docString);
    return m_templates.back();
}

CDocTemplate *CDocTemplateList::byId(int resourceId) {
    for (CDocTemplate &t : m_templates) {
        if (t.resourceId() == resourceId)
            return &t;
    }
    return nullptr;
}

CDocTemplate *CDocTemplateList::byName(const QString &name) {
    for (CDocTemplate &t : m_templates) {
        if (t.docStringField(2) == name)
            return &t;
    }
    return nullptr;
}

QList<int> CDocTemplateList::ids() const {
    QList<int> out;
    for (const CDocTemplate &t : m_templates)
        out.append(t.resourceId());
    return out;
}
