#pragma once
// What the monitoring server answers to one request: a status, headers and either a body in
// memory or a part of a file that the connection streams in chunks. Plain value, UI thread.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // A file part to stream instead of the body (empty path: none).
    QString filePath;
    qint64 fileOffset = 0;
    qint64 fileLength = 0;

    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append(qMakePair(name, value)); }

    static HttpResponse text(int status, const QByteArray &contentType, const QByteArray &body);
    // A short French page for an error status, which closes the connection.
    static HttpResponse error(int status);
    static QByteArray reason(int status);
};
