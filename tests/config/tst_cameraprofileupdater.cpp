#include "config/CameraProfileUpdater.h"

#include <QTest>

namespace {

Value camera(const QString &videoUrl, const QString &protocol = QString(), bool withControl = false)
{
    Value cam = Value::dictionary();
    cam.insert(QStringLiteral("title"), QStringLiteral("Test"));
    Value video = Value::dictionary();
    if (!videoUrl.isNull())
        video.insert(QStringLiteral("video.url"), videoUrl);
    cam.insert(QStringLiteral("video.parameters"), video);
    if (withControl || !protocol.isEmpty()) {
        Value control = Value::dictionary();
        if (!protocol.isEmpty())
            control.insert(QStringLiteral("control.protocol"), protocol);
        cam.insert(QStringLiteral("control.parameters"), control);
    }
    return cam;
}

Value video(const Value &cam)
{
    return cam.value(QStringLiteral("video.parameters"));
}

QString videoKey(const Value &cam, const char *key)
{
    return video(cam).value(QString::fromLatin1(key)).toString();
}

} // namespace

class TestCameraProfileUpdater final : public QObject
{
    Q_OBJECT

private slots:
    void currentDefinitionsPassUntouched()
    {
        for (const char *version : { "1", "2" }) {
            Value cam = camera(QStringLiteral("http://h/x"));
            cam.insert(QStringLiteral("definition_version"), QString::fromLatin1(version));
            const Value before = cam.deepCopy();
            const Value result = CameraProfileUpdater::convertCameraDefinition(cam);
            QVERIFY(result.isSameObject(cam));
            QVERIFY(cam == before);
        }
    }

