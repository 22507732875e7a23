// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/update/Appcast.h"
#include "app/update/CheckTimer.h"
#include "app/update/PackageOpener.h"
#include "app/update/QtUpdateUserDriver.h"
#include "app/update/SignatureCheck.h"
#include "app/update/UpdateInstaller.h"
#include "app/update/UpdateUrlPolicy.h"
#include "app/update/UpdaterManager.h"
#include "app/update/UpdaterState.h"
#include "app/update/Version.h"
#include "platform/fakes/FakePlatform.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace vellumbox;
using Outcome = UpdaterManager::CheckOutcome;
using namespace vellumbox::testing;

namespace {

// A fresh Ed25519 key pair from libsodium, to sign test packages with.
struct TestKeyPair {
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');

    TestKeyPair()
    {
        if (sodium_init() < 0)
            std::abort();
        crypto_sign_keypair(reinterpret_cast<uchar*>(publicKey.data()),
                            reinterpret_cast<uchar*>(secretKey.data()));
    }
    QByteArray sign(const QByteArray& message) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<uchar*>(signature.data()), nullptr,
                             reinterpret_cast<const uchar*>(message.constData()),
                             static_cast<unsigned long long>(message.size()),
                             reinterpret_cast<const uchar*>(secretKey.constData()));
        return signature;
    }
};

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

constexpr qint64 minute = qint64(60) * 1000;
constexpr qint64 hour = 60 * minute;
const QString feedPath = u"/appcast.xml"_s;
const QString packagePath = u"/Vellumbox-1.1.deb"_s;

// How a path is served: None as answered (not found if never answered); the others misbehave.
enum class Fault { None, Silent, Endless, Trickle, RedirectToHttp, NoServer };
enum class Disk { Roomy, Full, Unwritable };

// An HTTP/1.1 server on 127.0.0.1 that answers each path as it is told, or misbehaves:
// Silent never answers, Endless sends data for ever, Trickle a byte now and then.
class LoopbackHttpServer {
public:
    QStringList requests; // the paths asked for, in order

    LoopbackHttpServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { serve(socket); });
            }
        });
    }
    QUrl url(const QString& path) const
    {
        return QUrl(u"http://127.0.0.1:%1%2"_s.arg(server_.serverPort()).arg(path));
    }
    void answer(const QString& path, const QByteArray& body, const QByteArray& status = "200 OK",
                const QByteArray& headers = {})
    {
        responses_[path] = {"HTTP/1.1 " + status +
                            "\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\nConnection: close\r\n" + headers + "\r\n" + body};
    }
    void misbehave(const QString& path, Fault fault) { faults_[path] = fault; }

private:
    void serve(QTcpSocket* socket)
    {
        // The request may come in pieces; each connection asks once.
        if (socket->property("served").toBool())
            return;
        const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n"))
            return;
        socket->setProperty("served", true);
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        requests.append(path);
        const Fault fault = faults_.value(path, Fault::None);
        if (fault == Fault::None) {
            socket->write(
                responses_.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
            socket->disconnectFromHost();
        } else if (fault != Fault::Silent) {
            const bool endless = fault == Fault::Endless;
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket,
                             [socket, chunk = QByteArray(endless ? 64 * 1024 : 1, 'x')] {
                                 if (socket->state() == QAbstractSocket::ConnectedState)
                                     socket->write(chunk);
                             });
            timer->start(endless ? 1 : 20);
        }
    }

    QTcpServer server_;
    QHash<QString, QByteArray> responses_;
    QHash<QString, Fault> faults_;
};

struct Release {
    QString version;
    QByteArray package;
    QByteArray signature; // empty for none
    qint64 announcedLength = -1;
};

