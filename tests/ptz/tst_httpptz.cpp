#include "logcapture/LogCapture.h"
#include "ptz/TestDefinitions.h"
#include "support/TestServer.h"

#include "ptz/CanonPTZController.h"
#include "ptz/PTZControlFactory.h"
#include "ptz/PTZController.h"

#include <QPointer>
#include <QTcpServer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Controller = std::unique_ptr<PTZController>;

// Ticks, letting the network run between ticks, until done() holds.
bool tickUntil(ManualClock &clock, const std::function<bool()> &done)
{
    for (int i = 0; i < 400 && !done(); ++i) {
        tick(clock);
        QTest::qWait(5);
    }
    return done();
}

// Idle ticks with the network running in between.
void idleTicks(ManualClock &clock, int count)
{
    for (int i = 0; i < count; ++i) {
        tick(clock);
        QTest::qWait(5);
    }
}

quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QString axisTarget(const QString &command)
{
    return QStringLiteral("/axis-cgi/com/ptz.cgi?camera=1&") + command;
}

// A camera's web server: every request is answered with the body, or with a 401
// carrying the challenge when it has no credentials. While holding, requests are
// recorded but wait for release().
class HttpCamera final
{
public:
    HttpCamera()
        : server(TestServer::http([this](QTcpSocket *socket, const QByteArray &request) {
            if (holding)
                m_held.append({ socket, request });
            else
                answer(socket, request);
        }))
    {
    }

    quint16 port() const { return server.port(); }

    void release()
    {
        holding = false;
        const auto held = std::exchange(m_held, {});
        for (const auto &[socket, request] : held) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                answer(socket, request);
        }
    }

    TestServer server;
    QByteArray body;
    QByteArray challenge;
    bool holding = false;

private:
    void answer(QTcpSocket *socket, const QByteArray &request)
    {
        if (!challenge.isEmpty() && !request.toLower().contains("\r\nauthorization:")) {
            socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + challenge
                          + "\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_held;
};

const QByteArray CanonInfo = "pan_current_value=0\n"
                             "tilt_current_value=0\n"
                             "zoom_current_value=4500\n"
                             "pan_left_limit=-17000\n"
                             "pan_right_limit=1000\n"
                             "tilt_down_limit=-2000\n"
                             "tilt_up_limit=9000\n"
                             "zoom_tele_limit=0\n"
                             "zoom_wide_limit=4500\n";

} // namespace

class TestHttpPTZ final : public QObject
{
    Q_OBJECT

private:
    Controller make(const QString &protocol, const HttpCamera &peer,
                    std::initializer_list<std::pair<const char *, QString>> more = {})
    {
        return PTZControlFactory::createControllerWithParameters(loopbackCamera(protocol, peer.port(), more), m_clock);
    }

    Controller makeCanon(HttpCamera &peer, const QByteArray &info)
    {
        peer.body = info;
        return make(QStringLiteral("Canon PTZ"), peer);
    }

    // The URL the controller logs for its first command.
    QString firstURL(const Value &camera, const QString &prefix)
    {
        LogCapture log;
        Controller c = PTZControlFactory::createControllerWithParameters(camera, m_clock);
        if (!c)
            return {};
        c->updateChangeX(-100, 0, 0.1);
        tick(m_clock);
        c->disconnect();
        const QStringList lines = log.matching(prefix);
        return lines.isEmpty() ? QString() : lines.first().section(prefix, 1);
    }

    ManualClock m_clock;

private slots:
    void axisSendsSpeedsAndOneStop()
    {
        HttpCamera peer;
        Controller c = make(QStringLiteral("Axis PTZ"), peer);
        QVERIFY(c);
        // Two drags within one tick make one command over their summed interval.
        c->updateChangeX(-100, 50, 0.125);
        c->updateChangeX(-25, 37.5, 0.125);
        tick(m_clock);
        QTRY_COMPARE(peer.server.requests().size(), 1);
        QCOMPARE(peer.server.targets().at(0), axisTarget(QStringLiteral("continuouspantiltmove=50,50&continuouszoommove=0")));
        QVERIFY(peer.server.requests().at(0).contains("Cache-Control: no-cache"));

        QVERIFY(tickUntil(m_clock, [&] { return peer.server.requests().size() == 2; }));
        QCOMPARE(peer.server.targets().at(1), axisTarget(QStringLiteral("continuouspantiltmove=0,0&continuouszoommove=0")));
        idleTicks(m_clock, 5);

        // Very fast motion saturates; very slow motion truncates to zeros yet is
        // motion, so a stop still follows.
        c->updateChangePinch(-300, 0.1);
        c->updateChangeX(-5000, -5000, 0.1);
        QVERIFY(tickUntil(m_clock, [&] { return peer.server.requests().size() == 3; }));
        c->updateChangeX(1, 1, 1.0);
        QVERIFY(tickUntil(m_clock, [&] { return peer.server.requests().size() == 5; }));
        QCOMPARE(peer.server.targets().mid(2),
                 QStringList({ axisTarget(QStringLiteral("continuouspantiltmove=100,-100&continuouszoommove=-100")),
                               peer.server.targets().at(1), peer.server.targets().at(1) }));
        c->disconnect();
    }

