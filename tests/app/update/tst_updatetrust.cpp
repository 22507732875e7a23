// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestKeyPair.h"
#include "app/update/SignatureCheck.h"
#include "app/update/UpdateInstaller.h"
#include "app/update/UpdateUrlPolicy.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumbox;

// What the updater trusts: signed packages of the announced length, secure addresses, and
// file names that stay in the download folder.
class TestUpdateTrust : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checksPackages_data();
    void checksPackages();
    void allowsOnlySecureAddresses_data();
    void allowsOnlySecureAddresses();
    void namesPackagesInsideTheFolder_data();
    void namesPackagesInsideTheFolder();

private:
    QTemporaryDir dir_;
};

void TestUpdateTrust::checksPackages_data()
{
    QTest::addColumn<QByteArray>("onDisk"); // null for no file at all
    QTest::addColumn<qint64>("announcedLength");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("publicKey");
    QTest::addColumn<PackageCheck>("expected");
    const TestKeyPair ours;
    const TestKeyPair theirs;
    QByteArray package(100'000, '\0');
    for (int i = 0; i < package.size(); ++i)
        package[i] = static_cast<char>((i * 31) & 0xff);
    const QByteArray good = ours.sign(package);
    const qint64 length = package.size();
    QByteArray tampered = package;
    tampered[50'000] = static_cast<char>(tampered.at(50'000) ^ 1);
    const QByteArray truncated = package.left(package.size() - 1);
    const QByteArray key = ours.publicKey;
    using enum PackageCheck;
    QTest::newRow("good") << package << length << good << key << Valid;
    QTest::newRow("signed by someone else")
        << package << length << theirs.sign(package) << key << BadSignature;
    QTest::newRow("tampered file") << tampered << length << good << key << BadSignature;
    QTest::newRow("truncated file") << truncated << length << good << key << WrongLength;
    QTest::newRow("padded file") << package + "x" << length << good << key << WrongLength;
    // Length and signature both describe the truncated file: still not ours.
    QTest::newRow("truncated, length to match")
        << truncated << qint64(truncated.size()) << good << key << BadSignature;
    QTest::newRow("no signature") << package << length << QByteArray() << key << Unsigned;
    QTest::newRow("no key") << package << length << good << QByteArray() << Unsigned;
    QTest::newRow("file gone") << QByteArray() << length << good << key << Unreadable;
}

void TestUpdateTrust::checksPackages()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(qint64, announcedLength);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, publicKey);
    QFETCH(PackageCheck, expected);
    const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()));
    if (!onDisk.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(onDisk), onDisk.size());
    }
    QCOMPARE(checkPackage(path, announcedLength, signature, publicKey), expected);
}

void TestUpdateTrust::allowsOnlySecureAddresses_data()
{
    QTest::addColumn<QString>("from"); // a redirect's origin, or empty for a first address
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");
    const auto row = [](const char* name, const char* from, const char* to, bool allowed) {
        QTest::newRow(name) << QString::fromLatin1(from) << QString::fromLatin1(to) << allowed;
    };
    row("HTTPS", "", "https://example.org/a.xml", true);
    row("plain HTTP", "", "http://example.org/a.xml", false);
    row("plain HTTP by address", "", "http://10.0.0.1/a.xml", false);
    row("plain HTTP, loopback", "", "http://127.0.0.1:8080/a.xml", true);
    row("plain HTTP, localhost", "", "http://LocalHost/a.xml", true);
    row("user and password", "", "https://me:secret@example.org/", false);
    row("redirect within HTTPS", "https://example.org/a.xml", "https://cdn.example.org/a.xml",
        true);
    row("redirect from HTTPS to loopback HTTP", "https://example.org/a.xml",
        "http://127.0.0.1/a.xml", false);
    row("redirect within loopback", "http://127.0.0.1/a.xml", "http://localhost/b.xml", true);
    row("redirect from loopback to HTTP", "http://127.0.0.1/a.xml", "http://example.org/a.xml",
        false);
}

void TestUpdateTrust::allowsOnlySecureAddresses()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    const QUrl target(to, QUrl::StrictMode);
    QCOMPARE(from.isEmpty() ? isAllowedUpdateUrl(target) : isAllowedRedirect(QUrl(from), target),
             allowed);
}

void TestUpdateTrust::namesPackagesInsideTheFolder_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");
    const auto row = [](const char* name, const char* url, const char* version, const char* file) {
        QTest::newRow(name) << QString::fromLatin1(url) << QString::fromLatin1(version)
                            << QString::fromLatin1(file);
    };
    row("the enclosure's name", "https://example.org/dl/Vellumbox-1.1.deb?x=1", "1.1",
        "Vellumbox-1.1.deb");
    row("escaped slashes", "https://example.org/dl/..%2F..%2Fprofile", "1.1", "profile");
    row("hidden file", "https://example.org/.bashrc", "1.1", "Vellumbox-1.1.package");
    row("no name, version with a slash", "https://example.org/", "../../1.1",
        "Vellumbox-.._.._1.1.package");
}

void TestUpdateTrust::namesPackagesInsideTheFolder()
{
    QFETCH(QString, url);
    QFETCH(QString, version);
    QFETCH(QString, name);
    AppcastItem update;
    update.enclosureUrl = QUrl(url);
    update.version = version;
    QCOMPARE(UpdateInstaller::packageFileName(update), name);
}

QTEST_GUILESS_MAIN(TestUpdateTrust)
#include "tst_updatetrust.moc"
