// A double of what the drawing window's commands ask of the program: no dialog chosen, the request
// server as the test sets it, the request client's sends recorded.
#pragma once

#include "drawing/drawing_program.h"

#include <QStringList>

class RecordingDrawingProgram : public DrawingProgram {
public:
    bool ChooseAnnotatedAssembly(QWidget *, const QString &currentKey, QString *) override {
        annotationLists << currentKey;
        return false;
    }
    void ShowUserFields(QWidget *) override { ++userFields; }
    bool RequestServerRunning() override { return serverRunning; }
    void SendToServers(int kind, const QString &text) override {
        requests.append(QString::number(kind) + text);
    }

    bool serverRunning = false;
    QStringList requests, annotationLists;
    int userFields = 0;
};

// Installed for the life of the object.
struct DrawingProgramDouble {
    RecordingDrawingProgram program;
    ScopedService<DrawingProgram> installed{&program};
};