    void axisWaitsForThePendingRequest()
    {
        HttpCamera peer;
        peer.holding = true;
        Controller c = make(QStringLiteral("Axis PTZ"), peer);
        c->updateChangeX(-1000, 0, 0.1);
        tick(m_clock);
        QTRY_COMPARE(peer.server.requests().size(), 1);
        c->updateChangeX(-250, 0, 0.5);
        c->updateChangeX(-250, 0, 0.5);
        idleTicks(m_clock, 10);
        QCOMPARE(peer.server.requests().size(), 1);
        peer.release();
        QVERIFY(tickUntil(m_clock, [&] { return peer.server.requests().size() == 2; }));
        QCOMPARE(peer.server.targets().at(1), axisTarget(QStringLiteral("continuouspantiltmove=50,0&continuouszoommove=0")));
        c->disconnect();
    }

    void axisDisconnectSilencesEverything()
    {
        LogCapture log;
        HttpCamera peer;
        peer.holding = true;
        Controller c = make(QStringLiteral("Axis PTZ"), peer);
        c->updateChangeX(10, 0, 0.1);
        tick(m_clock);
        QTRY_COMPARE(peer.server.requests().size(), 1);
        c->disconnect();
        QCOMPARE(m_clock.activeTimers(), 0);
        c->updateChangeX(10, 0, 0.1);
        peer.release();
        idleTicks(m_clock, 5);
        QCOMPARE(peer.server.requests().size(), 1);
        QCOMPARE(log.count(QStringLiteral("error on Axis PTZ command")), 0);
    }

    void failedRequestsAreLoggedAndNotRetried()
    {
        LogCapture log;
        Controller c = PTZControlFactory::createControllerWithParameters(
            loopbackCamera(QStringLiteral("Axis PTZ"), closedPort()), m_clock);
        c->updateChangeX(10, 0, 0.1);
        tick(m_clock);
        QTRY_COMPARE(log.count(QStringLiteral("error on Axis PTZ command")), 1);
        // The stop goes out once more after the failure; then nothing.
        QVERIFY(tickUntil(m_clock, [&] { return log.count(QStringLiteral("error on Axis PTZ command")) == 2; }));
        idleTicks(m_clock, 5);
        QCOMPARE(log.count(QStringLiteral("Issuing Axis PTZ command")), 2);
        c->disconnect();
    }

    void urlCredentialsAnswerChallenges_data()
    {
        QTest::addColumn<QByteArray>("challenge");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("basic") << QByteArray("Basic realm=\"cam\"") << QByteArray("Authorization: Basic dXNlcjpwdw==");
        QTest::newRow("digest") << QByteArray("Digest realm=\"cam\", nonce=\"0a4f113b\", qop=\"auth\"")
                                << QByteArray("username=\"user\"");
    }

    void urlCredentialsAnswerChallenges()
    {
        QFETCH(QByteArray, challenge);
        QFETCH(QByteArray, answer);
        HttpCamera peer;
        peer.challenge = challenge;
        Controller c = make(QStringLiteral("Axis PTZ"), peer,
                            { { "control.username", QStringLiteral("user") },
                              { "control.password", QStringLiteral("pw") } });
        c->updateChangeX(10, 0, 0.1);
        tick(m_clock);
        QTRY_VERIFY(std::any_of(peer.server.requests().cbegin(), peer.server.requests().cend(),
                                [&](const QByteArray &head) { return head.contains(answer); }));
        c->disconnect();
    }