// A feed whose packages are at base + /Vellumbox-VERSION.deb.
QByteArray feed(const QList<Release>& releases, const QString& base)
{
    QByteArray items;
    for (const Release& release : releases) {
        const QByteArray version = release.version.toUtf8();
        const qint64 length =
            release.announcedLength >= 0 ? release.announcedLength : release.package.size();
        items += "<item><vb:version>" + version + "</vb:version><enclosure url=\"" + base.toUtf8() +
                 "/Vellumbox-" + version + ".deb\" length=\"" + QByteArray::number(length) + '"';
        if (!release.signature.isEmpty())
            items += " vb:edSignature=\"" + release.signature.toBase64() + '"';
        items += "/></item>";
    }
    return feed(items);
}

// The windows, the desktop's opener and the daily timer: records what the user would see, in
// order, and lets the test answer, and fire the timer.
class FakeDesktop final : public UpdateUserDriver, public PackageOpener, public CheckTimer {
public:
    QStringList events;
    QString lastError;
    std::function<void(UpdateChoice)> pendingReply;
    std::function<void()> pendingCancel;
    bool opens = true;

    void showNoFeed() override { events.append(u"noFeed"_s); }
    void showUpToDate(const QString& current, const QString& skipped) override
    {
        events.append(u"upToDate %1 %2"_s.arg(current, skipped).trimmed());
    }
    void showUpdateFound(const AppcastItem& update, const QString& current,
                         std::function<void(UpdateChoice)> reply) override
    {
        events.append(u"offer %1 over %2"_s.arg(update.displayVersion(), current));
        pendingReply = std::move(reply);
    }
    void showDownloadStarted(const QString& version, std::function<void()> cancel) override
    {
        events.append(u"download "_s + version);
        pendingCancel = std::move(cancel);
    }
    void showDownloadProgress(qint64, qint64) override {}
    void dismissDownload() override { pendingCancel = nullptr; }
    void showUpdateError(const QString& reason) override
    {
        lastError = reason;
        events.append(u"error"_s);
    }
    void bringToFront() override { events.append(u"front"_s); }
    void closeAll() override {}
    bool open(const QString& path) override
    {
        events.append(u"open "_s + QFileInfo(path).fileName());
        return opens;
    }
    void choose(UpdateChoice choice)
    {
        if (auto reply = std::exchange(pendingReply, nullptr))
            reply(choice);
    }
    qint64 delayMs = -1;
    std::function<void()> pending; // the timer's, empty while stopped
    void start(qint64 delay, std::function<void()> fire) override
    {
        delayMs = delay;
        pending = std::move(fire);
    }
    void stop() override { pending = nullptr; }
    void fire()
    {
        if (auto due = std::exchange(pending, nullptr))
            due();
    }
};

} // namespace

