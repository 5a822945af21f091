/*
 * Asks a time server once over UDP and works out how far its clock is from ours. Query resolves
 * the host, sends the packet from MakeRequest and waits until the deadline; the stamp it sent is
 * the key by which it recognises the answer. ParseReply checks that answer and turns the four
 * times into offset and delay, using the two conversions between Unix nanoseconds and NTP stamps.
 * No state is kept between calls.
 */
#include "platform/SntpClient.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QtEndian>

#include <chrono>
#include <cmath>

namespace Sntp {

namespace {

constexpr qint64 NsPerSecond = 1000000000;
// 70 years with 17 leap days: 25567 days of 86400 seconds.
constexpr qint64 SecondsFrom1900To1970 = 2208988800LL;
constexpr qint64 EraSeconds = qint64(1) << 32;

// Does no bounds check: the caller makes sure that eight bytes follow offset.
quint64 ReadStamp(const QByteArray &data, int offset)
{
    return qFromBigEndian<quint64>(data.constData() + offset);
}

qint64 FloorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // C++ division cuts toward zero, so an inexact negative quotient is one too high: -1 /
    // 1000000000 gives 0, the floor is -1. Times before 1970 need this.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

qint64 SystemClockNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

qint64 NtpToUnixNs(quint64 stamp, qint64 pivotNs)
{
    const qint64 seconds = qint64(stamp >> 32) - SecondsFrom1900To1970;
    // The product stays below 2^62, so it cannot overflow. A low half of 0x80000000 gives
    // 500000000 ns.
    const qint64 fractionNs = qint64(((stamp & 0xFFFFFFFFULL) * quint64(NsPerSecond)) >> 32);
    // The era that brings the stamp within half an era of the pivot.
    const qint64 pivotSeconds = FloorDiv(pivotNs, NsPerSecond);
    // Adding half an era before the floor rounds to the nearest era. Stamp seconds 0 with a pivot
    // of 2085978496 s: the difference is 4294967296, plus 2147483648 makes 1.5 eras, so era 1 and
    // a result of 2085978496 s.
    const qint64 era = FloorDiv(pivotSeconds - seconds + EraSeconds / 2, EraSeconds);
    return (seconds + era * EraSeconds) * NsPerSecond + fractionNs;
}

quint64 UnixNsToNtp(qint64 unixNs)
{
    const qint64 seconds = FloorDiv(unixNs, NsPerSecond);
    // From 0 to 999999999 even before 1970, thanks to the floor: -1 ns is second -1 plus
    // 999999999.
    const qint64 ns = unixNs - seconds * NsPerSecond;
    const quint64 ntpSeconds = quint64(seconds + SecondsFrom1900To1970) & 0xFFFFFFFFULL;
    const quint64 fraction = (quint64(ns) << 32) / quint64(NsPerSecond);
    return (ntpSeconds << 32) | fraction;
}

QByteArray MakeRequest(quint64 transmitStamp)
{
    QByteArray packet(PacketSize, '\0');
    packet[0] = char((0 << 6) | (4 << 3) | 3); // no leap warning, version 4, client
    qToBigEndian<quint64>(transmitStamp, packet.data() + 40);
    return packet;
}

Reply ParseReply(const QByteArray &data, quint64 sentStamp, qint64 t1Ns, qint64 t4Ns)
{
    Reply r;
    // Must come before the reads below, which trust the length.
    if (data.size() < PacketSize) {
        r.error = QStringLiteral("short reply (%1 bytes)").arg(data.size());
        return r;
    }
    const quint8 first = quint8(data[0]);
    const int leap = first >> 6;
    const int mode = first & 7;
    const int stratum = quint8(data[1]);
    const quint64 originate = ReadStamp(data, 24);
    const quint64 receive = ReadStamp(data, 32);
    const quint64 transmit = ReadStamp(data, 40);
    if (originate != sentStamp)
        r.error = QStringLiteral("originate time stamp is not ours");
    else if (mode != 4)
        r.error = QStringLiteral("not a server reply (mode %1)").arg(mode);
    else if (leap == 3)
        r.error = QStringLiteral("server not synchronised");
    else if (stratum < 1 || stratum > 15)
        r.error = QStringLiteral("stratum %1").arg(stratum);
    else if (transmit == 0)
        r.error = QStringLiteral("transmit time stamp is zero");
    if (!r.error.isEmpty())
        return r;
    // The server's stamps are read in the era nearest to our own clock.
    const qint64 t2 = NtpToUnixNs(receive, t1Ns);
    const qint64 t3 = NtpToUnixNs(transmit, t4Ns);
    // Halving takes both directions as equally slow. With t1 = 0, t2 = 150, t3 = 160 and t4 = 110
    // the offset is (150 + 50) / 2 = 100 and the delay 110 - 10 = 100.
    r.offsetNs = ((t2 - t1Ns) + (t3 - t4Ns)) / 2;
    r.delayNs = (t4Ns - t1Ns) - (t3 - t2);
    r.ok = true;
    return r;
}

static QHostAddress ResolveServer(const QString &host)
{
    QHostAddress address(host);
    if (!address.isNull())
        return address;
    const QList<QHostAddress> found = QHostInfo::fromName(host).addresses();
    for (const QHostAddress &a : found) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    }
    return found.isEmpty() ? QHostAddress() : found.first();
}

Result Query(const QString &host, quint16 port, int timeoutMs)
{
    Result result;
    // Started before the lookup, so a slow lookup leaves less time for the answer.
    const QDeadlineTimer deadline(timeoutMs);
    const QHostAddress server = ResolveServer(host);
    if (server.isNull()) {
        result.error = QStringLiteral("cannot resolve %1").arg(host);
        return result;
    }
    QUdpSocket socket;
    const bool v6 = server.protocol() == QAbstractSocket::IPv6Protocol;
    if (!socket.bind(v6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4, 0)) {
        result.error = socket.errorString();
        return result;
    }

    // The offset is reckoned from this exact time; only the packet carries the altered stamp.
    const qint64 t1 = SystemClockNs();
    // Random low bits make the stamp hard to guess for anyone answering in the server's name.
    const quint64 sent = UnixNsToNtp(t1) ^ (QRandomGenerator::system()->generate() & 0xFFFFu);
    if (socket.writeDatagram(MakeRequest(sent), server, port) != PacketSize) {
        result.error = socket.errorString();
        return result;
    }

    // Stands unless an answer to our request replaces it below.
    result.error = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!socket.hasPendingDatagrams()
            && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        // Taken before the datagrams are read, so that their handling does not count as network
        // delay.
        const qint64 t4 = SystemClockNs();
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            if (datagram.senderPort() != port
                || !datagram.senderAddress().isEqual(server, QHostAddress::TolerantConversion))
                continue;
            const QByteArray data = datagram.data();
            if (data.size() < PacketSize || ReadStamp(data, 24) != sent)
                continue; // not an answer to our request
            const Reply reply = ParseReply(data, sent, t1, t4);
            result.ok = reply.ok;
            result.error = reply.error;
            result.offsetNs = reply.offsetNs;
            result.delayNs = reply.delayNs;
            return result;
        }
    }
    return result;
}

} // namespace Sntp
