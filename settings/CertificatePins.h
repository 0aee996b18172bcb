// The pin file: the certificates the user chose to trust, one line per server and port,
// "host port fingerprint", beside the settings files. Other lines are kept as they are.
#pragma once

#include "protocol/Encryption.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// What is pinned for host and port among the file's lines (host names compare without regard
// to ASCII case); the first such line counts.
QByteArray PinnedFingerprint(const QList<QByteArray>& lines, QByteArrayView host,
                             QByteArrayView port);

// The lines with the pin for host and port: the first line for them replaced, else one added
// at the end; every other line unchanged.
QList<QByteArray> WithPin(QList<QByteArray> lines, QByteArrayView host, QByteArrayView port,
                          const QByteArray& fingerprint);

// Looks host and port up in the file at path; a missing file pins nothing.
PinLookup LookUpPin(const QString& path, QByteArrayView host, QByteArrayView port);

// Pins the fingerprint for host and port in the file at path, written whole or not at all.
// Throws Failure when the file cannot be read or written; an unreadable file stays as it is.
void SavePin(const QString& path, QByteArrayView host, QByteArrayView port,
             const QByteArray& fingerprint);
