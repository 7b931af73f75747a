// The font dialog on a stored font record.
#pragma once

#include <functional>

class QWidget;
struct LogFontRecord;

// Shows the font dialog started on `font`; on OK the chosen font replaces it and true comes back, on Cancel
// `font` is unchanged.
bool ChooseLogFont(QWidget *parent, LogFontRecord &font);

// Tests answer in place of the dialog; an empty function restores it.
void SetChooseLogFontHook(std::function<bool(QWidget *, LogFontRecord &)> hook);
