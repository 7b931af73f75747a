// What the print layouts, shopping lists, criteria report and drawing windows take from the shell's
// options record and dialogs.
#pragma once

#include <QString>

struct OptionsRecord;

// Installs the hooks once at start-up; they read the record `Options` points at when they run.
void InstallSubsystemHooks();

// Copies the options into the subsystems that keep their own values (the shopping lists' settings and
// the field lists' internal alias); reloads the header fields when the list folder changed. Run after
// the options are loaded or changed.
void ApplyOptionsToSubsystems(const OptionsRecord &options);

// The folder the DGN fonts (".\\DGNFONTS") are taken from: the catalogue's data folder when it holds
// a "DGNFONTS" folder, else the program's folder.
void UseDgnFonts(const QString &dataFolder);

// The list folder (RQD) as an absolute path.
QString ListFolderOf(const OptionsRecord &options);
