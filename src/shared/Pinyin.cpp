#include "shared/Pinyin.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Level-1 characters are ordered by reading: each letter starts at this area-position code.
struct Level1Start
{
    int code;
    char letter;
};
constexpr Level1Start kLevel1[] = {
    {1601, 'A'}, {1637, 'B'}, {1833, 'C'}, {2078, 'D'}, {2274, 'E'}, {2302, 'F'}, {2433, 'G'},
    {2594, 'H'}, {2787, 'J'}, {3106, 'K'}, {3212, 'L'}, {3472, 'M'}, {3635, 'N'}, {3722, 'O'},
    {3730, 'P'}, {3858, 'Q'}, {4027, 'R'}, {4086, 'S'}, {4390, 'T'}, {4558, 'W'}, {4684, 'X'},
    {4925, 'Y'}, {5249, 'Z'},
};
constexpr int kLevel1Last = 5589;

// Level-2 characters are ordered by radical, so each one has its own letter.
constexpr char kLevel2[] =
#include "shared/PinyinLevel2Table.inc"
    ;
static_assert(sizeof(kLevel2) == 3008 + 1, "one letter per level-2 character");

// The Han characters GBK adds to GB2312, each with its own letter ("[": none).
constexpr char kExtension[] =
#include "shared/PinyinGbkExtensionTable.inc"
    ;
constexpr int kExtensionBelowA0 = 32 * 190; // lead bytes 81 to A0, trail bytes 40 to FE
static_assert(sizeof(kExtension) == kExtensionBelowA0 + 85 * 96 + 1, "one letter per extension code");

// Place of a GBK code in kExtension, or -1 when it is not in the extension areas.
int ExtensionIndex(int lead, int trail)
{
    if (trail < 0x40 || trail == 0x7F)
        return -1;
    const int column = trail - 0x40 - (trail > 0x7F ? 1 : 0);
    if (lead >= 0x81 && lead <= 0xA0 && trail <= 0xFE)
        return (lead - 0x81) * 190 + column;
    if (lead >= 0xAA && lead <= 0xFE && trail <= 0xA0)
        return kExtensionBelowA0 + (lead - 0xAA) * 96 + column;
    return -1;
}

constexpr int kMaxGbkBytes = 255;

char Level1Letter(int code)
{
    char letter = kLevel1[0].letter;
    for (const Level1Start &row : kLevel1) {
        if (row.code > code)
            break;
        letter = row.letter;
    }
    return letter;
}

} // namespace

QString PinyinInitials(const QString &text)
{
    if (text.isEmpty())
        return {};

    // Opening a converter costs more than the whole conversion of a name: one each per
    // thread, without state carried from one text to the next. Unmappable characters
    // become "?".
    thread_local QStringEncoder toGbk("GBK", QStringConverter::Flag::Stateless);
    const QByteArray gbk = toGbk.encode(text);

    QByteArray out;
    out.reserve(qMin<qsizetype>(gbk.size(), kMaxGbkBytes));
    qsizetype i = 0;
    while (i < gbk.size()) {
        const int lead = uchar(gbk.at(i));
        // 0x80 (the euro sign) and 0xFF are single bytes in GBK; pairing them with the next
        // byte would misread every character after them.
        const bool pair = lead >= 0x81 && lead <= 0xFE && i + 1 < gbk.size();
        const int width = pair ? 2 : 1;
        if (i + width > kMaxGbkBytes)
            break;
        if (!pair) {
            out.append(char(lead));
            ++i;
            continue;
        }
        const int trail = uchar(gbk.at(i + 1));
        i += 2;
        if (const int ext = ExtensionIndex(lead, trail); ext >= 0) {
            if (kExtension[ext] != '[') {
                out.append(kExtension[ext]);
            } else {
                out.append(char(lead));
                out.append(char(trail));
            }
            continue;
        }
        const int area = lead - 160;
        const int position = trail >= 128 ? trail - 160 : trail + 96;
        const int code = area * 100 + position;
        const int index = (area - 56) * 94 + position - 1;
        if (code >= kLevel1[0].code && code <= kLevel1Last) {
            out.append(Level1Letter(code));
        } else if (index >= 0 && index < 3008) {
            out.append(kLevel2[index]);
        } else {
            out.append(char(lead));
            out.append(char(trail));
        }
    }
    thread_local QStringDecoder fromGbk("GBK", QStringConverter::Flag::Stateless);
    return fromGbk.decode(out);
}
