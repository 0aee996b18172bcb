// Where the three settings files live.
#include "settings/SettingsFolder.h"

#include <QDir>
#include <QFileInfo>

ProgramFolder LookAtProgramFolder(const QString& path)
{
    const QDir dir(path);
    ProgramFolder folder;
    folder.writable = QFileInfo(path).isDir() && QFileInfo(path).isWritable();
    for (const char* name : {"ConfigIRC.cfg", "Servidores.cfg", "Canales.cfg"})
        folder.holdsSettings = folder.holdsSettings || QFileInfo::exists(dir.filePath(name));
    return folder;
}

bool KeepSettingsBesideProgram(const ProgramFolder& folder)
{
    return folder.writable || folder.holdsSettings;
}

QString SettingsFolder(const QString& programDir, const QString& userConfigDir)
{
    if (KeepSettingsBesideProgram(LookAtProgramFolder(programDir)))
        return programDir;
    // A folder that cannot be made shows up as files that cannot be read or written, which
    // the dialogs already report.
    QDir().mkpath(userConfigDir);
    return userConfigDir;
}
