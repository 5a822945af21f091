// Image files the image size tests and benchmark read: jpg, png, bmp and tif written by Pillow
// (Debian's python3-pil), a tool this program did not write, and psd written here from the
// format's published header layout.
#pragma once

#include "SheetFixtures.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

// Writes the named Pillow fixtures into dir. The names say what each one stores.
inline QString WritePillowImages(const QString &dir)
{
    const QString script = QStringLiteral(R"(
import os, sys
from PIL import Image
d = sys.argv[1]
def rgb(w, h):
    return Image.new("RGB", (w, h), (200, 30, 30))
def save(im, name, **kw):
    im.save(os.path.join(d, name), **kw)
save(rgb(40, 30), "jpg300.jpg", dpi=(300, 300))
save(rgb(40, 30), "jpg300x150.jpg", dpi=(300, 150))
save(rgb(40, 30), "jpgnone.jpg")
save(rgb(40, 30).convert("CMYK"), "jpgcmykprogressive.jpg", dpi=(200, 200), progressive=True)
save(rgb(40, 30), "png300.png", dpi=(300, 300))
save(rgb(40, 30), "png300x150.png", dpi=(300, 150))
save(rgb(40, 30), "pngnone.png")
save(rgb(1, 500), "png1x500.png", dpi=(96, 96))
save(rgb(40, 30), "bmp300.bmp", dpi=(300, 300))
save(rgb(40, 30), "bmp0.bmp", dpi=(0, 0))
save(rgb(40, 30), "tif300.tif", dpi=(300, 300))
save(rgb(40, 30), "tif300x150.tif", dpi=(300, 150))
save(rgb(40, 30), "tifnone.tif")
# ResolutionUnit 3: per centimetre; 1: none, the two values only an aspect ratio
save(rgb(40, 30), "tifcm.tif", tiffinfo={296: 3, 282: 118.11, 283: 59.055})
save(rgb(40, 30), "tifaspect.tif", tiffinfo={296: 1, 282: 2, 283: 1})
save(Image.new("I;16B", (40, 30)), "tif16bigendian.tif", dpi=(300, 300))
save(Image.new("I;16", (40, 30)), "tif16littleendian.tif", dpi=(300, 300))
save(rgb(40, 30), "tifpages.tif", dpi=(200, 200), save_all=True, append_images=[rgb(80, 60)])
)");
    return RunPythonFixture(dir, script, {dir});
}

// A 12,000 x 12,000 bilevel TIFF (CCITT group 4, a few KB) at 300 dpi.
inline QString WriteLargePillowTiff(const QString &path)
{
    const QString script = QStringLiteral(R"(
import sys
from PIL import Image
Image.new("1", (12000, 12000)).save(sys.argv[1], compression="group4", dpi=(300, 300))
)");
    return RunPythonFixture(QFileInfo(path).absolutePath(), script, {path});
}

// A one-channel 8-bit greyscale PSD (version 1) or PSB (version 2) of width x height pixels,
// RLE-compressed rows of zeros, with the resolution resource (0x03ED, 16.16 fixed pixels per
// inch) when dpiX is above 0. Empty on success.
inline QString WritePsd(const QString &path, quint32 width, quint32 height, int version,
                        double dpiX = 0, double dpiY = 0)
{
    QByteArray out;
    auto u16 = [&](quint16 v) { char b[2]; qToBigEndian(v, b); out.append(b, 2); };
    auto u32 = [&](quint32 v) { char b[4]; qToBigEndian(v, b); out.append(b, 4); };
    auto u64 = [&](quint64 v) { char b[8]; qToBigEndian(v, b); out.append(b, 8); };
    out.append("8BPS", 4);
    u16(quint16(version));
    out.append(6, '\0');
    u16(1); // channels
    u32(height);
    u32(width);
    u16(8); // bits per channel
    u16(1); // greyscale
    u32(0); // colour mode data
    if (dpiX > 0) {
        u32(12 + 16);
        out.append("8BIM", 4);
        u16(0x03ED);
        u16(0); // empty name, padded to even
        u32(16);
        u32(quint32(dpiX * 65536)); u16(1); u16(1);
        u32(quint32(dpiY * 65536)); u16(1); u16(1);
    } else {
        u32(0);
    }
    if (version == 1) u32(0); else u64(0); // layer and mask information
    // A packbits row: runs of at most 128 zeros, each as (257 - n, 0).
    QByteArray row;
    for (quint32 left = width; left > 0;) {
        const quint32 n = std::min<quint32>(128, left);
        row.append(char(n > 1 ? 257 - n : 0)).append('\0');
        left -= n;
    }
    u16(1); // RLE
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + path;
    QByteArray counts;
    for (quint32 y = 0; y < height; ++y) {
        char b[4];
        if (version == 1) { qToBigEndian(quint16(row.size()), b); counts.append(b, 2); }
        else { qToBigEndian(quint32(row.size()), b); counts.append(b, 4); }
    }
    f.write(out);
    f.write(counts);
    for (quint32 y = 0; y < height; ++y)
        f.write(row);
    return f.error() == QFile::NoError ? QString() : f.errorString();
}
