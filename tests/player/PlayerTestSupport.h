#pragma once
// A browser on a fresh application: its destination folder in the temporary home, a fake clock set
// to a day after the moment the test files are written (their creation time is the real one), and
// helpers that write recordings named after days counted back from that day.

#include "AppFixture.h"
#include "player/AudioPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

struct PlayerFixture : AppFixture {
    // `ageDays`: how many days after the files were written the clock says it is.
    explicit PlayerFixture(int ageDays = 0)
    {
        folder = home() + "rec/";
        QDir().mkpath(folder);
        firstRecorder().settings.OutputDir = folder;
        today = QDate::currentDate().addDays(ageDays);
        clock.set(QDateTime(today, QTime(15, 30, 0)));
    }

    AudioPlayer &player() { return app->player(); }

    // "{n}" in `name` becomes the date of `n` days before the clock's day, as names write it.
    QString expand(QString name) const
    {
        const int open = int(name.indexOf('{')), close = int(name.indexOf('}'));
        if (open < 0 || close < open)
            return name;
        const int daysBack = name.mid(open + 1, close - open - 1).toInt();
        return name.replace(open, close - open + 1, today.addDays(-daysBack).toString("dd-MM-yyyy"));
    }

    // Writes the file (its folder made as needed) and returns its full name.
    QString write(const QString &relative, const QByteArray &data = "audio")
    {
        const QString path = folder + expand(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
        return path;
    }

    QStringList warnings() const
    {
        QStringList lines;
        for (const QString &line : journalTexts())
            if (line.contains("Avertissement"))
                lines << line;
        return lines;
    }

    QString folder;
    QDate today;
};