    void axisUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<bool>("withControl");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("cameraNumber");
        const QString base = QStringLiteral("https://192.168.7.9:8443/axis-cgi/mjpg/video.cgi");
        const QString axis = QStringLiteral("Axis PTZ");
        QTest::newRow("camera 2, Axis PTZ") << base + QStringLiteral("?camera=2&resolution=352x240") << axis
                                            << true << QStringLiteral("AXISSERVERMJPEG") << QStringLiteral("2");
        QTest::newRow("camera 1, Axis PTZ") << base + QStringLiteral("?camera=1&resolution=352x240") << axis
                                            << true << QStringLiteral("AXISMJPEG") << QStringLiteral("1");
        QTest::newRow("camera 1, no control") << base + QStringLiteral("?camera=1") << QString() << false
                                              << QStringLiteral("AXISSERVERMJPEG") << QStringLiteral("1");
        QTest::newRow("query without camera, Axis PTZ") << base + QStringLiteral("?resolution=4CIF") << axis
                                                        << true << QStringLiteral("AXISMJPEG") << QString();
        QTest::newRow("no query, no control") << base << QString() << false << QStringLiteral("AXISMJPEG")
                                              << QString();
        QTest::newRow("no query, Axis PTZ") << base << axis << true << QStringLiteral("AXISMJPEG") << QString();
        QTest::newRow("no query, Pelco") << base << QStringLiteral("Pelco D PTZ") << true
                                         << QStringLiteral("AXISSERVERMJPEG") << QString();
        QTest::newRow("no query, control without protocol") << base << QString() << true
                                                            << QStringLiteral("AXISSERVERMJPEG") << QString();
        QTest::newRow("bare camera pair") << base + QStringLiteral("?camera&fps=2") << axis << true
                                          << QStringLiteral("AXISMJPEG") << QString();
        QTest::newRow("empty camera value") << base + QStringLiteral("?camera=") << axis << true
                                            << QStringLiteral("AXISMJPEG") << QString();
    }

    void axisUrls()
    {
        QFETCH(QString, url);
        QFETCH(QString, protocol);
        QFETCH(bool, withControl);
        QFETCH(QString, type);
        QFETCH(QString, cameraNumber);
        const Value cam = CameraProfileUpdater::convertCameraDefinition(camera(url, protocol, withControl));
        QCOMPARE(videoKey(cam, "video.ssl"), QStringLiteral("y"));
        QCOMPARE(videoKey(cam, "video.host"), QStringLiteral("192.168.7.9"));
        QCOMPARE(videoKey(cam, "video.port"), QStringLiteral("8443"));
        QCOMPARE(videoKey(cam, "video.path"), QStringLiteral("/axis-cgi/mjpg/video.cgi"));
        QCOMPARE(videoKey(cam, "video.type"), type);
        QCOMPARE(videoKey(cam, "video.camera_number"), cameraNumber);
        QCOMPARE(videoKey(cam, "video.fps"), QStringLiteral("10"));
        QVERIFY(!video(cam).contains(QStringLiteral("video.url")));
        QCOMPARE(cam.value(QStringLiteral("definition_version")).toString(), QStringLiteral("1"));
    }

    void genericUrls()
    {
        Value cam = CameraProfileUpdater::convertCameraDefinition(
            camera(QStringLiteral("http://cam.local/mjpg/stream.mjpg?fps=5&size=big")));
        QCOMPARE(videoKey(cam, "video.type"), QStringLiteral("GENMJPEG"));
        QCOMPARE(videoKey(cam, "video.path"), QStringLiteral("/mjpg/stream.mjpg?fps=5&size=big"));
        QCOMPARE(videoKey(cam, "video.host"), QStringLiteral("cam.local"));
        QVERIFY(!video(cam).contains(QStringLiteral("video.port")));
        QVERIFY(!video(cam).contains(QStringLiteral("video.ssl")));

        cam = CameraProfileUpdater::convertCameraDefinition(camera(QStringLiteral("http://cam.local:81/live")));
        QCOMPARE(videoKey(cam, "video.path"), QStringLiteral("/live"));
        QCOMPARE(videoKey(cam, "video.port"), QStringLiteral("81"));

        // A URL with no path sets neither type nor path.
        cam = CameraProfileUpdater::convertCameraDefinition(camera(QStringLiteral("http://cam.local")));
        QVERIFY(!video(cam).contains(QStringLiteral("video.type")));
        QCOMPARE(videoKey(cam, "video.host"), QStringLiteral("cam.local"));
    }

    void unparsableUrlStillUpgrades()
    {
        const Value cam = CameraProfileUpdater::convertCameraDefinition(camera(QStringLiteral("http://[bad host/x")));
        QCOMPARE(video(cam).keys(), QStringList{ QStringLiteral("video.fps") });
        QCOMPARE(cam.value(QStringLiteral("definition_version")).toString(), QStringLiteral("1"));
    }

    void frameRateDefaults()
    {
        Value cam = camera(QString());
        video(cam).insert(QStringLiteral("video.fps"), QString());
        CameraProfileUpdater::convertCameraDefinition(cam);
        QCOMPARE(videoKey(cam, "video.fps"), QStringLiteral("10"));

        cam = camera(QString());
        video(cam).insert(QStringLiteral("video.fps"), QStringLiteral("5"));
        CameraProfileUpdater::convertCameraDefinition(cam);
        QCOMPARE(videoKey(cam, "video.fps"), QStringLiteral("5"));
    }

    void controlUrls()
    {
        Value cam = camera(QString(), QStringLiteral("Pelco D PTZ"));
        Value control = cam.value(QStringLiteral("control.parameters"));
        control.insert(QStringLiteral("control.url"), QStringLiteral("192.168.1.20:4001"));
        CameraProfileUpdater::convertCameraDefinition(cam);
        QCOMPARE(control.value(QStringLiteral("control.host")).toString(), QStringLiteral("192.168.1.20"));
        QCOMPARE(control.value(QStringLiteral("control.port")).toString(), QStringLiteral("4001"));
        QVERIFY(!control.contains(QStringLiteral("control.url")));

        cam = camera(QString(), QStringLiteral("Axis PTZ"));
        control = cam.value(QStringLiteral("control.parameters"));
        control.insert(QStringLiteral("control.url"), QStringLiteral("http://ptz.example/axis-cgi/com/ptz.cgi"));
        CameraProfileUpdater::convertCameraDefinition(cam);
        QCOMPARE(control.value(QStringLiteral("control.host")).toString(), QStringLiteral("ptz.example"));
        QVERIFY(!control.contains(QStringLiteral("control.port")));
    }

    void credentialsInUrlsAreKept()
    {
        Value cam = camera(QStringLiteral("http://ad%20min:p%40ss%3Aword@cam.local/live"), QStringLiteral("Axis PTZ"));
        Value control = cam.value(QStringLiteral("control.parameters"));
        control.insert(QStringLiteral("control.url"), QStringLiteral("http://ptz:secret@ptz.example/"));
        // Keys the definition has win over the URL's.
        control.insert(QStringLiteral("control.password"), QStringLiteral("own"));
        CameraProfileUpdater::convertCameraDefinition(cam);
        QCOMPARE(videoKey(cam, "video.username"), QStringLiteral("ad min"));
        QCOMPARE(videoKey(cam, "video.password"), QStringLiteral("p@ss:word"));
        QCOMPARE(control.value(QStringLiteral("control.username")).toString(), QStringLiteral("ptz"));
        QCOMPARE(control.value(QStringLiteral("control.password")).toString(), QStringLiteral("own"));
    }

    void malformedRecordsDoNotCrash()
    {
        Value cam = Value::dictionary();
        cam.insert(QStringLiteral("video.parameters"), QStringLiteral("not a dictionary"));
        CameraProfileUpdater::convertCameraDefinition(cam);
        QCOMPARE(cam.value(QStringLiteral("definition_version")).toString(), QStringLiteral("1"));
        CameraProfileUpdater::convertCameraDefinition(Value(QStringLiteral("not a camera")));

        Value group = Value::dictionary();
        group.insert(QStringLiteral("cameras"), Value::array({ Value(3), camera(QStringLiteral("http://h/p")) }));
        QVERIFY(CameraProfileUpdater::convertGroupDefinition(group).isSameObject(group));
        QCOMPARE(videoKey(group.value(QStringLiteral("cameras")).at(1), "video.type"), QStringLiteral("GENMJPEG"));

        const Value groups = Value::array({ group, Value(QStringLiteral("x")) });
        QVERIFY(CameraProfileUpdater::loadFilter(groups).isSameObject(groups));
    }
};

QTEST_APPLESS_MAIN(TestCameraProfileUpdater)
#include "tst_cameraprofileupdater.moc"
