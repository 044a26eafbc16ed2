/*
 * Catches exceptions around each event delivery, before they unwind through Qt's event loop, and
 * passes their text to the hook if one is set.
 */
#include "program/KorvanelApplication.h"

#include <exception>

bool KorvanelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        if (m_hook)
            m_hook(QString::fromUtf8(e.what()));
    } catch (...) {
        if (m_hook)
            m_hook(QStringLiteral("exception inconnue"));
    }
    return false;
}
