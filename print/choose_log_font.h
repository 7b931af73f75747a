// The font dialog on a stored font record.
#pragma once

class QWidget;
struct LogFontRecord;

// Asks the installed layout dialogs (PrintLayoutDialogs) for a font started on `font`; on OK the chosen font
// replaces it and true comes back, on Cancel `font` is unchanged.
bool ChooseLogFont(QWidget *parent, LogFontRecord &font);
// The font dialog itself.
bool ShowLogFontDialog(QWidget *parent, LogFontRecord &font);
