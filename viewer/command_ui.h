// The state an update rule gives a command: enabled and, for a toggle, its check mark.
#pragma once

struct TCmdUI {
    explicit TCmdUI(int id) : Id(id) {}

    void Enable(bool on = true) {
        Enabled = on;
        EnableChanged = true;
    }
    void SetCheck(int check) { Check = check; }

    int Id;
    bool Enabled = true;
    bool EnableChanged = false;
    int Check = -1; // -1: the rule sets no check mark
};
