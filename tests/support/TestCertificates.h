// Certificates made with openssl for one test run: a test authority, a second authority nobody
// trusts, and server certificates signed by them or by themselves, valid or not.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

class TestCertificates {
public:
    // Whether openssl can be run.
    static bool Available() { return !QStandardPaths::findExecutable("openssl").isEmpty(); }

    // Makes the two authorities; empty when it worked, else what openssl said.
    QString Start()
    {
        if (!dir_.isValid())
            return "no scratch directory";
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
        QFile config(dir_.filePath("ca.cnf"));
        if (!config.open(QIODevice::WriteOnly))
            return "cannot write " + config.fileName();
        config.write("[ca]\ndefault_ca = test\n[test]\ndatabase = index.txt\n"
                     "new_certs_dir = .\nserial = serial\ndefault_md = sha256\npolicy = any\n"
                     "unique_subject = no\ncopy_extensions = copy\n[any]\ncommonName = supplied\n");
        config.close();
        QFile(dir_.filePath("index.txt")).open(QIODevice::WriteOnly);
        for (const QString authority : {"ca", "stranger"}) {
            const QString made = SelfSigned(authority, "Autoridad " + authority,
                                            {"-addext", "basicConstraints=critical,CA:TRUE"});
            if (!made.isEmpty())
                return made;
        }
        return {};
    }

    // A certificate for host signed by itself, as file name base (base.pem, base.key).
    QString SelfSigned(const QString& base, const QString& host, const QStringList& extra = {})
    {
        return Run(QStringList{"req", "-x509", "-days", "30", "-subj", "/CN=" + host, "-addext",
                               "subjectAltName=DNS:" + host, "-out", base + ".pem"} +
                   KeyArguments(base) + extra);
    }

    // A certificate for host signed by authority ("ca" or "stranger"), valid from start to end
    // (YYYYMMDDhhmmssZ; empty for thirty days from now).
    QString Signed(const QString& base, const QString& host, const QString& authority,
                   const QString& start = {}, const QString& end = {})
    {
        if (const QString made = Run(QStringList{"req", "-subj", "/CN=" + host, "-addext",
                                                 "subjectAltName=DNS:" + host, "-out",
                                                 base + ".csr"} +
                                     KeyArguments(base));
            !made.isEmpty())
            return made;
        QFile serial(dir_.filePath("serial"));
        serial.open(QIODevice::WriteOnly);
        serial.write(QByteArray::number(++serial_, 16).rightJustified(2, '0') + "\n");
        serial.close();
        QStringList dates = {"-days", "30"};
        if (!start.isEmpty())
            dates = {"-startdate", start, "-enddate", end};
        return Run(QStringList{"ca", "-batch", "-notext", "-config", "ca.cnf", "-cert",
                               authority + ".pem", "-keyfile", authority + ".key", "-in",
                               base + ".csr", "-out", base + ".pem"} +
                   dates);
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    QSslCertificate Certificate(const QString& base) const
    {
        const QList<QSslCertificate> read = QSslCertificate::fromPath(Path(base + ".pem"));
        return read.isEmpty() ? QSslCertificate() : read.constFirst();
    }

    // Makes the test authority trusted from now on in this process, as if the system trusted
    // it: every socket made afterwards verifies against it too.
    void TrustTestAuthority() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(Certificate("ca"));
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

private:
    static QStringList KeyArguments(const QString& base)
    {
        return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                base + ".key"};
    }

    QString Run(const QStringList& arguments)
    {
        QProcess openssl;
        openssl.setWorkingDirectory(dir_.path());
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start("openssl", arguments);
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return "openssl " + arguments.join(' ') + ": " + QString::fromLocal8Bit(openssl.readAll());
        // ngircd reads its key after it drops its privileges.
        for (const QString& key : QDir(dir_.path()).entryList({"*.key"}))
            QFile::setPermissions(dir_.filePath(key), QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ReadOther);
        return {};
    }

    QTemporaryDir dir_;
    int serial_ = 0;
};
