/*
 * Defines the shared request and editor state, initially without an editor.
 */
#include "textedit/text_edit_request.h"

TextEditRequestRecord TextEditRequest;
bool TextEditorOpen = false;
QPointer<CPelTextFrame> TextEditorFrame;
