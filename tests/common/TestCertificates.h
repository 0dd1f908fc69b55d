// A certificate authority of the test's own, made by the openssl program in a temporary folder,
// and server certificates it issues for 127.0.0.1 and localhost.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

// ok_ carries failure forward: the constructor sets it and each issue call combines with it. Once
// it is false, later issue calls run no openssl command.
class TestCertificates
{
public:
    struct Issued {
        QString certificate; // PEM
        QString key;         // PEM
    };

    // The authority's key and certificate in folder, named after name.
    explicit TestCertificates(const QString& folder, const QString& name = QStringLiteral("ca"))
        : folder_(folder), name_(name)
    {
        // Makes a self-signed authority with a P-256 EC key, saved unencrypted, valid for 2 days.
        ok_ =
            run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                 QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-keyout"), path(name + QStringLiteral(".key")),
                 QStringLiteral("-out"), authority(), QStringLiteral("-days"), QStringLiteral("2"),
                 QStringLiteral("-subj"), QStringLiteral("/CN=Tolvane test authority ") + name});
    }

    bool ok() const { return ok_; }
    QString authority() const { return path(name_ + QStringLiteral(".pem")); }

    // A server certificate named base (base.pem, base.key) for 127.0.0.1 and localhost, good
    // for days from now (-1: expired yesterday).
    Issued issue(const QString& base, int days = 2)
    {
        // The paths are fixed before any command runs and are returned even when openssl fails, so
        // callers check ok().
        const Issued out{path(base + QStringLiteral(".pem")), path(base + QStringLiteral(".key"))};
        QFile extensions(path(base + QStringLiteral(".ext")));
        extensions.open(QIODevice::WriteOnly);
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        extensions.close();
        const QString request = path(base + QStringLiteral(".csr"));
        // The && chain stops at the first failure: no key or request is made once ok_ is false,
        // and no signing happens when the request failed. -CAcreateserial writes a serial file
        // next to the authority.
        ok_ = ok_ &&
              run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), out.key,
                   QStringLiteral("-out"), request, QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost")}) &&
              run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                   QStringLiteral("-CA"), authority(), QStringLiteral("-CAkey"),
                   path(name_ + QStringLiteral(".key")), QStringLiteral("-CAcreateserial"),
                   QStringLiteral("-out"), out.certificate, QStringLiteral("-days"),
                   QString::number(days), QStringLiteral("-extfile"), extensions.fileName()});
        return out;
    }

    // What a client that trusts this authority alone uses.
    QSslConfiguration trusting() const
    {
        // The CA list is replaced with this authority alone, so the system's roots are not
        // trusted. VerifyPeer makes a handshake with an unverified peer fail.
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setCaCertificates(QSslCertificate::fromPath(authority()));
        c.setPeerVerifyMode(QSslSocket::VerifyPeer);
        return c;
    }

private:
    QString path(const QString& file) const { return QDir(folder_).filePath(file); }

    // On failure, logs the joined arguments and openssl's merged output. The command gets 60 s.
    bool run(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), arguments);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            qWarning("openssl %s: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                     p.readAll().constData());
            return false;
        }
        return true;
    }

    QString folder_;
    QString name_;
    bool ok_ = false;
};
