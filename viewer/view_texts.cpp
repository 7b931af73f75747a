#include "viewer/view_texts.h"

#include "util/load_text.h"

#include <QHash>

QString ViewText(int id) {
    const QString text = LoadText(id);
    if (!text.isEmpty())
        return text;
    static const QHash<int, QString> own = {
        {41201, QStringLiteral("This is not a Top Level assembly")},
        {41433, QStringLiteral("Modified")},
        {41434, QStringLiteral("Approved")},
        {45059, QStringLiteral("Some items in the list could not be added.\n\nPlease verify the list")},
        {45060, QStringLiteral("This item has no part number.\n\nIt cannot be added to the list")},
        {45099, QStringLiteral("No parts found in the selected region")},
        {45114, QStringLiteral("Part or assembly \"%s\" not found in current database")},
        {45118, QStringLiteral("Part not found")},
        {45138, QStringLiteral("List %s created , opened or appended")},
        {45142, QStringLiteral("%s\n\nList not opened\n\nUse New or Load from the menu")},
        {45157, QStringLiteral("Select region")},
        {45197, QStringLiteral("View")},
        {45228,
         QStringLiteral("Part No %s is part of kit %s\n\nDo you want add the part (YES button) or the kit "
                        "(No button) ?")},
        {45229, QStringLiteral("This item has no part number\nDo you want to add the complete kit %s ?")},
        {45248, QStringLiteral("Startup Default Assembly  \"%s\" not found\nUse menu \"Move/Reset Default "
                               "Assembly\" ")},
        {45249, QStringLiteral("Startup default toplevel  \"%s\" not found\nUse menu \"Move/Reset default "
                               "toplevel\" ")},
        {49004, QStringLiteral("This part/assembly is not in the current Top level")},
        {49006, QStringLiteral("This is not an assembly. Cannot go to a part in Top Level mode")},
        {49009, QStringLiteral("Part not found under current assembly")},
        {49024, QStringLiteral("Cannot create ASCII file")},
        {49025, QStringLiteral("An error occurred while writing the ASCII list file to disk")},
        {49041, QStringLiteral("Problem reading tree structure\n\nProbably due to cyclic relation")},
        {49061, QStringLiteral("Cannot go to part in Machine Viewer")},
        {49067, QStringLiteral("Child part not found.\n\nNot added to the list")},
        {49069, QStringLiteral("File not found\n\n%s")},
        {49070, QStringLiteral("Request server: request to display file")},
        {49072, QStringLiteral("List  %s  cannot be created, opened or appended")},
    };
    return own.value(id);
}
