#pragma once
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

#include "TempDir.h"

namespace pictoday::testing {

// A file name that trips every layer that might quote or parse it.
inline const std::string kAwkwardName = "a b\"c'd\\e$HOME `x` ; f,g\xc3\xa9\xe2\x82\xac.bmp";

// Each pixel tells where it is, so a sample shows which part of the picture
// landed where.
inline QRgb PatternAt(int x, int y)
{
    return qRgb((x * 7 + y) % 256, (y * 5 + x / 3) % 256, (x / 11 * 29 + y / 13 * 17) % 256);
}

inline QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, PatternAt(x, y));
    return image;
}

struct Outcome {
    int exitCode = -1;
    bool crashed = true;
    QString out;
};

inline Outcome RunProgram(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    Outcome run;
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
        return run;
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

} // namespace pictoday::testing
