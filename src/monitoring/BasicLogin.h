#pragma once
// The monitoring server's login: HTTP Basic credentials checked against the settings' user and
// password in constant time (both sides hashed first, so neither the length nor the first wrong
// byte shows in the time taken). Plain functions, any thread.

#include <QByteArray>
#include <QString>

class BasicLogin {
public:
    BasicLogin(const QString &user, const QString &password);

    bool required() const { return !m_expected.isEmpty(); }
    // `authorization` is the request's header value; `user` receives the name tried (empty: none).
    bool accepts(const QByteArray &authorization, QString *user = nullptr) const;

    static bool equalInConstantTime(const QByteArray &a, const QByteArray &b);

private:
    QByteArray m_expected;   // SHA-256 of "user:password"; empty: no login
};
