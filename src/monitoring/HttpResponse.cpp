/*
 * Builds answers held in memory and supplies the reason phrases of the status line. An error
 * answer is a text answer whose body repeats the status and its reason.
 */
#include "monitoring/HttpResponse.h"

HttpResponse HttpResponse::text(int status, const QByteArray &contentType, const QByteArray &body)
{
    HttpResponse r;
    r.status = status;
    r.addHeader("Content-Type", contentType);
    r.body = body;
    return r;
}

HttpResponse HttpResponse::error(int status)
{
    HttpResponse r = text(status, "text/plain; charset=utf-8",
                          QByteArray::number(status) + ' ' + reason(status) + '\n');
    // HttpConnection::answer takes this header as the order to close after sending, and writes its
    // own Connection line instead of copying it.
    r.addHeader("Connection", "close");
    return r;
}

QByteArray HttpResponse::reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // A status missing from this list still gets a phrase, here and in the body of error().
    default: return "Unknown";
    }
}
