// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestKeyPair.h"
#include "app/update/Appcast.h"
#include "app/update/SignatureCheck.h"
#include "app/update/UpdateInstaller.h"
#include "app/update/UpdateUrlPolicy.h"
#include "app/update/Version.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace vellumbox;

namespace {

const QByteArray signature(64, 'S');
const QByteArray signedAttribute = " vb:edSignature=\"" + signature.toBase64() + '"';

QByteArray feed(const QByteArray& items)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:vb="https://vellumbox.org/xml-namespaces/appcast"><channel>)" +
           items + "</channel></rss>";
}

QByteArray item(const QByteArray& version, const QByteArray& enclosure)
{
    return "<item><title>Odd one</title>" + version + "<enclosure " + enclosure + "/></item>";
}

} // namespace

// What the updater reads and trusts: feeds and versions, signed packages of the announced
// length, secure addresses, and file names that stay in the download folder.
class TestUpdateTrust : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEveryField();
    void itemsAreKeptOrLeftOut_data();
    void itemsAreKeptOrLeftOut();
    void refusesHostileDocuments_data();
    void refusesHostileDocuments();
    void choosesTheNewestItemThisSystemRuns_data();
    void choosesTheNewestItemThisSystemRuns();
    void ordersVersions_data();
    void ordersVersions();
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

void TestUpdateTrust::readsEveryField()
{
    const auto result = parseAppcast(feed(
        R"(<item><title>Version 1.2</title>
<description><![CDATA[<ul><li>Faster &amp; smaller</li></ul>]]></description>
<vb:version>120</vb:version><vb:shortVersionString>1.2</vb:shortVersionString>
<vb:minimumSystemVersion>5.10</vb:minimumSystemVersion>
<vb:releaseNotesLink>https://example.org/notes/1.2.html</vb:releaseNotesLink>
<enclosure url="https://example.org/Vellumbox-1.2.deb" length="4096" vb:os="linux")" +
        signedAttribute + "/></item>"));
    QVERIFY2(result.appcast, qPrintable(result.error));
    QCOMPARE(result.appcast->items.size(), 1);
    const AppcastItem& read = result.appcast->items.first();
    QCOMPARE(read.title, QStringLiteral("Version 1.2"));
    QCOMPARE(read.version, QStringLiteral("120"));
    QCOMPARE(read.displayVersion(), QStringLiteral("1.2"));
    QCOMPARE(read.minimumSystemVersion, QStringLiteral("5.10"));
    QCOMPARE(read.releaseNotesLink, QUrl(QStringLiteral("https://example.org/notes/1.2.html")));
    QCOMPARE(read.description, QStringLiteral("<ul><li>Faster &amp; smaller</li></ul>"));
    QCOMPARE(read.enclosureUrl, QUrl(QStringLiteral("https://example.org/Vellumbox-1.2.deb")));
    QCOMPARE(read.enclosureLength, 4096);
    QCOMPARE(read.edSignature, signature);
}

void TestUpdateTrust::itemsAreKeptOrLeftOut_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("enclosure");
    QTest::addColumn<QString>("kept");   // the version read, or empty
    QTest::addColumn<QString>("reason"); // logged, or empty when left out quietly
    const QByteArray v11 = "<vb:version>1.1</vb:version>";
    const QByteArray url = R"(url="https://example.org/a.deb" )";
    const QByteArray good = url + R"(length="5")" + signedAttribute;
    const QByteArray huge = "99999999999999999999999999";
    const auto row = [](const char* name, const QByteArray& version, const QByteArray& enclosure,
                        const QString& kept, const QString& reason) {
        QTest::newRow(name) << version << enclosure << kept << reason;
    };
    const QString unusableLength = QStringLiteral("Odd one has no usable enclosure length");
    row("usable", v11, good, QStringLiteral("1.1 signed"), {});
    // A version of numbers too long for any integer is still a version.
    row("huge version", "<vb:version>" + huge + "</vb:version>", good,
        QString::fromLatin1(huge + " signed"), {});
    // Kept so that the updater can say why it will not install them.
    row("unsigned", v11, url + R"(length="5")", QStringLiteral("1.1"), {});
    row("signature a byte short", v11,
        url + "length=\"5\" vb:edSignature=\"" + signature.left(63).toBase64() + '"',
        QStringLiteral("1.1"), {});
    row("signature not base64", v11, url + R"(length="5" vb:edSignature="not base64!")",
        QStringLiteral("1.1"), {});
    row("no version", {}, good, {}, QStringLiteral("Odd one has no usable version"));
    row("overlong version", "<vb:version>" + QByteArray(65, '1') + "</vb:version>", good, {},
        QStringLiteral("Odd one has no usable version"));
    row("version in another namespace", R"(<o:version xmlns:o="urn:o">1.6</o:version>)", good, {},
        QStringLiteral("Odd one has no usable version"));
    row("huge length", v11, url + "length=\"" + huge + '"', {}, unusableLength);
    row("negative length", v11, url + R"(length="-5")", {}, unusableLength);
    row("zero length", v11, url + R"(length="0")", {}, unusableLength);
    row("file address", v11, R"(url="file:///etc/passwd" length="5")", {},
        QStringLiteral("Odd one has no usable enclosure address"));
    row("for another system", v11, good + R"( vb:os="windows")", {}, {});
    row("for this system", v11, good + R"( vb:os="Linux")", QStringLiteral("1.1 signed"), {});
}

