// Where the three settings files live: beside the program, or in the user's configuration
// folder when the program's folder cannot take them (an installed client).
#pragma once

#include <QString>

// The facts about the program's folder that the choice depends on.
struct ProgramFolder {
    bool writable = false;
    // At least one of "ConfigIRC.cfg", "Servidores.cfg" and "Canales.cfg" is there.
    bool holdsSettings = false;
};

ProgramFolder LookAtProgramFolder(const QString& path);

// Beside the program whenever its folder is writable or already holds settings, so nothing
// that exists moves; otherwise in the user's configuration folder.
bool KeepSettingsBesideProgram(const ProgramFolder& folder);

// The folder for the settings files: programDir, or userConfigDir (created when missing).
QString SettingsFolder(const QString& programDir, const QString& userConfigDir);
