#include "onvif/FakeOnvifDevice.h"
#include "support/TestServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int code = -1;
    QString out;
};

} // namespace

class TestProbe final : public QObject
{
    Q_OBJECT

private:
    // Runs vyoctl probe while this thread keeps serving.
    Run probe(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(VYOCTL_PATH), QStringList{ QStringLiteral("probe") } + arguments);
        Run run;
        if (!process.waitForStarted())
            return run;
        for (int i = 0; i < 6000 && process.state() != QProcess::NotRunning; ++i)
            QTest::qWait(10);
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.out = QString::fromUtf8(process.readAll());
        return run;
    }

    static QStringList local(quint16 port, const char *path)
    {
        return { QStringLiteral("--type"), QStringLiteral("GENMJPEG"), QStringLiteral("--host"),
                 QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(port),
                 QStringLiteral("--path"), QString::fromLatin1(path) };
    }

private slots:
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        const auto words = [](const char *line) { return QString::fromLatin1(line).split(QLatin1Char(' ')); };
        QTest::newRow("no type") << words("--host 127.0.0.1");
        QTest::newRow("unknown type") << words("--type SONYMJPEG --host 127.0.0.1");
        QTest::newRow("port 0") << words("--type AXISMJPEG --host 127.0.0.1 --port 0");
        QTest::newRow("frames") << words("--type AXISMJPEG --host 127.0.0.1 --frames none");
        QTest::newRow("invalid URL") << words("--type GENMJPEG --host") + QStringList{ QStringLiteral("a b") };
    }
    void badArguments()
    {
        QFETCH(QStringList, arguments);
        QCOMPARE(probe(arguments).code, 2);
    }

    void framesFromALocalStream()
    {
        const QByteArray jpeg = testJpeg(32, 24, Qt::red);
        // Parts spaced out: of parts that arrive together only the newest is decoded.
        TestServer server(TestServer::multipartStream(20, [jpeg] { return jpeg; }));
        QTemporaryDir dir;
        const Run run = probe(local(server.port(), "/video")
                              + QStringList{ QStringLiteral("--user"), QStringLiteral("u"),
                                             QStringLiteral("--password"), QStringLiteral("s3cret"),
                                             QStringLiteral("--frames"), QStringLiteral("3"),
                                             QStringLiteral("--save"), dir.path() });
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.contains(QStringLiteral("request: GET http://u:****@127.0.0.1:%1/video").arg(server.port())),
                 qPrintable(run.out));
        QVERIFY(!run.out.contains(QStringLiteral("s3cret")));
        QVERIFY(run.out.contains(QStringLiteral("frame 1: %1 bytes, 32x24, ").arg(jpeg.size())));
        QVERIFY(run.out.contains(QStringLiteral("frame 3: ")));
        QVERIFY(run.out.contains(QStringLiteral("3 frames in ")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    }

    void failuresOnTimeout()
    {
        TestServer server(TestServer::http([](QTcpSocket *socket, const QByteArray &) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        }));
        Run run = probe(local(server.port(), "/nothing") + QStringList{ QStringLiteral("--timeout"), QStringLiteral("1") });
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.contains(QStringLiteral("failure: HTTP status 404")), qPrintable(run.out));

        quint16 closedPort = 0;
        {
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            closedPort = closed.serverPort();
        }
        run = probe(local(closedPort, "/video") + QStringList{ QStringLiteral("--timeout"), QStringLiteral("1") });
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.contains(QStringLiteral("refused")), qPrintable(run.out));

        // Parts that are not pictures are no frames.
        TestServer text(TestServer::http([](QTcpSocket *socket, const QByteArray &) {
            socket->write(multipartHead("b"));
            for (int i = 0; i < 5; ++i)
                socket->write(multipartPart("b", "<html>not a picture</html>"));
        }));
        run = probe(local(text.port(), "/video") + QStringList{ QStringLiteral("--frames"), QStringLiteral("2"),
                                                                QStringLiteral("--timeout"), QStringLiteral("2") });
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.contains(QStringLiteral("with 0 of 2 frames")) && run.out.contains(QStringLiteral("not a picture")),
                 qPrintable(run.out));
    }

    void onvifProfilesAndStreams()
    {
        FakeOnvifDevice device;
        device.serveMedia();
        quint16 closedPort = 0;
        {
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            closedPort = closed.serverPort();
        }
        device.setReply(QStringLiteral("GetStreamUri"),
                        QStringLiteral("<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>rtsp://127.0.0.1:%1/{token}"
                                       "</tt:Uri></trt:MediaUri></trt:GetStreamUriResponse>")
                            .arg(closedPort)
                            .toUtf8());
        const QStringList onvif = { QStringLiteral("--type"), QStringLiteral("onvif"), QStringLiteral("--host"),
                                    QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(device.port()),
                                    QStringLiteral("--user"), QStringLiteral("admin"), QStringLiteral("--timeout"),
                                    QStringLiteral("1") };
        Run run = probe(onvif + QStringList{ QStringLiteral("--password"), QStringLiteral("secret"),
                                             QStringLiteral("--grid-profile"), QStringLiteral("jpeg") });
        for (const QString &line :
             { QStringLiteral("profile main: MainStream (H.264, 1920x1080) [main]\n"),
               QStringLiteral("profile jpeg: Still (JPEG, 320x240) [grid]\n"),
               QStringLiteral("profile sub: SubStream (H.264, 640x360)\n"),
               QStringLiteral("main stream: rtsp://127.0.0.1:%1/main\n").arg(closedPort),
               QStringLiteral("grid stream: rtsp://127.0.0.1:%1/jpeg\n").arg(closedPort),
               QStringLiteral("snapshot: http://127.0.0.1/snap/main.jpg\n"),
               QStringLiteral("request: RTSP rtsp://admin:****@127.0.0.1:%1/main").arg(closedPort) })
            QVERIFY2(run.out.contains(line), qPrintable(run.out));
        QCOMPARE(run.code, 1);
        QVERIFY(!run.out.contains(QStringLiteral("secret")));

        const int asked = int(device.operations().size());
        run = probe(onvif + QStringList{ QStringLiteral("--password"), QStringLiteral("wrong") });
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.contains(QStringLiteral("the camera refused the user name or password")), qPrintable(run.out));
        QCOMPARE(device.operations().size(), asked + 2);
    }
};

QTEST_GUILESS_MAIN(TestProbe)
#include "tst_probe.moc"
