// A small SNTP client (one NTPv4 client request over UDP): the offset of the server's clock
// from ours. It blocks the calling thread and needs no event loop, so workers use it directly.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Sntp {

inline constexpr quint16 DefaultPort = 123;
inline constexpr int DefaultTimeoutMs = 10000;
inline constexpr int PacketSize = 48;

// Nanoseconds since 1970-01-01 UTC from a 64-bit NTP time stamp (seconds since 1900 in the
// high half, fraction in the low half). The 32-bit seconds wrap every 136 years (first in
// 2036), so the era chosen is the one that puts the stamp nearest to pivotNs.
qint64 NtpToUnixNs(quint64 stamp, qint64 pivotNs);
// The NTP time stamp of a time (its era dropped).
quint64 UnixNsToNtp(qint64 unixNs);

// The client request: NTPv4, client mode, transmit time stamp as given.
QByteArray MakeRequest(quint64 transmitStamp);

// What a reply tells; ok false names the first check it failed.
struct Reply {
    bool ok = false;
    QString error;
    qint64 offsetNs = 0; // server clock minus ours
    qint64 delayNs = 0;  // round trip less the server's own time
};

// Checks a reply to the request sent with transmit stamp sentStamp at t1Ns (our clock) and
// received at t4Ns: at least 48 bytes, server mode, leap indicator not "unsynchronised",
// stratum 1 to 15, originate stamp equal to ours, transmit stamp not zero. The offset comes
// from the four stamps: ((t2 - t1) + (t3 - t4)) / 2.
Reply ParseReply(const QByteArray &data, quint64 sentStamp, qint64 t1Ns, qint64 t4Ns);

struct Result {
    bool ok = false;
    QString error;
    qint64 offsetNs = 0;
    qint64 delayNs = 0;
};

// Asks host:port once and waits at most timeoutMs for the answer. Datagrams from any other
// address or port, short ones and ones that do not answer our request are passed over; a
// reply to our request that fails a check ends the query as a failure.
Result Query(const QString &host, quint16 port = DefaultPort, int timeoutMs = DefaultTimeoutMs);

// Our clock, nanoseconds since 1970-01-01 UTC.
qint64 SystemClockNs();

} // namespace Sntp
