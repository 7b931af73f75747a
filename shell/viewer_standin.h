// A recording stand-in for the viewer window, for the home window's tests: it takes the navigation
// and display requests and keeps them. The program opens the real viewer (draw_view_template.h).
#pragma once

#include "platform/messages.h"

#include <QList>
#include <QWidget>

class CDocTemplate;

class TViewerStandin : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    struct Request {
        unsigned msg;
        quintptr wParam;
        QString text;
        bool operator==(const Request &) const = default;
    };

    explicit TViewerStandin(QWidget *parent = nullptr);
    ~TViewerStandin() override;

    qintptr OnAppMessage(const AppMessageEvent &event) override;
    const QList<Request> &Requests() const { return m_requests; }
    bool TopLevels() const { return m_topLevels; }
    bool OpenedByRequest() const { return m_byRequest; }

private:
    QList<Request> m_requests;
    bool m_topLevels = false;
    bool m_byRequest = false;
};

// Gives the template the stand-in frame when it has no factory of its own.
void InstallViewerStandin(CDocTemplate &drawViewTemplate);