    void controlURLs_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("more");
        QTest::addColumn<QString>("url");
        QTest::newRow("axis https") << "Axis PTZ" << "127.0.0.1" << "8080" << "control.ssl=y"
                                    << "https://127.0.0.1:8080/axis-cgi/com/ptz.cgi?camera=1&";
        QTest::newRow("axis user") << "Axis PTZ" << "127.0.0.1" << QString() << "control.username=root"
                                   << "http://root@127.0.0.1/axis-cgi/com/ptz.cgi?camera=1&";
        QTest::newRow("axis camera") << "Axis PTZ" << "127.0.0.1" << QString() << "control.camera_number=3"
                                     << "http://127.0.0.1/axis-cgi/com/ptz.cgi?camera=3&";
        QTest::newRow("sony plain") << "Sony PTZ" << "127.0.0.1" << QString() << QString()
                                    << "http://127.0.0.1/command/ptzf.cgi?";
        QTest::newRow("sony scheme, port 80") << "Sony PTZ" << "http://127.0.0.1" << "80" << QString()
                                              << "http://127.0.0.1/command/ptzf.cgi?";
        QTest::newRow("sony https, port 0") << "Sony PTZ" << "https://127.0.0.1" << "0" << QString()
                                            << "https://127.0.0.1/command/ptzf.cgi?";
        QTest::newRow("sony credentials") << "Sony PTZ" << "127.0.0.1" << "8080"
                                          << "control.username=admin,control.password=secret"
                                          << "http://admin:****@127.0.0.1:8080/command/ptzf.cgi?";
    }

    void controlURLs()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, more);
        QFETCH(QString, url);
        Value camera = cameraDefinition({ { "control.protocol", protocol }, { "control.host", host } });
        Value parms = camera.value(QStringLiteral("control.parameters"));
        if (!port.isNull())
            parms.insert(QStringLiteral("control.port"), port);
        for (const QString &pair : more.split(QLatin1Char(','), Qt::SkipEmptyParts))
            parms.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        QVERIFY(firstURL(camera, QStringLiteral("Issuing %1 command: ").arg(protocol)).startsWith(url));
    }

    void sonyWordsAndSteps()
    {
        HttpCamera peer;
        Controller c = make(QStringLiteral("Sony PTZ"), peer);
        const auto send = [&](float x, float y, float pinch) {
            const qsizetype before = peer.server.requests().size();
            if (x != 0 || y != 0)
                c->updateChangeX(x, y, 0.1);
            if (pinch != 0)
                c->updateChangePinch(pinch, 0.1);
            return tickUntil(m_clock, [&] { return peer.server.requests().size() > before; });
        };
        QVERIFY(send(80, -80, 0));
        QVERIFY(send(-100, 0, 0));
        QVERIFY(send(40, 80, 0));
        QVERIFY(send(15, 10, 0));
        QVERIFY(send(0, 0, 120));
        // Drag and pinch in one tick: two requests, pan/tilt first.
        QVERIFY(send(-16, 0, -40));
        QTRY_COMPARE(peer.server.requests().size(), 7);
        // Too small for any step: nothing now, but the stop follows.
        QVERIFY(send(3, 2, 0));
        idleTicks(m_clock, 5);
        const QString base = QStringLiteral("/command/ptzf.cgi?");
        QStringList expected;
        for (const char *command : { "Move=down-left,10", "Move=right,6", "Move=up,10", "Move=up,0", "Move=tele,3",
                                     "Move=right,1", "Move=wide,1", "Move=stop,motor&Move=stop,zoom" })
            expected.append(base + QString::fromLatin1(command));
        QCOMPARE(peer.server.targets(), expected);
        c->disconnect();
    }

    void canonReadsTheCameraAndSendsPositions()
    {
        HttpCamera peer;
        Controller c = makeCanon(peer, CanonInfo);
        QVERIFY(c);
        QCOMPARE(peer.server.targets(), texts({ "/-wvhttp-01-/GetCameraInfo" }));
        const auto *canon = static_cast<CanonPTZController *>(c.get());
        QCOMPARE(canon->cameraInfo().value(QStringLiteral("zoom_wide_limit")), QStringLiteral("4500"));
        QCOMPARE(canon->cameraInfo().value(QStringLiteral("cameraInfoStr")),
                 QStringLiteral("http://127.0.0.1:%1/-wvhttp-01-/GetCameraInfo").arg(peer.port()));

        const auto send = [&] {
            const qsizetype before = peer.server.requests().size();
            return tickUntil(m_clock, [&] { return peer.server.requests().size() > before; });
        };
        c->updateChangeX(-50, 0, 0.25);
        QVERIFY(send());
        // A slow drag still moves the slowest step.
        c->updateChangeX(1, 0, 1);
        QVERIFY(send());
        c->updateChangePinch(30, 0.25);
        QVERIFY(send());
        // Past the right limit: the limit itself.
        c->updateChangeX(-5000, -20, 0.1);
        QVERIFY(send());
        // No stop: idle ticks send nothing.
        idleTicks(m_clock, 5);
        const QString base = QStringLiteral("/-wvhttp-01-/control?");
        QCOMPARE(peer.server.targets().mid(1), QStringList({ base + QStringLiteral("pan=200&tilt=0&zoom=4500"),
                                                      base + QStringLiteral("pan=188&tilt=0&zoom=4500"),
                                                      base + QStringLiteral("pan=188&tilt=0&zoom=4440"),
                                                      base + QStringLiteral("pan=1000&tilt=-200&zoom=4440") }));
        c->disconnect();
    }

    void canonHoldRepeatsItsStep()
    {
        HttpCamera peer;
        QByteArray info = CanonInfo;
        info.replace("zoom_current_value=4500", "zoom_current_value=2000");
        Controller c = makeCanon(peer, info);
        // At zoom 2000 of 4500 the steps are halved.
        c->setHolding(true, 0, 50, 0, 0.25);
        QVERIFY(tickUntil(m_clock, [&] { return peer.server.requests().size() == 4; }));
        c->setHolding(false, 0, 0, 0, 0);
        idleTicks(m_clock, 5);
        const QString base = QStringLiteral("/-wvhttp-01-/control?");
        QCOMPARE(peer.server.targets().mid(1), QStringList({ base + QStringLiteral("pan=0&tilt=100"),
                                                      base + QStringLiteral("pan=0&tilt=200"),
                                                      base + QStringLiteral("pan=0&tilt=300") }));
        c->disconnect();
    }

    void canonZoomEdges_data()
    {
        QTest::addColumn<QByteArray>("zoomLine");
        QTest::addColumn<float>("changeX");
        QTest::addColumn<float>("pinch");
        QTest::addColumn<QString>("command");
        // Near tele the zoom step is capped at 50.
        QTest::newRow("capped") << QByteArray("zoom_current_value=400") << 0.f << 30.f << "pan=0&tilt=0&zoom=350";
        // A zoom value that gives no factor is taken as full wide.
        QTest::newRow("zero") << QByteArray("zoom_current_value=0") << -50.f << 0.f << "pan=200&tilt=0&zoom=0";
        QTest::newRow("missing") << QByteArray("model=VB") << -50.f << 0.f << "pan=200&tilt=0&zoom=0";
        QTest::newRow("beyond wide") << QByteArray("zoom_current_value=9000") << -50.f << -0.5f
                                     << "pan=200&tilt=0&zoom=4500";
    }

    void canonZoomEdges()
    {
        QFETCH(QByteArray, zoomLine);
        QFETCH(float, changeX);
        QFETCH(float, pinch);
        QFETCH(QString, command);
        HttpCamera peer;
        QByteArray info = CanonInfo;
        info.replace("zoom_current_value=4500", zoomLine);
        Controller c = makeCanon(peer, info);
        QVERIFY(c);
        if (changeX != 0)
            c->updateChangeX(changeX, 0, 0.25);
        if (pinch != 0)
            c->updateChangePinch(pinch, 0.25);
        QVERIFY(tickUntil(m_clock, [&] { return peer.server.requests().size() == 2; }));
        QCOMPARE(peer.server.targets().at(1), QStringLiteral("/-wvhttp-01-/control?") + command);
        c->disconnect();
    }

    void canonStartUpFailures()
    {
        LogCapture log;
        HttpCamera peer;
        QByteArray info = CanonInfo;
        info.replace("tilt_up_limit=9000\n", "tilt_up_limit=9000\n\n");
        QVERIFY(!makeCanon(peer, info));
        QCOMPARE(log.count(QStringLiteral("main: Caught MalformedCameraInfo: ")), 1);

        QVERIFY(!PTZControlFactory::createControllerWithParameters(
            loopbackCamera(QStringLiteral("Canon PTZ"), closedPort()), m_clock));
        QCOMPARE(log.count(QStringLiteral("main: Caught ")), 2);
        QCOMPARE(m_clock.activeTimers(), 0);
    }

    void canonGivesUpOnASilentCamera()
    {
        LogCapture log;
        HttpCamera peer;
        peer.holding = true;
        QVERIFY(!makeCanon(peer, CanonInfo));
        QCOMPARE(log.count(QStringLiteral("main: Caught ")), 1);
        QCOMPARE(peer.server.requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHttpPTZ)
#include "tst_httpptz.moc"
