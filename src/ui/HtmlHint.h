#pragma once
// Hints shown as rich text, with the background chosen by the hinted control: black behind labels
// and gauges (their hints are HTML texts in light colours), pale yellow behind everything else.
// An event filter installed on the application. UI thread.

#include <QColor>
#include <QObject>

class QWidget;

class HtmlHint : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static QColor backgroundFor(const QWidget *widget);
    static QColor textFor(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
