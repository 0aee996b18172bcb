// The settings beyond the five connection settings, kept in a file of their own ("Opciones.cfg")
// so that "ConfigIRC.cfg" stays the five lines that other programs and older versions read.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

inline const QString kOptionsFile = QStringLiteral("Opciones.cfg");

struct Options {
    // Every conversation is written to a log on disk as it happens.
    bool keepLogs = true;
};

// The options that the file's lines give: one "name=value" a line. A missing line, or a value
// other than "0" and "1", leaves that option as it is by default.
Options ReadOptions(const QList<QByteArray>& lines);

// The file's lines for options: the lines read, where each option is set on its own line (added
// at the end when missing), and the lines this client does not know kept as they were.
QList<QByteArray> OptionsLines(const QList<QByteArray>& read, const Options& options);