// What the updater reads and trusts: feeds and versions, signed packages of the announced
// length, secure addresses, and file names that stay in the download folder; and the updater
// against a feed and packages served on 127.0.0.1, with the windows, the desktop and the timer
// faked; and the windows it shows.
class TestUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        server_ = std::make_unique<LoopbackHttpServer>();
        config_ = {};
        config_.feedUrl = server_->url(feedPath);
        config_.publicKey = keys_.publicKey;
        config_.currentVersion = u"1.0"_s;
        config_.stateFile = dir_->filePath(u"state/updater.ini"_s);
        config_.downloadDirectory = dir_->filePath(u"downloads"_s);
        // Short, so that the faults that wait for them end soon.
        config_.feedLimits.stallTimeoutMs = 500;
        config_.feedLimits.totalTimeoutMs = 1500;
        config_.downloadStallTimeoutMs = 500;
        config_.availableBytes = [](const QString&) { return qint64(1) << 40; };
        desktop_ = std::make_unique<FakeDesktop>();
        clock_.dateTime = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    }

    void withoutAFeedNothingIsChecked_data()
    {
        columns<QString, bool>({"feed", "withKey"});
        QTest::newRow("no feed") << QString() << true;
        QTest::newRow("feed but no key") << feedPath << false;
        QTest::newRow("plain HTTP feed") << "http://updates.example.org/a.xml" << true;
    }

    void withoutAFeedNothingIsChecked()
    {
        const auto [feed, withKey] = fetch<QString, bool>({"feed", "withKey"});
        config_.feedUrl = feed.startsWith(QLatin1Char('/')) ? server_->url(feed) : QUrl(feed);
        if (!withKey)
            config_.publicKey.clear();
        auto manager = makeManager();
        QVERIFY(!manager->hasFeed());
        QVERIFY(!desktop_->pending);
        QCOMPARE(check(*manager, true), Outcome::NoFeed);
        QCOMPARE(desktop_->events, QStringList{u"noFeed"_s});
        QVERIFY(server_->requests.isEmpty());
    }

    void checksReportTheirOutcome_data()
    {
        // shown: to the user who asked.
        columns<Fault, QByteArray, bool, Outcome, QString, QString>(
            {"fault", "document", "asked", "outcome", "shown", "error"});
        // Asked for, and found by the daily check, which shows only an update.
        const auto add = [](const char* name, Fault fault, const QByteArray& document,
                            Outcome outcome, const char* shown, const char* error = "") {
            for (const bool asked : {true, false})
                QTest::addRow("%s, %s", name, asked ? "asked" : "daily")
                    << fault << document << asked << outcome << QString::fromUtf8(shown)
                    << QString::fromUtf8(error);
        };
        const QString https = u"https://example.org"_s;
        const auto release = [this](const char* version) {
            return Release{QString::fromLatin1(version), version, keys_.sign(version)};
        };
        add("older and same", Fault::None, feed({release("0.9"), release("1.0")}, https),
            Outcome::UpToDate, "upToDate 1.0");
        add("newer, by number", Fault::None,
            feed({release("1.9"), release("1.10"), release("1.2")}, https), Outcome::UpdateOffered,
            "offer 1.10 over 1.0");
        add("unsigned", Fault::None, feed({{u"1.1"_s, "a", {}}}, https), Outcome::Failed, "error",
            "without a signature");
        add("package over plain HTTP", Fault::None, feed({release("1.1")}, "http://example.org"),
            Outcome::Failed, "error", "insecure address");
        add("garbage", Fault::None, "<html><body>Welcome to nginx!</body></html>", Outcome::Failed,
            "error", "could not be read");
        add("not found", Fault::None, {}, Outcome::Failed, "error", "could not be loaded");
        add("never answers", Fault::Silent, {}, Outcome::Failed, "error", "too long");
        add("endless", Fault::Endless, {}, Outcome::Failed, "error", "more data than expected");
        add("trickle", Fault::Trickle, {}, Outcome::Failed, "error", "too long");
        add("redirect to HTTP", Fault::RedirectToHttp, {}, Outcome::Failed, "error",
            "not a secure address");
        add("no server", Fault::NoServer, {}, Outcome::Failed, "error", "could not be loaded");
    }

    void checksReportTheirOutcome()
    {
        const auto [fault, document, asked, outcome, shown, error] =
            fetch<Fault, QByteArray, bool, Outcome, QString, QString>(
                {"fault", "document", "asked", "outcome", "shown", "error"});
        QTcpServer closed;
        if (fault == Fault::None && !document.isEmpty())
            server_->answer(feedPath, document);
        if (fault == Fault::Silent || fault == Fault::Endless || fault == Fault::Trickle)
            server_->misbehave(feedPath, fault);
        if (fault == Fault::Trickle)
            config_.feedLimits.stallTimeoutMs = 10'000; // so that only the whole time runs out
        if (fault == Fault::RedirectToHttp)
            server_->answer(feedPath, {}, "302 Found",
                            "Location: http://updates.example.org/a.xml\r\n");
        if (fault == Fault::NoServer) {
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            config_.feedUrl = QUrl(u"http://127.0.0.1:%1/"_s.arg(closed.serverPort()));
            closed.close();
        }
        auto manager = makeManager();
        QCOMPARE(check(*manager, asked), outcome);
        // Unasked, only an update speaks up, and it comes to the front.
        const QStringList unasked =
            outcome == Outcome::UpdateOffered ? QStringList{u"front"_s, shown} : QStringList();
        QCOMPARE(desktop_->events, asked ? QStringList{shown} : unasked);
        QVERIFY2(desktop_->lastError.contains(asked ? error : QString()),
                 qPrintable(desktop_->lastError));
        // Counted even when it failed, so that the next one is a day later, not at once.
        QCOMPARE(UpdaterState(config_.stateFile).lastCheckTime(), clock_.dateTime);
        QCOMPARE(manager->nextCheckDue(), clock_.dateTime.addMSecs(24 * hour));
    }

    void installsOnlyAVerifiedPackage_data()
    {
        // error: empty when it is opened.
        columns<QByteArray, qint64, QByteArray, Disk, bool, QString>(
            {"served", "announced", "signature", "disk", "opens", "error"});
        const QByteArray package(300'000, 'p');
        const qint64 length = package.size();
        const QByteArray good = keys_.sign(package);
        QByteArray tampered = package;
        tampered[10] = 'q';
        QTest::newRow("verified") << package << length << good << Disk::Roomy << true << QString();
        QTest::newRow("verified, the desktop cannot open it")
            << package << length << good << Disk::Roomy << false << "could not be opened";
        QTest::newRow("tampered") << tampered << length << good << Disk::Roomy << true
                                  << "improperly signed";
        QTest::newRow("truncated")
            << package.left(60'000) << length << good << Disk::Roomy << true << "announced size";
        QTest::newRow("longer than announced") << package << qint64(50'000) << good << Disk::Roomy
                                               << true << "more data than expected";
        QTest::newRow("no free space")
            << package << length << good << Disk::Full << true << "not enough free disk space";
        QTest::newRow("folder cannot be made")
            << package << length << good << Disk::Unwritable << true << "could not be created";
    }

    void installsOnlyAVerifiedPackage()
    {
        const auto [served, announced, signature, disk, opens, error] =
            fetch<QByteArray, qint64, QByteArray, Disk, bool, QString>(
                {"served", "announced", "signature", "disk", "opens", "error"});
        serve({{u"1.1"_s, served, signature, announced}});
        if (disk == Disk::Full)
            config_.availableBytes = [](const QString&) { return qint64(0); };
        QFile blocker(dir_->filePath(u"blocker"_s));
        if (disk == Disk::Unwritable) { // the folder would lie inside a file
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            config_.downloadDirectory = blocker.fileName() + u"/downloads"_s;
        }
        desktop_->opens = opens;
        auto manager = makeManager();
        QCOMPARE(check(*manager, true), Outcome::UpdateOffered);
        QSignalSpy installed(manager.get(), &UpdaterManager::installFinished);
        desktop_->choose(UpdateChoice::Install);
        QTRY_VERIFY_WITH_TIMEOUT(!installed.isEmpty(), 10'000);
        QCOMPARE(installed.first().first().toBool(), error.isEmpty());
        QCOMPARE(desktop_->lastError.isEmpty(), error.isEmpty());
        QVERIFY2(desktop_->lastError.contains(error), qPrintable(desktop_->lastError));
        QVERIFY(!desktop_->pendingCancel); // the progress window is gone
        QCOMPARE(server_->requests.contains(packagePath), disk == Disk::Roomy);
        // Only a verified package reaches the desktop, and stays, with the bytes that were signed.
        const bool verified = error.isEmpty() || !opens;
        QCOMPARE(desktop_->events.contains(u"open Vellumbox-1.1.deb"_s), verified);
        QCOMPARE(downloads(), verified ? QStringList{packagePath.mid(1)} : QStringList());
        QFile kept(dir_->filePath(u"downloads"_s + packagePath));
        QCOMPARE(kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray(),
                 verified ? served : QByteArray());
    }

    void anUpdateOnScreenAnswersTheNextChecks()
    {
        serve({{u"1.1"_s, "a", keys_.sign("a"), 100'000'000}});
        server_->misbehave(packagePath, Fault::Trickle);
        auto manager = makeManager();
        QCOMPARE(check(*manager, false), Outcome::UpdateOffered);
        QCOMPARE(check(*manager, true), Outcome::UpdateOffered);
        // Nor does the daily check pile a second offer on it; it tries again tomorrow.
        fireWhenDue(*manager);
        QCOMPARE(manager->nextCheckDue(), clock_.dateTime.addMSecs(24 * hour));
        desktop_->choose(UpdateChoice::RemindLater);
        QCOMPARE(check(*manager, false), Outcome::UpdateOffered);
        QSignalSpy installed(manager.get(), &UpdaterManager::installFinished);
        desktop_->choose(UpdateChoice::Install);
        QTRY_VERIFY(!downloads().isEmpty()); // the partial file is being written
        QCOMPARE(check(*manager, true), Outcome::UpdateOffered);
        const QString offer = u"offer 1.1 over 1.0"_s;
        const QString front = u"front"_s;
        QCOMPARE(desktop_->events,
                 (QStringList{front, offer, front, front, offer, u"download 1.1"_s, front}));
        QCOMPARE(server_->requests.count(feedPath), 2);
        // Cancelled: nothing is left, and nothing is reported as an error.
        desktop_->pendingCancel();
        QCOMPARE(installed.size(), 1);
        QCOMPARE(installed.first().first().toBool(), false);
        QCOMPARE(desktop_->events.last(), front);
        QCOMPARE(downloads(), QStringList());
    }

    void askingDuringADailyCheckGetsItsAnswer()
    {
        server_->misbehave(feedPath, Fault::Silent);
        auto manager = makeManager();
        fireWhenDue(*manager);
        QCOMPARE(check(*manager, true), Outcome::Failed);
        QCOMPARE(desktop_->events, QStringList{u"error"_s});
        QCOMPARE(server_->requests.size(), 1);
    }

    void skippedVersionIsNeverOfferedAgain()
    {
        const Release release{u"1.1"_s, "a", keys_.sign("a")};
        serve({release});
        {
            auto manager = makeManager();
            QCOMPARE(check(*manager, true), Outcome::UpdateOffered);
            desktop_->choose(UpdateChoice::Skip);
        }
        // Remembered across runs, and said only when asked.
        desktop_->events.clear();
        auto manager = makeManager();
        QCOMPARE(check(*manager, false), Outcome::SkippedVersion);
        QCOMPARE(check(*manager, true), Outcome::SkippedVersion);
        QCOMPARE(desktop_->events, QStringList{u"upToDate 1.0 1.1"_s});
        serve({release, {u"1.2"_s, "b", keys_.sign("b")}});
        QCOMPARE(check(*manager, true), Outcome::UpdateOffered);
        QCOMPARE(desktop_->events.last(), u"offer 1.2 over 1.0"_s);
    }

    void checksOnceADay_data()
    {
        columns<std::optional<qint64>, qint64>({"lastCheckAgoMs", "delayMs"});
        const qint64 atLaunch = 5 * minute;
        QTest::newRow("never checked") << std::optional<qint64>() << atLaunch;
        QTest::newRow("two hours ago") << std::optional(2 * hour) << 22 * hour;
        QTest::newRow("nearly a day ago") << std::optional(24 * hour - minute) << atLaunch;
        QTest::newRow("long overdue") << std::optional(72 * hour) << atLaunch;
        QTest::newRow("clock turned back") << std::optional(-72 * hour) << atLaunch;
    }

    void checksOnceADay()
    {
        const auto [lastCheckAgoMs, delayMs] =
            fetch<std::optional<qint64>, qint64>({"lastCheckAgoMs", "delayMs"});
        config_.firstCheckDelayMs = 5 * minute;
        // Where the build keeps it: in the state folder, apart from the preferences.
        qputenv("XDG_STATE_HOME", dir_->path().toLocal8Bit());
        config_.stateFile = UpdaterManager::buildConfig().stateFile;
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(config_.stateFile, dir_->filePath(u"vellumbox/updater.ini"_s));
        if (lastCheckAgoMs)
            UpdaterState(config_.stateFile)
                .setLastCheckTime(clock_.dateTime.addMSecs(-*lastCheckAgoMs));
        auto manager = makeManager();
        QCOMPARE(manager->nextCheckDue(), clock_.dateTime.addMSecs(delayMs));
        // The timer only looks at the wall clock now and then: a machine that slept through the
        // due time checks within minutes of waking, not a day of running later.
        QVERIFY(desktop_->pending && desktop_->delayMs <= config_.recheckMs);
        desktop_->fire(); // before the wall clock says so: no check, only another look later
        QTest::qWait(100);
        QVERIFY(server_->requests.isEmpty());
        QVERIFY(desktop_->pending);
        clock_.dateTime = clock_.dateTime.addMSecs(delayMs); // asleep: no timer ran meanwhile
        desktop_->fire();
        QTRY_VERIFY(!server_->requests.isEmpty());
    }

    void updateWindowAnswersOnce_data()
    {
        // press: empty to close the window; the notes link is offered only over HTTPS.
        columns<QString, UpdateChoice, QString>({"press", "expected", "notesLink"});
        QTest::newRow("install") << "Install Update" << UpdateChoice::Install << "https://a.org/n";
        QTest::newRow("later") << "Remind Me Later" << UpdateChoice::RemindLater << QString();
        QTest::newRow("skip") << "Skip This Version" << UpdateChoice::Skip << "http://a.org/n";
        QTest::newRow("closed") << QString() << UpdateChoice::RemindLater << "file:///etc/passwd";
    }

    void updateWindowAnswersOnce()
    {
        const auto [press, expected, notesLink] =
            fetch<QString, UpdateChoice, QString>({"press", "expected", "notesLink"});
        AppcastItem update;
        update.version = u"120"_s;
        update.shortVersionString = u"1.2"_s;
        update.description = u"<ul><li>Sharper arrows</li></ul>"_s;
        update.releaseNotesLink = QUrl(notesLink);
        QtUpdateUserDriver driver;
        QList<UpdateChoice> answers;
        driver.showUpdateFound(update, u"1.0"_s,
                               [&answers](UpdateChoice choice) { answers.append(choice); });
        const QPointer<QWidget> window = driver.currentWindow();
        QVERIFY(window && window->isVisible());
        QStringList labels;
        for (const QLabel* label : window->findChildren<QLabel*>())
            labels.append(label->text());
        QVERIFY(labels.contains(u"Vellumbox 1.2 is now available—you have 1.0. Would you "
                                "like to download it now?"_s));
        QCOMPARE(labels.filter(u"release notes"_s).size(),
                 notesLink.startsWith(QLatin1String("https:")) ? 1 : 0);
        QCOMPARE(window->findChild<QTextBrowser*>()->toPlainText().trimmed(), u"Sharper arrows"_s);
        QVERIFY(childWithText<QPushButton>(window, u"Install Update"_s)->isDefault());
        if (press.isEmpty())
            window->close();
        else
            childWithText<QPushButton>(window, press)->click();
        QCOMPARE(answers, QList<UpdateChoice>{expected});
        QTRY_VERIFY(!window);
    }

    void otherWindowsAnswerOnceAndSayWhatHappened()
    {
        QtUpdateUserDriver driver;
        int calls = 0;
        driver.showDownloadStarted(u"1.2"_s, [&calls] { ++calls; });
        auto* progress = qobject_cast<QProgressDialog*>(driver.currentWindow());
        QVERIFY(progress);
        driver.showDownloadProgress(3'000'000'000, 6'000'000'000); // beyond int
        QCOMPARE(progress->value(), 50);
        driver.showDownloadProgress(10, 0); // no total known: nothing to divide by
        QCOMPARE(progress->value(), 50);
        childWithText<QPushButton>(progress, u"Cancel"_s)->click();
        QCOMPARE(calls, 1);
        // A finished download closes its window, and closing everything closes the rest, without
        // either counting as the user's answer.
        driver.showDownloadStarted(u"1.2"_s, [&calls] { ++calls; });
        driver.dismissDownload();
        QVERIFY(!driver.currentWindow());
        driver.showUpdateFound({}, u"1.0"_s, [&calls](UpdateChoice) { ++calls; });
        driver.showDownloadStarted(u"1.2"_s, [&calls] { ++calls; });
        driver.showUpdateError(u"Oops."_s);
        driver.closeAll();
        QVERIFY(!driver.currentWindow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(calls, 1);
        // Messages say what happened.
        const auto shown = [&driver] {
            auto* box = qobject_cast<QMessageBox*>(driver.currentWindow());
            return box ? QStringList{box->text(), box->informativeText()} : QStringList();
        };
        // Called to the front before there is a window: the next one comes up raised, unless
        // everything was closed meanwhile.
        qApp->installEventFilter(this);
        driver.bringToFront();
        driver.closeAll();
        driver.showUpToDate(u"1.0"_s, {});
        QVERIFY(raised_.isEmpty());
        driver.closeAll();
        driver.bringToFront();
        driver.showUpToDate(u"1.0"_s, {});
        qApp->removeEventFilter(this);
        QCOMPARE(raised_, QList<QObject*>{driver.currentWindow()});
        QCOMPARE(shown().value(1), u"Vellumbox 1.0 is currently the newest version "
                                   "available."_s);
        driver.showUpToDate(u"1.0"_s, u"1.2"_s);
        QCOMPARE(shown().value(1), u"You chose to skip Vellumbox 1.2, the newest "
                                   "version available. You have 1.0."_s);
        driver.showUpdateError(u"The server took too long to answer."_s);
        QCOMPARE(shown(),
                 (QStringList{u"Update Error!"_s, u"The server took too long to answer."_s}));
    }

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
        const QString path = dir_->filePath(QString::fromLatin1(QTest::currentDataTag()));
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

    void aStateThatCannotBeWrittenSaysSo_data()
    {
        columns<bool>({"writable"});
        row("a folder of its own", true);
        row("a file where its folder should be", false);
    }

    void aStateThatCannotBeWrittenSaysSo()
    {
        const auto [writable] = fetch<bool>({"writable"});
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QRegularExpression warning(QStringLiteral("Could not write the updater's state"));
        if (writable)
            QTest::failOnWarning(warning);
        else
            QTest::ignoreMessage(QtWarningMsg, warning);
        UpdaterState(dir.filePath(writable ? QStringLiteral("state.ini")
                                           : QStringLiteral("blocker/state.ini")))
            .setSkippedVersion(QStringLiteral("1.2"));
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            raised_.append(watched);
        return false;
    }
    // Started, as at launch.
    std::unique_ptr<UpdaterManager> makeManager()
    {
        auto manager =
            std::make_unique<UpdaterManager>(config_, *desktop_, *desktop_, clock_, *desktop_);
        manager->start();
        return manager;
    }
    void serve(const QList<Release>& releases)
    {
        server_->answer(feedPath, feed(releases, server_->url({}).toString()));
        for (const Release& release : releases)
            server_->answer(u"/Vellumbox-%1.deb"_s.arg(release.version), release.package);
    }
    // Empty when the check never ends: waiting is not an answer.
    std::optional<Outcome> check(UpdaterManager& manager, bool asked)
    {
        QSignalSpy finished(&manager, &UpdaterManager::checkFinished);
        if (asked)
            manager.checkForUpdates();
        else
            fireWhenDue(manager);
        if (finished.isEmpty() && !finished.wait(10'000))
            return std::nullopt;
        return finished.first().first().value<Outcome>();
    }
    // The daily check's time has come by the wall clock, and the timer fires.
    void fireWhenDue(const UpdaterManager& manager)
    {
        clock_.dateTime = manager.nextCheckDue();
        desktop_->fire();
    }
    QStringList downloads() const
    {
        return QDir(dir_->filePath(u"downloads"_s)).entryList(QDir::Files);
    }

    UpdaterConfig config_; // for the next manager made
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<LoopbackHttpServer> server_;
    TestKeyPair keys_;
    std::unique_ptr<FakeDesktop> desktop_;
    fakes::FakeClock clock_;
    QList<QObject*> raised_;
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestUpdate test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_update.moc"
