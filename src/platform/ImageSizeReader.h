// The pixel size and resolution of an image file, read from its header by the image library
// without decoding a pixel. It shows nothing and may run on any thread.
#pragma once

#include <QString>

// A resolution a file does not store reads as this, in both directions.
inline constexpr double ImageDpiWhenUnstored = 72.0;

struct ImageSize {
    bool ok = false;
    QString error;              // the library's text when ok is false
    QString format;             // the library's name of the format: JPEG, PNG, BMP3, TIFF, PSD...
    qint64 width = 0;           // pixels
    qint64 height = 0;
    double dpiX = ImageDpiWhenUnstored;
    double dpiY = ImageDpiWhenUnstored;
    bool storedResolution = false;
};

// Reads the first image of the file at path. A file the library cannot read, or whose pixel
// size is 0, is an error. A file that stores no resolution, only an aspect ratio, or a
// resolution of 0 reads as ImageDpiWhenUnstored with storedResolution false.
ImageSize ReadImageSize(const QString &path);

// The resolution in dots per inch from a density and its unit as the library reports them
// (0 undefined, 1 per inch, 2 per centimetre); false when the pair means none is stored.
bool DpiFromDensity(double density, int units, double *dpi);
