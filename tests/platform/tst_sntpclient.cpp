// The SNTP client's time stamps: the era of a 32-bit NTP second count, and the offset of a
// reply read across the 2036 rollover. Replies from a server are tested in the shell's clock
// synchronisation.
#include "platform/SntpClient.h"

#include <QDateTime>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Keep the trailing Z in the time strings: Qt reads an ISO time without a zone as local time, and
// the results would then depend on the machine.
qint64 Ns(const QString &isoUtc)
{
    return QDateTime::fromString(isoUtc, Qt::ISODateWithMs).toMSecsSinceEpoch() * 1000000;
}

// Fields not written here stay zero. The three stamps are big-endian at bytes 24, 32 and 40, as
// NTP lays them out.
QByteArray ServerReply(quint64 originate, quint64 receive, quint64 transmit, int stratum = 2)
{
    QByteArray p(Sntp::PacketSize, '\0');
    // Leap 0 in the top two bits, version 4 in the next three, mode 4 (server) in the low three:
    // 0x24.
    p[0] = char((0 << 6) | (4 << 3) | 4);
    p[1] = char(stratum);
    qToBigEndian<quint64>(originate, p.data() + 24);
    qToBigEndian<quint64>(receive, p.data() + 32);
    qToBigEndian<quint64>(transmit, p.data() + 40);
    return p;
}

} // namespace

class TestSntpClient : public QObject
{
    Q_OBJECT

private slots:
    void stampsRoundTripInTheEraNearestThePivot_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("pivot");
        QTest::newRow("today") << u"2026-12-12T15:30:00.250Z"_s << u"2026-12-12T15:30:00Z"_s;
        // The stamp holds second 0xFFFFFFFF of era 0 while the pivot is 4 s into era 1, so the
        // nearest reading lies one era back.
        QTest::newRow("last second of era 0") << u"2036-02-07T06:28:15.500Z"_s << u"2036-02-07T06:28:20Z"_s;
        QTest::newRow("first second of era 1") << u"2036-02-07T06:28:16.000Z"_s << u"2036-02-07T06:28:10Z"_s;
        // Read in era 0, this second count would mean late November 1903; only era 1 puts it
        // within half an era, about 68 years, of the pivot.
        QTest::newRow("2040 seen from 2026") << u"2040-01-01T00:00:00Z"_s << u"2026-12-12T00:00:00Z"_s;
        QTest::newRow("2030 seen from 2040") << u"2030-06-01T12:00:00Z"_s << u"2040-01-01T00:00:00Z"_s;
        QTest::newRow("1999 seen from 2026") << u"1999-12-31T23:59:59.999Z"_s << u"2026-12-12T00:00:00Z"_s;
    }

    void stampsRoundTripInTheEraNearestThePivot()
    {
        QFETCH(QString, time);
        QFETCH(QString, pivot);
        const qint64 ns = Ns(time);
        // The fraction moves in steps of about 0.23 ns, so the limit below leaves room for
        // rounding, while a wrong era would be off by 2^32 s.
        const quint64 stamp = Sntp::UnixNsToNtp(ns);
        const qint64 back = Sntp::NtpToUnixNs(stamp, Ns(pivot));
        // The fraction keeps better than a microsecond.
        QVERIFY2(qAbs(back - ns) < 1000, qPrintable(QString::number(back - ns)));
    }

    void eraOneStampsWrapToSmallSeconds()
    {
        const quint64 stamp = Sntp::UnixNsToNtp(Ns(u"2036-02-07T06:28:17Z"_s));
        QCOMPARE(stamp >> 32, quint64(1));
    }

    void offsetAcrossTheRollover()
    {
        // Our clock just before the rollover, the server's 3 s later, just after it.
        const qint64 t1 = Ns(u"2036-02-07T06:28:14.000Z"_s);
        const qint64 t4 = t1 + 20'000'000;
        const quint64 sent = Sntp::UnixNsToNtp(t1);
        // 10 ms is half the 20 ms round trip: offset ((3010) + (2990)) / 2 = 3000 ms, delay 20 ms.
        // The server reads 06:28:17.010, second 1 of era 1, against our second 0xFFFFFFFE of era
        // 0.
        const qint64 serverNs = t1 + 3'000'000'000LL + 10'000'000;
        const QByteArray reply = ServerReply(sent, Sntp::UnixNsToNtp(serverNs),
                                             Sntp::UnixNsToNtp(serverNs));
        const Sntp::Reply r = Sntp::ParseReply(reply, sent, t1, t4);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(qAbs(r.offsetNs - 3'000'000'000LL) < 1000);
        QVERIFY(qAbs(r.delayNs - 20'000'000) < 1000);
    }

    void theRequestIsAVersion4ClientPacket()
    {
        const QByteArray request = Sntp::MakeRequest(0x0123456789ABCDEFULL);
        QCOMPARE(request.size(), Sntp::PacketSize);
        QCOMPARE(quint8(request[0]), quint8(0x23)); // leap 0, version 4, mode 3
        QCOMPARE(qFromBigEndian<quint64>(request.constData() + 40), 0x0123456789ABCDEFULL);
        // Bytes 1 to 39 lie between the header byte and the transmit stamp at 40, so apart from
        // those two the request carries nothing.
        QCOMPARE(request.mid(1, 39), QByteArray(39, '\0'));
    }
};

QTEST_GUILESS_MAIN(TestSntpClient)
#include "tst_sntpclient.moc"
