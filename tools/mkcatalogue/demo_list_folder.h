// The sample catalogue's shopping-list folder: the order form layout "REQFORM.TXT" with its logo,
// the HTML request form "REQFORM.HTM", the XML template "SHOPLIST.XML" and the mail set-up
// "EMAIL.TXT", so that every way a list leaves the program works out of the box.
#pragma once

#include <QString>

// Writes the files into the folder (made when missing); false with a message in *error.
bool WriteDemoListFolder(const QString &folder, QString *error);
