// The document templates: a resource number, its document string and a factory for the frame
// that later subsystems plug in.
#pragma once

#include <QList>
#include <QString>

#include <deque>
#include <memory>

class QWidget;

// Makes a template's frame with its document and view; the subsystem of the template implements it.
class FrameFactory {
public:
    virtual ~FrameFactory() = default;
    // The new frame, or null when it could not be made.
    virtual QWidget *CreateFrame() = 0;
};

class CDocTemplate {
public:
    CDocTemplate(int resourceId, const QString &docString)
        : m_resourceId(resourceId), m_docString(docString) {}

    int resourceId() const { return m_resourceId; }
    // Field `index` of the "\nDrawView\nDraw View" document string (1 the file type, 2 the
    // description); empty when missing.
    QString docStringField(int index) const;

    void setFrameFactory(std::unique_ptr<FrameFactory> factory) { m_factory = std::move(factory); }
    bool hasFrameFactory() const { return m_factory != nullptr; }
    // A new frame with its document and view, or null when the template has no factory yet or
    // the factory fails.
    QWidget *createFrame() const { return m_factory ? m_factory->CreateFrame() : nullptr; }

private:
    int m_resourceId;
    QString m_docString;
    std::unique_ptr<FrameFactory> m_factory;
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
