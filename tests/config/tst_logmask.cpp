#include "config/LogMask.h"

#include <QTest>

class TestLogMask final : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unparseable password") << QStringLiteral("not a URL: http://u:pa ss%@10.0.0.1:81/x?y=@")
                                              << QStringLiteral("not a URL: http://u:****@10.0.0.1:81/x?y=@");
        QTest::newRow("two URLs, one without a path")
            << QStringLiteral("https://a:b@h1 then rtsp://c:d@e@h2/p") << QStringLiteral("https://a:****@h1 then rtsp://c:****@h2/p");
        QTest::newRow("user only") << QStringLiteral("http://user@h/a:b@c") << QStringLiteral("http://user@h/a:b@c");
        QTest::newRow("no credentials") << QStringLiteral("http://h:80/x and ://") << QStringLiteral("http://h:80/x and ://");
    }

    void text()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(LogMask::text(text), shown);
    }

    void urlsAndDefinitions()
    {
        QUrl url(QStringLiteral("http://127.0.0.1/v"));
        url.setUserName(QStringLiteral("u"));
        url.setPassword(QStringLiteral("s3 cr%t"));
        QCOMPARE(LogMask::url(url), QStringLiteral("http://u:****@127.0.0.1/v"));

        Value video = Value::dictionary();
        video.insert(QStringLiteral("video.password"), QStringLiteral("s3cret"));
        video.insert(QStringLiteral("video.url"), QStringLiteral("http://u:s3cret@h/v"));
        Value control = Value::dictionary();
        control.insert(QStringLiteral("control.password"), 1234);
        control.insert(QStringLiteral("list"), Value::array({ Value("ftp://x:s3cret@h") }));
        Value camera = Value::dictionary();
        camera.insert(QStringLiteral("video.parameters"), video);
        camera.insert(QStringLiteral("control.parameters"), control);
        camera.insert(QStringLiteral("empty password"), QString());
        const QString shown = LogMask::definition(camera);
        QVERIFY2(!shown.contains(QLatin1StringView("s3cret")) && !shown.contains(QLatin1StringView("1234")), qPrintable(shown));
        QCOMPARE(shown.count(QLatin1StringView("****")), 4);
        // The definition itself is left alone.
        QCOMPARE(video.value(QStringLiteral("video.password")).toString(), QStringLiteral("s3cret"));
    }
};

QTEST_APPLESS_MAIN(TestLogMask)
#include "tst_logmask.moc"
