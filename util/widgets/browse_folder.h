// The folder browser that the folder fields' Browse buttons open.
#pragma once

class QString;
class QWidget;

// Shows the folder browser ("Select Folder", text 45156) owned by `owner`, opening on `folder`; on OK
// the chosen folder replaces `folder` and the result is true.
bool BrowseForFolder(QString &folder, QWidget *owner);
