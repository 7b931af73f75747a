// The home window.
#pragma once

#include "platform/messages.h"

#include <QMainWindow>

class CMainFrame : public QMainWindow, public MessageTarget {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget *parent = nullptr);
    ~CMainFrame() override;

    // "Pelmora Viewer", followed by " (version) : folder" while a catalogue is open.
    void SetHomeTitle(const QString &dataFolder = {});
};
