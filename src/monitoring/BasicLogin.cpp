/*
 * Turns the configured name and password into one digest at construction, then judges each request
 * by decoding its header and comparing digests.
 */
#include "monitoring/BasicLogin.h"

#include <QCryptographicHash>

namespace {
QByteArray digest(const QByteArray &credentials)
{
    return QCryptographicHash::hash(credentials, QCryptographicHash::Sha256);
}
} // namespace

BasicLogin::BasicLogin(const QString &user, const QString &password)
{
    // With an empty user name the password is ignored and accepts() lets every request through.
    if (!user.isEmpty())
        m_expected = digest(user.toUtf8() + ':' + password.toUtf8());
}

bool BasicLogin::equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // No early exit: differing bits pile up through OR, so one mismatch anywhere leaves a nonzero
    // result.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool BasicLogin::accepts(const QByteArray &authorization, QString *user) const
{
    // Cleared first, so the early returns below leave no stale name.
    if (user)
        user->clear();
    if (!required())
        return true;
    const QByteArray scheme = authorization.left(6).toLower();
    if (scheme != "basic ")
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(authorization.mid(6).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const qsizetype colon = decoded.decoded.indexOf(':');
    // Set before the verdict, so a refused try is named too; "ann:x:y" gives "ann", while the
    // digest covers the whole text.
    if (user)
        *user = QString::fromUtf8(colon < 0 ? decoded.decoded : decoded.decoded.left(colon));
    return equalInConstantTime(digest(decoded.decoded), m_expected);
}
