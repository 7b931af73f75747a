// The document templates: a resource number, its document string and a factory for the frame
// that later subsystems plug in.
#pragma once

#include <QList>
#include <QString>

#include <deque>
#include <functional>

class QWidget;

class CDocTemplate {
public:
    using FrameFactory = std::function<QWidget *()>;

    CDocTemplate(int resourceId, const QString &docString)
        : m_resourceId(resourceId), m_docString(docString) {}

    int resourceId() const { return m_resourceId; }
    // Field `index` of the "\nDrawView\nDraw View" document string (1 the file type, 2 the
    // description); empty when missing.
    QString docStringField(int index) const;

    void setFrameFactory(FrameFactory factory) { m_factory = std::move(factory); }
    bool hasFrameFactory() const { return bool(m_factory); }
    // A new frame with its document and view, or null when the template has no factory yet or
    // the factory fails.
    QWidget *createFrame() const { return m_factory ? m_factory() : nullptr; }

private:
    int m_resourceId;
    QString m_docString;
    FrameFactory m_factory;
};

// The registered templates in registration order; owned by the application.
class CDocTemplateList {
public:
    CDocTemplate &add(int resourceId, const QString &docString);
    CDocTemplate *byId(int resourceId);
    // The template whose description field (the third of its document string) is `name`.
    CDocTemplate *byName(const QString &name);
    QList<int> ids() const;
    void clear() { m_templates.clear(); }

private:
    std::deque<CDocTemplate> m_templates; // references stay valid as templates are added
};
