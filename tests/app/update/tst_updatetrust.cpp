// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestKeyPair.h"
#include "app/update/Appcast.h"
#include "app/update/SignatureCheck.h"
#include "app/update/UpdateInstaller.h"
#include "app/update/UpdateUrlPolicy.h"
#include "app/update/Version.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace vellumbox;
using namespace vellumbox::testing;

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
    void readsEveryField()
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
        QCOMPARE(
            (QStringList{read.title, read.version, read.displayVersion(), read.minimumSystemVersion,
                         read.releaseNotesLink.toString(), read.description,
                         read.enclosureUrl.toString(), QString::number(read.enclosureLength),
                         read.edSignature.toBase64()}),
            (QStringList{"Version 1.2", "120", "1.2", "5.10", "https://example.org/notes/1.2.html",
                         "<ul><li>Faster &amp; smaller</li></ul>",
                         "https://example.org/Vellumbox-1.2.deb", "4096", signature.toBase64()}));
    }

    void itemsAreKeptOrLeftOut_data()
    {
        // The version read, or empty; the reason logged, or empty when left out quietly.
        columns<QByteArray, QByteArray, QString, QString>(
            {"version", "enclosure", "kept", "reason"});
        const QByteArray v11 = "<vb:version>1.1</vb:version>";
        const QByteArray url = R"(url="https://example.org/a.deb" )";
        const QByteArray good = url + R"(length="5")" + signedAttribute;
        const QByteArray huge = "99999999999999999999999999";
        const auto add = [](const char* name, const QByteArray& version,
                            const QByteArray& enclosure, const QString& kept,
                            const QString& reason) {
            QTest::newRow(name) << version << enclosure << kept << reason;
        };
        const QString unusableLength = u"Odd one has no usable enclosure length"_s;
        add("usable", v11, good, u"1.1 signed"_s, {});
        // A version of numbers too long for any integer is still a version.
        add("huge version", "<vb:version>" + huge + "</vb:version>", good,
            QString::fromLatin1(huge + " signed"), {});
        // Kept so that the updater can say why it will not install them.
        add("unsigned", v11, url + R"(length="5")", u"1.1"_s, {});
        add("signature a byte short", v11,
            url + "length=\"5\" vb:edSignature=\"" + signature.left(63).toBase64() + '"', u"1.1"_s,
            {});
        add("signature not base64", v11, url + R"(length="5" vb:edSignature="not base64!")",
            u"1.1"_s, {});
        add("no version", {}, good, {}, u"Odd one has no usable version"_s);
        add("overlong version", "<vb:version>" + QByteArray(65, '1') + "</vb:version>", good, {},
            u"Odd one has no usable version"_s);
        add("version in another namespace", R"(<o:version xmlns:o="urn:o">1.6</o:version>)", good,
            {}, u"Odd one has no usable version"_s);
        add("huge length", v11, url + "length=\"" + huge + '"', {}, unusableLength);
        add("negative length", v11, url + R"(length="-5")", {}, unusableLength);
        add("zero length", v11, url + R"(length="0")", {}, unusableLength);
        add("file address", v11, R"(url="file:///etc/passwd" length="5")", {},
            u"Odd one has no usable enclosure address"_s);
        add("for another system", v11, good + R"( vb:os="windows")", {}, {});
        add("for this system", v11, good + R"( vb:os="Linux")", u"1.1 signed"_s, {});
    }

    void itemsAreKeptOrLeftOut()
    {
        const auto [version, enclosure, kept, reason] =
            fetch<QByteArray, QByteArray, QString, QString>(
                {"version", "enclosure", "kept", "reason"});
        const auto result = parseAppcast(feed(item(version, enclosure)));
        QVERIFY2(result.appcast, qPrintable(result.error));
        QCOMPARE(result.appcast->rejected, reason.isEmpty() ? QStringList() : QStringList{reason});
        QStringList read;
        for (const AppcastItem& each : result.appcast->items)
            read.append(each.version + (each.edSignature == signature ? " signed" : ""));
        QCOMPARE(read.join(QLatin1Char(',')), kept);
    }

    void refusesHostileDocuments_data()
    {
        columns<QByteArray, QString>({"document", "error"});
        const QByteArray entities = R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY a "aaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;">]>
<rss version="2.0"><channel><item><title>&c;</title></item></channel></rss>)";
        const QByteArray external = R"(<?xml version="1.0"?>