void TestUpdateTrust::itemsAreKeptOrLeftOut()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, enclosure);
    QFETCH(QString, kept);
    QFETCH(QString, reason);
    const auto result = parseAppcast(feed(item(version, enclosure)));
    QVERIFY2(result.appcast, qPrintable(result.error));
    QCOMPARE(result.appcast->rejected, reason.isEmpty() ? QStringList() : QStringList{reason});
    QStringList read;
    for (const AppcastItem& each : result.appcast->items)
        read.append(each.version + (each.edSignature == signature ? " signed" : ""));
    QCOMPARE(read.join(QLatin1Char(',')), kept);
}

void TestUpdateTrust::refusesHostileDocuments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("error");
    const QByteArray entities = R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY a "aaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;">]>
<rss version="2.0"><channel><item><title>&c;</title></item></channel></rss>)";
    const QByteArray external = R"(<?xml version="1.0"?>
<!DOCTYPE rss [<!ENTITY x SYSTEM "file:///etc/passwd">]><rss><channel>&x;</channel></rss>)";
    const QByteArray usable =
        feed(item("<vb:version>1.1</vb:version>", R"(url="https://a" length="5")"));
    QTest::newRow("empty") << QByteArray() << "is not XML";
    QTest::newRow("not XML") << QByteArray("HTTP/1.1 502 Bad Gateway\r\n\r\n<html>")
                             << "is not XML";
    QTest::newRow("HTML page") << QByteArray("<html><body>Hi</body></html>") << "not an RSS";
    QTest::newRow("root in a namespace")
        << QByteArray(R"(<rss xmlns="urn:o"><channel/></rss>)") << "not an RSS";
    QTest::newRow("truncated") << usable.left(150) << "not well-formed";
    QTest::newRow("trailing garbage") << usable + "<rss>"
                                      << "not well-formed";
    QTest::newRow("undeclared entity")
        << feed("<item><title>&x;</title></item>") << "not well-formed";
    QTest::newRow("entity expansion") << entities << "declares a document type";
    QTest::newRow("external entity") << external << "declares a document type";
    QTest::newRow("too large") << feed(QByteArray(maxAppcastBytes, ' ')) << "larger than";
}

void TestUpdateTrust::refusesHostileDocuments()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, error);
    const auto result = parseAppcast(document);
    QVERIFY(!result.appcast);
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
}

void TestUpdateTrust::choosesTheNewestItemThisSystemRuns_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("best"); // empty for none
    // Among 1.9, 1.10, 3.0 for systems from 7.0 and 2.5 for systems from 6.1.0-18.
    const auto row = [](const char* name, const char* running, const char* system,
                        const char* best) {
        QTest::newRow(name) << QString::fromLatin1(running) << QString::fromLatin1(system)
                            << QString::fromLatin1(best);
    };
    row("by number, not text", "1.0", "6.0", "1.10");
    row("exactly the minimum system", "1.0", "6.1.0-18", "2.5");
    row("newer system", "1.0", "7.1", "3.0");
    row("already the newest", "3.0", "7.1", "");
    row("no downgrade", "4.0", "7.1", "");
}

void TestUpdateTrust::choosesTheNewestItemThisSystemRuns()
{
    QFETCH(QString, running);
    QFETCH(QString, system);
    QFETCH(QString, best);
    QList<AppcastItem> items(4);
    items[0].version = QStringLiteral("1.9");
    items[1].version = QStringLiteral("3.0");
    items[1].minimumSystemVersion = QStringLiteral("7.0");
    items[2].version = QStringLiteral("1.10");
    items[3].version = QStringLiteral("2.5");
    items[3].minimumSystemVersion = QStringLiteral("6.1.0-18");
    const auto chosen = bestAppcastItem(items, running, system);
    QCOMPARE(chosen ? chosen->version : QString(), best);
}

void TestUpdateTrust::ordersVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // of a against b
    const auto row = [](const char* name, const char* a, const char* b, int order) {
        QTest::newRow(name) << QString::fromLatin1(a) << QString::fromLatin1(b) << order;
    };
    row("numbers, not text", "1.9", "1.10", -1);
    row("major beats minor", "1.99.99", "2.0", -1);
    row("release beats its beta", "2.0-beta", "2.0", -1);
    row("beta numbers", "2.0-beta2", "2.0-beta10", -1);
    row("alpha before beta", "2.0-alpha", "2.0-beta", -1);
    row("more parts", "1.0", "1.0.1", -1);
    row("patch beats a pre-release", "1.0b", "1.0.1", -1);
    row("beyond 64 bits", "1.18446744073709551615", "1.18446744073709551616", -1);
    row("empty is oldest", "", "0.0.1", -1);
    row("same", "1.2.3", "1.2.3", 0);
    row("trailing zeros", "1.0", "1.0.0", 0);
    row("leading zeros", "1.02", "1.2", 0);
    row("letter case", "2.0-Beta", "2.0-beta", 0);
    row("separators", "1-2", "1.2", 0);
}

// Both ways, so that an answer of "always newer" cannot pass.
void TestUpdateTrust::ordersVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(std::clamp(compareVersions(a, b), -1, 1), order);
    QCOMPARE(std::clamp(compareVersions(b, a), -1, 1), -order);
}

QTEST_GUILESS_MAIN(TestUpdateTrust)
#include "tst_updatetrust.moc"