<!DOCTYPE rss [<!ENTITY x SYSTEM "file:///etc/passwd">]><rss><channel>&x;</channel></rss>)";
        const QByteArray usable =
            feed(item("<vb:version>1.1</vb:version>", "url=\"https://a\" length=\"5\""));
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

    void refusesHostileDocuments()
    {
        const auto [document, error] = fetch<QByteArray, QString>({"document", "error"});
        const auto result = parseAppcast(document);
        QVERIFY(!result.appcast);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
    }

    void choosesTheNewestItemThisSystemRuns_data()
    {
        columns<QString, QString, QString>({"running", "system", "best"}); // best: empty for none
        // Among 1.9, 1.10, 3.0 for systems from 7.0 and 2.5 for systems from 6.1.0-18.
        row("by number, not text", "1.0", "6.0", "1.10");
        row("exactly the minimum system", "1.0", "6.1.0-18", "2.5");
        row("newer system", "1.0", "7.1", "3.0");
        row("already the newest", "3.0", "7.1", "");
        row("no downgrade", "4.0", "7.1", "");
    }

    void choosesTheNewestItemThisSystemRuns()
    {
        const auto [running, system, best] =
            fetch<QString, QString, QString>({"running", "system", "best"});
        QList<AppcastItem> items(4);
        items[0].version = u"1.9"_s;
        items[1].version = u"3.0"_s;
        items[1].minimumSystemVersion = u"7.0"_s;
        items[2].version = u"1.10"_s;
        items[3].version = u"2.5"_s;
        items[3].minimumSystemVersion = u"6.1.0-18"_s;
        const auto chosen = bestAppcastItem(items, running, system);
        QCOMPARE(chosen ? chosen->version : QString(), best);
    }

    void ordersVersions_data()
    {
        columns<QString, QString, int>({"a", "b", "order"}); // order: of a against b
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
    void ordersVersions()
    {
        const auto [a, b, order] = fetch<QString, QString, int>({"a", "b", "order"});
        QCOMPARE(std::clamp(compareVersions(a, b), -1, 1), order);
        QCOMPARE(std::clamp(compareVersions(b, a), -1, 1), -order);
    }

    void checksPackages_data()
    {
        // onDisk: null for no file at all.
        columns<QByteArray, qint64, QByteArray, QByteArray, PackageCheck>(
            {"onDisk", "announcedLength", "signature", "publicKey", "expected"});
        const TestKeyPair ours;
        const TestKeyPair theirs;
        const QByteArray package(100'000, 'p');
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

    void checksPackages()
    {
        const auto [onDisk, announcedLength, signature, publicKey, expected] =
            fetch<QByteArray, qint64, QByteArray, QByteArray, PackageCheck>(
                {"onDisk", "announcedLength", "signature", "publicKey", "expected"});
        const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()));
        if (!onDisk.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(onDisk), onDisk.size());
        }
        QCOMPARE(checkPackage(path, announcedLength, signature, publicKey), expected);
    }

    void allowsOnlySecureAddresses_data()
    {
        // from: a redirect's origin, or empty for a first address.
        columns<QString, QString, bool>({"from", "to", "allowed"});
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

    void allowsOnlySecureAddresses()
    {
        const auto [from, to, allowed] = fetch<QString, QString, bool>({"from", "to", "allowed"});
        const QUrl target(to, QUrl::StrictMode);
        QCOMPARE(from.isEmpty() ? isAllowedUpdateUrl(target)
                                : isAllowedRedirect(QUrl(from), target),
                 allowed);
    }

    void namesPackagesInsideTheFolder_data()
    {
        columns<QString, QString, QString>({"url", "version", "name"});
        row("the enclosure's name", "https://example.org/dl/Vellumbox-1.1.deb?x=1", "1.1",
            "Vellumbox-1.1.deb");
        row("escaped slashes", "https://example.org/dl/..%2F..%2Fprofile", "1.1", "profile");
        row("hidden file", "https://example.org/.bashrc", "1.1", "Vellumbox-1.1.package");
        row("no name, version with a slash", "https://example.org/", "../../1.1",
            "Vellumbox-.._.._1.1.package");
    }

    void namesPackagesInsideTheFolder()
    {
        const auto [url, version, name] =
            fetch<QString, QString, QString>({"url", "version", "name"});
        AppcastItem update;
        update.enclosureUrl = QUrl(url);
        update.version = version;
        QCOMPARE(UpdateInstaller::packageFileName(update), name);
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestUpdateTrust)
#include "tst_updatetrust.moc"
